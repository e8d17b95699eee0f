// MESSAGETABLE: messages given by id, severity and text, compiled to the
// platform's MESSAGE_RESOURCE_DATA; or a compiled table read from a file.
#include <map>

#include "bytes.h"
#include "script_parser.h"

namespace hb::rc {

namespace {

const char* const kSeverities[] = {"SUCCESS", "INFORMATIONAL", "WARNING", "ERROR"};

}  // namespace

// The severity is a name or a number 0 to 3; it takes the id's two top bits,
// as the platform's message ids carry it.
uint32_t script_parser::message_severity() {
  const token& t = peek();
  for (uint32_t i = 0; i < 4; ++i)
    if (t.keyword(kSeverities[i])) {
      next();
      return i;
    }
  int64_t v = value();
  if (v < 0 || v > 3) fail_at(t, "severity out of range (SUCCESS, INFORMATIONAL, WARNING, ERROR or 0 to 3): " +
                                     std::to_string(v));
  return static_cast<uint32_t>(v);
}

void script_parser::message_table(uint16_t id, const location& where) {
  uint16_t lang = resource_options(language_);
  if (peek().kind == token_kind::String) {
    location file_at = peek().where;
    add(11, id, lang, load_(file_name(), file_at), where);
    return;
  }
  expect_begin();
  std::map<uint32_t, std::u16string> messages;
  while (!at_end()) {
    const token& at = peek();
    if (at.kind == token_kind::End) fail("END expected at the end of the script");
    int64_t number = value();
    if (number < 0 || number > 0x3FFFFFFF)
      fail_at(at, "message id out of range (0 to 0x3FFFFFFF): " + std::to_string(number));
    expect(",");
    uint32_t severity = message_severity();
    expect(",");
    std::u16string s = text();
    if (s.size() > 0x7FF0) fail_at(at, "message too long");
    uint32_t full = severity << 30 | static_cast<uint32_t>(number);
    if (!messages.emplace(full, std::move(s)).second)
      fail_at(at, "message " + std::to_string(number) + " is defined twice");
  }
  expect_end();
  add(11, id, lang, write_message_table(messages), where);
}

// One block per run of consecutive ids; entries in UTF-16 with their
// terminator, each padded to a multiple of 4 bytes.
std::vector<uint8_t> write_message_table(const std::map<uint32_t, std::u16string>& messages) {
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  for (auto& [id, text] : messages) {
    if (!runs.empty() && runs.back().second + 1 == id) runs.back().second = id;
    else runs.emplace_back(id, id);
  }
  byte_writer b;
  b.u32(static_cast<uint32_t>(runs.size()));
  size_t blocks_at = b.size();
  for (size_t i = 0; i < runs.size(); ++i) b.u32(0), b.u32(0), b.u32(0);
  for (size_t i = 0; i < runs.size(); ++i) {
    b.put_u32(blocks_at + i * 12, runs[i].first);
    b.put_u32(blocks_at + i * 12 + 4, runs[i].second);
    b.put_u32(blocks_at + i * 12 + 8, static_cast<uint32_t>(b.size()));
    for (uint32_t id = runs[i].first;; ++id) {
      const std::u16string& text = messages.at(id);
      size_t length = (4 + 2 * (text.size() + 1) + 3) & ~size_t{3};
      b.u16(static_cast<uint32_t>(length));
      b.u16(1);  // the text is UTF-16
      b.wstr(text);
      b.align4();
      if (id == runs[i].second) break;
    }
  }
  return b.take();
}

}  // namespace hb::rc
