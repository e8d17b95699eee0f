// STRINGTABLE, ICON, CURSOR, BITMAP, VERSIONINFO, DLGINIT, RCDATA and
// numbered types.
#include <array>

#include "bytes.h"
#include "script_parser.h"

namespace hb::rc {

// Reads the data-like resource statements and passes the finished resources to add() with type
// number, id, language and source location. A statement first takes its language from
// resource_options(), then reads a file through load_ or a block up to its end keyword. Strings
// are not added at once: string_table() gathers them in blocks_, and flush_string_blocks() has to
// run after the last STRINGTABLE to turn them into resources. Icon and cursor images draw their
// ids from counters kept in the parser, and version blocks nest by recursion.
void script_parser::string_table() {
  uint16_t lang = resource_options(language_);
  expect_begin();
  while (!at_end()) {
    const token& at = peek();
    if (at.kind == token_kind::End) fail("END expected at the end of the script");
    int64_t id = value();
    if (id < 0 || id > 0xFFFF) fail_at(at, "string id out of range: " + std::to_string(id));
    accept(",");
    std::u16string s = text();
    if (s.size() > 0xFFFF) fail_at(at, "string too long");
    // A block holds 16 consecutive ids, and block numbers start at 1: id 100 goes to block 7 (100
    // / 16 + 1), slot 4 (100 % 16). The language is part of the key, so one id may be defined once
    // per language.
    auto key = std::make_pair(lang, static_cast<uint16_t>(id / 16 + 1));
    auto& block = blocks_[key];
    // An empty string is a valid definition, so the strings alone could not show a duplicate; used
    // records the slots that were set.
    if (!block.used.insert(static_cast<uint16_t>(id % 16)).second)
      fail_at(at, "string " + std::to_string(id) + " is defined twice");
    // strings is empty only before the block's first string, so this test must come before the
    // resize. The block keeps the place of that first string.
    if (block.strings.empty()) block.where = at.where;
    block.strings.resize(16);
    block.strings[id % 16] = s;
  }
  expect_end();
}

// Relies on string_table() having resized each block to 16 strings; slots without a definition go
// out empty. blocks_ is not cleared, so a second call would add the same blocks again.
void script_parser::flush_string_blocks() {
  for (auto& [key, block] : blocks_) {
    std::array<std::u16string, 16> a;
    for (size_t i = 0; i < 16; ++i) a[i] = block.strings[i];
    add(6, key.second, key.first, write_string_block(a), block.where);
  }
}

// Splits one file into a resource per image plus the group that lists them. The images come first
// because the group needs the ids they were given; the id from the script goes to the group alone.
void script_parser::icon(uint16_t id, bool cursor, const location& where) {
  uint16_t lang = resource_options(language_);
  location file_at = peek().where;
  std::vector<icon_image> images = read_icon_file(load_(file_name(), file_at), cursor, file_at);
  std::vector<uint16_t> ids;
  for (const icon_image& img : images) {
    uint16_t image_id = cursor ? next_cursor_id_++ : next_icon_id_++;
    ids.push_back(image_id);
    add(cursor ? 1 : 3, image_id, lang, write_icon_image(img, cursor), where);
  }
  add(cursor ? 12 : 14, id, lang, write_icon_group(images, ids, cursor), where);
}

void script_parser::bitmap(uint16_t id, const location& where) {
  uint16_t lang = resource_options(language_);
  location file_at = peek().where;
  std::vector<uint8_t> file = load_(file_name(), file_at);
  // 14 bytes of file header plus 12, the size of the smallest bitmap header. The check also keeps
  // the erase below within the data.
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M')
    throw compile_error(file_at, "not a bitmap file");
  file.erase(file.begin(), file.begin() + 14);  // the file header stays behind
  add(2, id, lang, std::move(file), where);
}

void script_parser::version(uint16_t id, const location& where) {
  uint16_t lang = resource_options(language_);
  // The 13 words of VS_FIXEDFILEINFO. Signature and structure version are preset, and words the
  // script does not state stay 0.
  uint32_t fixed[13] = {0xFEEF04BD, 0x00010000};
  for (;;) {
    const token& t = peek();
    // Packs four 16-bit parts into two words, high part first, with missing trailing parts as 0.
    // FILEVERSION 1,2,3,4 gives fixed[2] = 0x00010002 and fixed[3] = 0x00030004.
    auto four = [&](int at) {
      next();
      int64_t p[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        p[i] = value();
        if (i < 3 && !accept(",")) break;
      }
      fixed[at] = static_cast<uint32_t>(((p[0] & 0xFFFF) << 16) | (p[1] & 0xFFFF));
      fixed[at + 1] = static_cast<uint32_t>(((p[2] & 0xFFFF) << 16) | (p[3] & 0xFFFF));
    };
    auto one = [&](int at) {
      next();
      fixed[at] = static_cast<uint32_t>(value());
    };
    if (t.keyword("FILEVERSION")) four(2);
    else if (t.keyword("PRODUCTVERSION")) four(4);
    else if (t.keyword("FILEFLAGSMASK")) one(6);
    else if (t.keyword("FILEFLAGS")) one(7);
    else if (t.keyword("FILEOS")) one(8);
    else if (t.keyword("FILETYPE")) one(9);
    else if (t.keyword("FILESUBTYPE")) one(10);
    else break;
  }
  version_entry root;
  root.key = u"VS_VERSION_INFO";
  byte_writer fb;
  for (uint32_t v : fixed) fb.u32(v);
  root.value = fb.take();
  root.value_length = static_cast<uint16_t>(root.value.size());
  root.children = version_block_body();
  add(16, id, lang, write_version_node(root), where);
}

std::vector<version_entry> script_parser::version_block_body(int depth) {
  expect_begin();
  std::vector<version_entry> nodes;
  while (!at_end()) {
    const token& kw = next();
    version_entry n;
    if (kw.keyword("BLOCK")) {
      if (depth >= kMaxNesting) fail_at(kw, "BLOCK nested too deeply");
      n.key = text();
      n.text = true;
      n.children = version_block_body(depth + 1);
    } else if (kw.keyword("VALUE")) {
      n.key = text();
      if (accept(",")) {
        // The first item decides how the whole value is read: strings are joined into one text,
        // numbers are packed one after another.
        if (peek().kind == token_kind::String) {
          std::u16string v = text();
          while (accept(",")) v += text();
          n.text = true;
          byte_writer b;
          b.wstr(v);
          n.value = b.take();
          // Counts characters including the terminator, so the text ab gives 3 although it takes 6
          // bytes.
          n.value_length = static_cast<uint16_t>(v.size() + 1);
        } else {
          byte_writer b;
          do {
            parsed_number num = number();
            if (num.is_long) b.u32(static_cast<uint32_t>(num.value));
            else b.u16(static_cast<uint32_t>(num.value));
          } while (accept(","));
          n.value = b.take();
          // Counts bytes here: the two plain numbers 0x409, 1200 give 4.
          n.value_length = static_cast<uint16_t>(n.value.size());
        }
      }
    } else {
      fail_at(kw, kw.kind == token_kind::End ? "END expected at the end of the script"
                                             : "BLOCK or VALUE expected before '" + kw.text + "'");
    }
    nodes.push_back(std::move(n));
  }
  expect_end();
  return nodes;
}

void script_parser::raw_data(uint16_t type, uint16_t id, const location& where, bool file_allowed) {
  uint16_t lang = resource_options(language_);
  if (peek().kind == token_kind::String && file_allowed) {
    location file_at = peek().where;
    add(type, id, lang, load_(file_name(), file_at), where);
    return;
  }
  expect_begin();
  std::vector<uint8_t> data = data_items();
  expect_end();
  add(type, id, lang, std::move(data), where);
}

// Numbers are 16-bit words (32-bit with L); strings are their bytes (UTF-16
// for L"..."), without a terminator unless written.
std::vector<uint8_t> script_parser::data_items() {
  byte_writer b;
  // Stops in front of the end keyword and leaves it to the caller's expect_end(). Commas between
  // items are optional; 1, 2L yields 2 + 4 = 6 bytes.
  while (!at_end()) {
    const token& t = peek();
    if (t.kind == token_kind::End) fail("END expected at the end of the script");
    if (t.kind == token_kind::String) {
      next();
      if (t.is_long) b.wstr(decode_wide(t), false);
      else b.raw(decode_narrow(t));
    } else {
      parsed_number n = number();
      if (n.is_long) b.u32(static_cast<uint32_t>(n.value));
      else b.u16(static_cast<uint32_t>(n.value));
    }
    accept(",");
  }
  return b.take();
}

}  // namespace hb::rc
