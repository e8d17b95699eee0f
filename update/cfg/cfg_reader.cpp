// Reading the host's configuration file into the store's tree, every
// offset, length, width and name checked against the input.
#include <cstring>
#include <string>
#include <unordered_map>

#include "interfaces/machine_conf_format.h"
#include "update/cfg/cfg_tree.h"

namespace {

namespace mc = machine_conf;

// Deeper trees are refused: the walk recurses once per level.
constexpr int kMaxDepth = 64;

// A cursor over the bytes that checks what is left before it reads. pos never passes size, so size
// - pos cannot wrap, and a failed read moves nothing.
struct input {
  const uint8_t* bytes;
  size_t size;
  size_t pos = 0;

  bool u8(uint8_t* v) {
    if (pos >= size) return false;
    *v = bytes[pos++];
    return true;
  }
  bool u32(uint32_t* v) { return uint_of(4, v); }
  // A little-endian number of width bytes (at most 4).
  bool uint_of(size_t width, uint32_t* v) {
    // Comparing against what is left, not pos + width against size, keeps a huge width from
    // wrapping the sum.
    if (size - pos < width) return false;
    *v = 0;
    // Lowest byte first: 34 12 with width 2 gives 0x1234.
    for (size_t i = 0; i < width; ++i) *v |= uint32_t{bytes[pos + i]} << (8 * i);
    pos += width;
    return true;
  }
  bool skip(size_t n) {
    if (size - pos < n) return false;
    pos += n;
    return true;
  }
};

// One pass over what follows the data block: the name table first (new form only), then the root
// section and, by recursion, its children. The old form has four-byte tags and names spelled out
// in place; the new one has one-byte tags and name ids. A false from any step ends the whole parse
// and may leave the tree half filled, which decode_cfg then clears.
class parser {
 public:
  parser(const uint8_t* bytes, size_t size, bool old, uint32_t data_length)
      : in_{bytes, size}, old_(old), data_length_(data_length) {}

  bool run(size_t tree_start, cfg_node& root) {
    in_.pos = tree_start;
    if (!old_ && !read_names()) return false;
    if (!read_root(root)) return false;
    // Bytes left over after the root's end tag make the file invalid.
    return in_.pos == in_.size;
  }

 private:
  // Fills names_ from records of id, length and text until an id of 0, so 0 can never name an
  // entry. An id listed twice is refused.
  bool read_names() {
    for (;;) {
      uint32_t id = 0, length = 0;
      if (!in_.u32(&id)) return false;
      if (id == 0) return true;
      if (!in_.u32(&length) || length == 0 || length > mc::max_name_length) return false;
      if (in_.size - in_.pos < length) return false;
      const char* text = reinterpret_cast<const char*>(in_.bytes + in_.pos);
      // The text ends at its first zero byte or at length, whichever comes first; the cursor still
      // moves by the full length.
      if (!names_.emplace(id, std::string(text, strnlen(text, length))).second) return false;
      in_.pos += length;
    }
  }

  // The sum is taken in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and
  // pass.
  bool in_block(const cfg_node& v) const { return uint64_t{v.offset} + v.length <= data_length_; }

  // Offset and length after a width byte; an odd width skips its bytes.
  bool read_width(cfg_node& v) {
    uint8_t width = 0;
    if (!in_.u8(&width)) return false;
    // No offset follows a zero width; the node keeps offset 0 and length 0.
    if (width == 0) return true;
    if (!in_.u32(&v.offset)) return false;
    if (width == 1 || width == 2 || width == 4) {
      if (!in_.uint_of(width, &v.length)) return false;
    } else if (!in_.skip(width)) {
      // After an odd width the length stays 0, but the offset must still lie within the block.
      return false;
    }
    return in_block(v);
  }

  // A tag other than the ones tested here is read as a four-byte length, so callers must have
  // checked the tag beforehand.
  bool read_value(uint8_t tag, cfg_node& v) {
    if (tag == mc::tag_empty) return true;
    if (tag == mc::tag_width) return read_width(v);
    size_t width = tag == mc::tag_length1 ? 1 : tag == mc::tag_length2 ? 2 : 4;
    return in_.u32(&v.offset) && in_.uint_of(width, &v.length) && in_block(v);
  }

  bool read_old_value(cfg_node& v) { return in_.u32(&v.offset) && in_.u32(&v.length) && in_block(v); }

  bool read_name(std::string& name) {
    if (old_) {
      uint32_t length = 0;
      // Unlike the name table, the old form accepts a length of 0, which gives an empty name.
      if (!in_.u32(&length) || length > mc::max_name_length || in_.size - in_.pos < length) return false;
      const char* text = reinterpret_cast<const char*>(in_.bytes + in_.pos);
      name.assign(text, strnlen(text, length));
      in_.pos += length;
      return true;
    }
    uint32_t id = 0;
    if (!in_.u32(&id)) return false;
    auto found = names_.find(id);
    if (found == names_.end()) return false;
    name = found->second;
    return true;
  }

