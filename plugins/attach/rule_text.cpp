// The text writer and the line reader's tokenizer of the rules' text form.
#include "rule_text.h"

#include <cstring>

// Writes rule lines into a caller's fixed buffer and reads them back token by token. The writer
// moves one position forward and cuts what does not fit, without reporting it. The reader keeps
// its position between calls, so values must be asked for in the order they stand in the line.
// Reading a string or a number takes the next token, follows a "name =" prefix to its value and
// then checks the kind; a token of the wrong kind is used up all the same.
text_writer::text_writer(char* buffer, size_t capacity)
    : begin_(buffer), end_(capacity ? buffer + capacity - 1 : buffer), pos_(buffer) {
  if (capacity) *buffer = '\0';
}

void text_writer::append(const char* text, size_t length) {
  size_t room = static_cast<size_t>(end_ - pos_);
  if (length > room) length = room;
  std::memcpy(pos_, text, length);
  pos_ += length;
  if (pos_ <= end_) *pos_ = '\0';
}

void text_writer::append(const char* text) { append(text, std::strlen(text)); }

void text_writer::separate() {
  if (pos_ == begin_) return;
  char last = pos_[-1];
  // After end_line the last byte is a NUL, so a new line starts without a comma.
  if (last == '\0' || last == '(' || last == '[') return;
  append(", ");
}

void text_writer::end_line() {
  if (pos_ < end_) ++pos_;  // past the NUL already there
  if (pos_ <= end_) *pos_ = '\0';
}

namespace {

struct word_entry {
  const char* text;
  int kind;
};

const word_entry kWords[] = {
    {"yes", token_kind::yes},          {"no", token_kind::no},
    {"=", token_kind::equals},         {"(", token_kind::open_paren},
    {")", token_kind::close_paren},    {"[", token_kind::open_bracket},
    {"]", token_kind::close_bracket},  {"),", 12},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Only the text is lowered, so the word must be given in lower case. A text that ends early
// mismatches at its NUL, before anything past it is read.
bool starts_without_case(const char* text, const char* word) {
  for (; *word; ++text, ++word)
    if (lower(*text) != *word) return false;
  return true;
}

bool in_number(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'h'); }

bool is_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Above both bases in use, so any other character ends the number.
  return 99;
}

// Converts like scanf's "%d" / "%x": an optional sign, then at least one
// digit, stopping at the first other character; wraps to 32 bits.
bool convert_number(const token& t, int base, uint32_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < t.length && (t.start[i] == '+' || t.start[i] == '-')) negative = t.start[i++] == '-';
  uint32_t result = 0;
  size_t digits = 0;
  for (; i < t.length && digit_value(t.start[i]) < base; ++i, ++digits)
    result = result * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit_value(t.start[i]));
  // A sign alone, such as "-", is a number token but has no digits and fails here.
  if (digits == 0) return false;
  *value = negative ? 0u - result : result;
  return true;
}

}  // namespace

// Keeps the pointer, not a copy: the line must outlive the reader. Null reads as an empty line.
line_reader::line_reader(const char* line) : line_(line ? line : "") {}

int line_reader::next_token(token* out, bool skip_commas) {
  const char* s = line_;
  while (s[pos_] == '\t' || s[pos_] == '\n' || s[pos_] == '\r' || s[pos_] == ' ' || (skip_commas && s[pos_] == ','))
    ++pos_;
  const char* start = s + pos_;
  // Returns before out is reset, so the caller's token keeps its old contents here.
  if (!*start) return token_error::end_of_text;
  *out = token{};
  out->start = start;
  for (const auto& w : kWords) {
    if (starts_without_case(start, w.text)) {
      out->kind = w.kind;
      out->length = std::strlen(w.text);
      pos_ += out->length;
      return token_error::none;
    }
  }
  if (in_number(*start)) {
    size_t n = 0;
    bool dot = false, letter = false, before_h = false;
    while (in_number(start[n])) {
      if (start[n] == 'h' && n > 0) {
        before_h = true;
        break;
      }
      dot |= start[n] == '.';
      letter |= start[n] >= 'a' && start[n] <= 'f';
      ++n;
    }
    // A dot outranks letters. "31" is decimal and "1f" hexadecimal, while "1.5" is real, which
    // read_number refuses.
    out->kind = dot ? token_kind::real : (letter || before_h) ? token_kind::hexadecimal : token_kind::decimal;
    out->length = n;
    pos_ += n;
    return token_error::none;
  }
  if (*start == '"') {
    const char* close = std::strchr(start + 1, '"');
    if (!close) {
      // An unclosed quote uses up the rest of the line, so later calls also report the end of the
      // text.
      pos_ += std::strlen(start);
      return token_error::end_of_text;
    }
    out->kind = token_kind::string;
    out->start = start + 1;
    out->length = static_cast<size_t>(close - start - 1);
    // The two quotes are skipped but not part of the token: "exe" in quotes has length 3 and moves
    // the position by 5.
    pos_ += out->length + 2;
    return token_error::none;
  }
  size_t n = 0;
  while (is_alnum(start[n])) ++n;
  out->kind = token_kind::identifier;
  // A character that fits no other kind, such as ";", becomes an identifier of length 1, so the
  // position still advances.
  out->length = n ? n : 1;
  pos_ += out->length;
  return token_error::none;
}

// After an identifier: "=" and the value's token.
int line_reader::value_after_name(token* out) {
  // Reuses out for the "=" and then the value, so on success the caller's name token has been
  // replaced by the value's.
  int error = next_token(out, true);
  if (error == token_error::end_of_text) return token_error::missing_after_name;
  if (error || out->kind != token_kind::equals) return token_error::unexpected;
  error = next_token(out, true);
  if (error == token_error::end_of_text) return token_error::missing_after_name;
  return error;
}

int line_reader::read_string(char* destination, size_t capacity) {
  token t;
  int error = next_token(&t, true);
  if (error) return error;
  if (t.kind == token_kind::identifier && (error = value_after_name(&t))) return error;
  if (t.kind != token_kind::string) return token_error::unexpected;
  if (capacity == 0) return token_error::none;
  // With a capacity of 100, a text of 150 bytes gives 99 and the NUL. The rest is dropped, as the
  // position is already past the closing quote.
  size_t n = t.length < capacity - 1 ? t.length : capacity - 1;
  std::memcpy(destination, t.start, n);
  destination[n] = '\0';
  return token_error::none;
}

int line_reader::read_number(uint32_t* destination) {
  token t;
  int error = next_token(&t, true);
  if (error) return error;
  if (t.kind == token_kind::identifier && (error = value_after_name(&t))) return error;
  if (t.kind != token_kind::decimal && t.kind != token_kind::hexadecimal) return token_error::unexpected;
  // The token's kind picks the base, so "31" and "1f" (1 * 16 + 15) both store 31. The destination
  // is written only on success.
  if (!convert_number(t, t.kind == token_kind::decimal ? 10 : 16, destination)) return token_error::bad_number;
  return token_error::none;
}
