// The attachment rule's text form: its line, the older structured line it
// still reads, the action table and the usable file type.
#include <cstdio>
#include <cstring>

#include "rule_file.h"
#include "rule_text.h"

namespace {

// The reader's buffer: longer texts are cut here.
constexpr size_t kReadSize = 100;

// A field of a line never holds a quote or a line break, so every written
// line reads back.
void append_field(text_writer* writer, const char* text) {
  char field[rule_file::file_descr_size];
  size_t n = 0;
  for (; text[n] && n < sizeof field - 1; ++n)
    field[n] = text[n] == '"' ? '\'' : (text[n] == '\r' || text[n] == '\n') ? ' ' : text[n];
  writer->separate();
  writer->append("\"");
  writer->append(field, n);
  writer->append("\"");
}

void append_number(text_writer* writer, uint32_t value) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
  writer->separate();
  writer->append(number);
}

bool same_without_case(const token& t, const char* name) {
  size_t n = std::strlen(name);
  if (t.length != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = t.start[i] >= 'A' && t.start[i] <= 'Z' ? static_cast<char>(t.start[i] + 32) : t.start[i];
    char d = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
    if (c != d) return false;
  }
  return true;
}

// The values of one entry of the structured form, up to its ")".
bool read_entry_values(line_reader* reader, const token& name, char* description) {
  char text[kReadSize];
  uint32_t number = 0;
  if (same_without_case(name, "CRuleEntryFile")) {
    if (reader->read_number(&number) || reader->read_string(text, sizeof text)) return false;
    safe_mbsnbcpy(description, text, rule_file::file_descr_size);
  } else if (same_without_case(name, "CRuleEntryCheck")) {
    if (reader->read_number(&number)) return false;
    for (int i = 0; i < 3; ++i)
      if (reader->read_string(text, sizeof text)) return false;
  } else if (same_without_case(name, "CRuleEntryReport")) {
    if (reader->read_number(&number)) return false;
  }
  return true;
}

}  // namespace

const rule_action* rule_file::action_table(int* count) const {
  static const rule_action kActions[] = {{1, 0}, {12, 0}, {2, 0}, {16, 0}, {4, 1}, {32, 0}};
  if (count) *count = 6;
  return kActions;
}

bool rule_file::write_text(text_writer* writer) const {
  append_field(writer, file_type);
  append_field(writer, file_descr);
  append_number(writer, actions);
  append_number(writer, direction);
  return true;
}

// The structured form: a name, two tokens, then "[" entries "]" and the
// file type.
static bool read_structured(line_reader* reader, rule_file* rule) {
  char text[kReadSize];
  token t;
  if (reader->read_string(text, sizeof text)) return false;
  for (int i = 0; i < 2; ++i)
    if (reader->next_token(&t, true)) return false;
  if (reader->next_token(&t, true) || t.kind != token_kind::open_bracket) return false;
  for (;;) {
    if (reader->next_token(&t, true)) return false;
    if (t.kind == token_kind::close_bracket) break;
    if (t.kind != token_kind::identifier) return false;
    token name = t;
    if (reader->next_token(&t, true) || t.kind != token_kind::open_paren) return false;
    if (!read_entry_values(reader, name, rule->file_descr)) return false;
    if (reader->next_token(&t, true) || t.kind != token_kind::close_paren) return false;
  }
  if (reader->read_string(text, sizeof text)) return false;
  safe_mbsnbcpy(rule->file_type, text, rule_file::file_type_size);
  return true;
}

// The structured form names its entries outside quotes; a plain line may
// hold the name inside a text, and must still read back as written.
static bool is_structured(const char* line) {
  static constexpr char kEntry[] = "CRuleEntryFile";
  bool quoted = false;
  for (const char* c = line; *c; ++c) {
    if (*c == '"') quoted = !quoted;
    else if (!quoted && std::strncmp(c, kEntry, sizeof kEntry - 1) == 0) return true;
  }
  return false;
}

bool rule_file::read_text(line_reader* reader) {
  if (!*reader->line()) return false;
  if (is_structured(reader->line())) return read_structured(reader, this);
  char text[kReadSize] = {};
  if (reader->read_string(text, sizeof text)) text[0] = '\0';
  safe_mbsnbcpy(file_type, text, file_type_size);
  if (reader->read_string(text, sizeof text)) return false;
  safe_mbsnbcpy(file_descr, text, file_descr_size);
  return !reader->read_number(&actions) && !reader->read_number(&direction);
}

bool rule_file::is_usable() const {
  size_t n = std::strlen(file_type);
  if (n == 0 || n > file_type_size - 1) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(file_type[i]);
    if (c < 0x20 || c == 0x7F || std::strchr("\\/. :*?\"<>|", c)) return false;
  }
  return true;
}