  bool read_root(cfg_node& root) {
    root.section = true;
    if (old_) {
      uint32_t tag = 0;
      if (!in_.u32(&tag) || tag != mc::old_tag_section || !read_old_value(root)) return false;
    } else {
      uint8_t tag = 0;
      if (!in_.u8(&tag) || tag != mc::tag_section || !read_width(root)) return false;
    }
    // The root's children are level 1, so a section whose children would be level 65 is refused,
    // even when it is empty.
    return read_children(root, 1);
  }

  // The next tag in the file's encoding, mapped to the one-byte form.
  bool next_tag(uint8_t* tag) {
    // Old value tags become tag_width so that the callers can share their tag checks; read_entry
    // looks at old_ first and still reads them in the old layout.
    if (!old_) return in_.u8(tag);
    uint32_t wide = 0;
    if (!in_.u32(&wide)) return false;
    switch (wide) {
      case mc::old_tag_value: *tag = mc::tag_width; return true;
      case mc::old_tag_section: *tag = mc::tag_section; return true;
      case mc::old_tag_list: *tag = mc::tag_list; return true;
      case mc::old_tag_list_end: *tag = mc::tag_list_end; return true;
      case mc::old_tag_section_end: *tag = mc::tag_section_end; return true;
      default: return false;
    }
  }

  // An entry after its tag; a section reads its children too.
  bool read_entry(uint8_t tag, cfg_node& e, int depth) {
    e.section = tag == mc::tag_section;
    bool ok = old_ ? read_old_value(e) : e.section ? read_width(e) : read_value(tag, e);
    return ok && (!e.section || read_children(e, depth + 1));
  }

  static bool is_value_tag(uint8_t tag) {
    return tag == mc::tag_empty || tag == mc::tag_length1 || tag == mc::tag_length2 || tag == mc::tag_length4;
  }

  // Reads up to the section's end tag. A list gives its name before its entries; a single entry
  // gives it afterwards, which for a section means after its whole subtree.
  bool read_children(cfg_node& s, int depth) {
    if (depth > kMaxDepth) return false;
    for (;;) {
      uint8_t tag = 0;
      if (!next_tag(&tag)) return false;
      if (tag == mc::tag_section_end) return true;
      cfg_child child;
      if (tag == mc::tag_list) {
        if (!read_name(child.name) || !read_list(child, depth)) return false;
      } else {
        // The old form's values come as "*"; the new form has no "*" here.
        bool allowed = tag == mc::tag_section || (old_ ? tag == mc::tag_width : is_value_tag(tag));
        if (!allowed) return false;
        child.entries.emplace_back();
        if (!read_entry(tag, child.entries.back(), depth) || !read_name(child.name)) return false;
      }
      // A child joins the section only once its name and entries have been read in full.
      s.children.push_back(std::move(child));
    }
  }

  // Entries of a list carry no names of their own. A list within a list is refused, an empty list
  // is kept as a name without entries, and sections in a list count as one level below the list's
  // own section.
  bool read_list(cfg_child& child, int depth) {
    for (;;) {
      uint8_t tag = 0;
      if (!next_tag(&tag)) return false;
      if (tag == mc::tag_list_end) return true;
      if (tag != mc::tag_section && tag != mc::tag_width && !is_value_tag(tag)) return false;
      child.entries.emplace_back();
      if (!read_entry(tag, child.entries.back(), depth)) return false;
    }
  }

  input in_;
  bool old_;
  uint32_t data_length_;
  std::unordered_map<uint32_t, std::string> names_;
};

}  // namespace

// Versions 0 and 1 are parsed in the old form, 2 and later in the new one, and from 3 on the data
// block is also combined. On failure both outputs are left empty.
bool decode_cfg(const uint8_t* bytes, size_t size, std::vector<uint8_t>& data, cfg_node& root) {
  data.clear();
  root = cfg_node{};
  if (!bytes || size <= 15) return false;
  input header{bytes, size};
  uint32_t magic = 0, version = 0, data_length = 0;
  // The size check above guarantees these three reads, so their results are not tested.
  header.u32(&magic);
  header.u32(&version);
  header.u32(&data_length);
  // At least one byte must follow the data block, since the tree starts there.
  if (magic != mc::magic || uint64_t{data_length} >= size - mc::header_size) return false;
  // combine_data changes bytes in place, so it works on this copy and the caller's input stays as
  // it was.
  data.assign(bytes + mc::header_size, bytes + mc::header_size + data_length);
  if (version >= 3) mc::combine_data(data.data(), data.size());
  parser p(bytes, size, version < 2, data_length);
  if (p.run(mc::header_size + data_length, root)) return true;
  data.clear();
  root = cfg_node{};
  return false;
}
