// The attachment rules' one-line text form: a bounded writer and a line
// reader with its small tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>

// Appends into a fixed buffer, every append cut at its end; the text stays
// NUL-terminated. Lines of a section are separated by a NUL (end_line).
class text_writer {
 public:
  text_writer(char* buffer, size_t capacity);
  void append(const char* text, size_t length);
  void append(const char* text);
  // ", " unless the text so far is empty or ends with a NUL, "(" or "[".
  void separate();
  void end_line();
  size_t size() const { return static_cast<size_t>(pos_ - begin_); }

 private:
  char* begin_;
  char* end_;  // the last byte, kept for the terminating NUL
  char* pos_;
};

namespace token_kind {
constexpr int identifier = 0;
constexpr int string = 1;
constexpr int decimal = 2;
constexpr int hexadecimal = 3;
constexpr int real = 4;
constexpr int yes = 5;
constexpr int no = 6;
constexpr int equals = 7;
constexpr int open_paren = 8;
constexpr int close_paren = 9;
constexpr int open_bracket = 10;
constexpr int close_bracket = 11;
}  // namespace token_kind

namespace token_error {
constexpr int none = 0;
constexpr int end_of_text = 2;
constexpr int unexpected = 3;
constexpr int missing_after_name = 4;
constexpr int bad_number = 5;
}  // namespace token_error

struct token {
  int kind = 0;
  const char* start = nullptr;
  size_t length = 0;
};

class line_reader {
 public:
  explicit line_reader(const char* line);
  int next_token(token* out, bool skip_commas);
  // A string, or name = string; cut to capacity - 1 bytes.
  int read_string(char* destination, size_t capacity);
  // A decimal or hexadecimal number, or name = number.
  int read_number(uint32_t* destination);
  const char* line() const { return line_; }

 private:
  int value_after_name(token* out);
  const char* line_;
  size_t pos_ = 0;
};
