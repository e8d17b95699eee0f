// The lexer: names, numbers, strings, operators, comments and line joins.
#include "lexer.h"

#include <cmath>
#include <string>

#include "convert.h"
#include "errors.h"
#include "text_util.h"

namespace hb::script {

namespace {

// Splits a script text into tokens for the parser. lexer::run calls step until the text is used
// up; step picks a reader by the next character, and the reader pushes a token and moves pos_ on.
// Tokens take their line and column from the current position, so a reader must push while pos_
// still stands at the token's first character, or set it back there. The first error ends the
// scan.
bool letter(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}
bool digit(char16_t c) { return c >= '0' && c <= '9'; }
bool hex_digit(char16_t c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool line_break(char16_t c) { return c == '\r' || c == '\n'; }
bool space(char16_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0xFEFF || c == '\f' || c == '\v'; }

class lexer {
 public:
  lexer(std::u16string_view text, int start_line) : s_(text), line_(start_line) {}

  std::vector<token> run() {
    try {
      while (pos_ < s_.size()) step();
    } catch (const compile_fault& f) {
      // The error becomes a token behind those already read, instead of leaving as an exception,
      // so the parser meets it in its place in the text.
      token t;
      t.kind = tok::error;
      t.number = value::long_(f.number);
      t.text = f.detail;
      t.line = f.line;
      t.column = f.column;
      out_.push_back(std::move(t));
    }
    // Pushed after an error as well, so the list always ends with an end token.
    push(tok::end, {});
    return std::move(out_);
  }

 private:
  std::u16string_view s_;
  size_t pos_ = 0;
  size_t line_start_ = 0;
  int line_;
  std::vector<token> out_;

  int column() const { return int(pos_ - line_start_); }
  // Gives 0 past the end, which matches no character class, so looking ahead needs no bounds
  // check.
  char16_t at(size_t i) const { return i < s_.size() ? s_[i] : 0; }
  [[noreturn]] void fail(int number) { throw compile_fault{number, line_, column(), {}}; }

  // Where Rem begins a comment: where a statement may begin.
  bool statement_start() const {
    if (out_.empty()) return true;
    const token& t = out_.back();
    // Elsewhere "rem" is read as an ordinary name.
    return t.kind == tok::line_end || t.kind == tok::colon ||
           (t.kind == tok::name && (t.key == u"then" || t.key == u"else"));
  }

  // The returned reference holds only until the next push, which may move the vector's storage.
  token& push(tok kind, std::u16string key) {
    token t;
    t.kind = kind;
    t.key = std::move(key);
    t.line = line_;
    t.column = column();
    out_.push_back(std::move(t));
    return out_.back();
  }

  void new_line() {
    char16_t c = s_[pos_++];
    // A CR LF pair counts as one line break.
    if (c == '\r' && at(pos_) == '\n') ++pos_;
    ++line_;
    line_start_ = pos_;
  }

  void skip_to_line_end() {
    while (pos_ < s_.size() && !line_break(s_[pos_])) ++pos_;
  }

  void step() {
    char16_t c = s_[pos_];
    if (space(c)) { ++pos_; return; }
    if (line_break(c)) {
      // Pushed before new_line, so the token carries the number of the line it ends.
      push(tok::line_end, {});
      new_line();
      return;
    }
    // Stops in front of the line break, so a comment line still yields its line_end token.
    if (c == '\'') { skip_to_line_end(); return; }
    if (c == ':') { push(tok::colon, {}); ++pos_; return; }
    if (c == '_') { join_lines(); return; }
    if (c == '"') { string_literal(); return; }
    // ".5" begins a number, while a point without a digit after it is left to symbol().
    if (digit(c) || (c == '.' && digit(at(pos_ + 1)))) { number_literal(); return; }
    if (c == '&') { ampersand(); return; }
    if (c == '#') refuse(line_, column(), u"date literal");
    if (letter(c)) { name(); return; }
    symbol();
  }

  // " _" at a line's end joins the next line to it.
  void join_lines() {
    // Blanks may follow the underscore, anything else is an error at the underscore itself, as
    // pos_ has not moved yet. No line_end is pushed, so the parser sees one line, while new_line
    // keeps the line numbers right.
    size_t p = pos_ + 1;
    while (p < s_.size() && space(s_[p])) ++p;
    if (p < s_.size() && !line_break(s_[p])) fail(kInvalidCharacter);
    pos_ = p;
    if (pos_ < s_.size()) new_line();
  }

  void name() {
    size_t b = pos_;
    while (pos_ < s_.size() && (letter(s_[pos_]) || digit(s_[pos_]) || s_[pos_] == '_')) ++pos_;
    std::u16string text(s_.substr(b, pos_ - b));
    std::u16string key = lower(text);
    if (key == u"rem" && statement_start()) {
      skip_to_line_end();
      return;
    }
    size_t end = pos_;
    pos_ = b;  // the token's column is where the name begins
    token& t = push(tok::name, std::move(key));
    t.text = std::move(text);
    pos_ = end;
  }

  void string_literal() {
    // Pushed first to get the column of the opening quote. Nothing else is pushed before the value
    // is stored, so the reference stays valid.
    token& t = push(tok::string, {});
    std::u16string v;
    // Kept for the error below, which is thrown when pos_ has already moved on.
    int column = this->column();
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size() || line_break(s_[pos_])) throw compile_fault{kUnterminatedString, line_, column, {}};
      if (s_[pos_] == '"') {
        // A doubled quote stands for one: "a""b" gives a"b. The first is skipped and the second is
        // added like any other character.
        if (at(pos_ + 1) != '"') break;
        ++pos_;
      }
      v += s_[pos_++];
    }
    ++pos_;
    t.number = value::string(std::move(v));
  }

  void number_literal() {
    size_t b = pos_;
    // A point or an exponent makes the literal a Double even when its value is whole, as in 1.0 or
    // 1e2.
    bool whole = true;
    while (digit(at(pos_))) ++pos_;
    if (at(pos_) == '.') {
      whole = false;
      ++pos_;
      while (digit(at(pos_))) ++pos_;
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
      whole = false;
      size_t p = pos_ + 1;
      if (at(p) == '+' || at(p) == '-') ++p;
      if (!digit(at(p))) {
        // Moved back so that the error points to the start of the number. "1e" and "1e+" end here.
        pos_ = b;
        fail(kInvalidNumber);
      }
      pos_ = p;
      while (digit(at(pos_))) ++pos_;
    }
    std::string digits(s_.begin() + b, s_.begin() + pos_);
    double d = std::strtod(digits.c_str(), nullptr);
    // A literal beyond the range of a double, such as 1e999, is refused rather than read as
    // infinity.
    if (!std::isfinite(d)) {
      pos_ = b;
      fail(kInvalidNumber);
    }
    size_t end = pos_;
    pos_ = b;
    token& t = push(tok::number, {});
    pos_ = end;
    // Whole numbers take the narrowest of Integer, Long and Double.
    if (whole && d <= 2147483647.0) t.number = from_int64(int64_t(d), true);
    else t.number = value::double_(d);
  }

  // An & directly before h or H always begins a hexadecimal number; the joining operator needs a
  // blank in between.
  void ampersand() {
    char16_t n = at(pos_ + 1);
    if (n == 'h' || n == 'H') {
      size_t p = pos_ + 2;
      uint64_t v = 0;
      size_t count = 0;
      while (hex_digit(at(p))) {
        char16_t c = s_[p++];
        // Setting bit 0x20 turns an upper-case letter into its lower-case form: 'F' and 'f' both
        // give 15.
        v = v * 16 + uint64_t(digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
        // Leading zeros may take the count past eight. Checking at each further digit stops the
        // loop long before v could overflow its 64 bits.
        if (++count > 8 && v > 0xFFFFFFFFu) fail(kInvalidNumber);
      }
      if (count == 0 || v > 0xFFFFFFFFu) fail(kInvalidNumber);
      bool long_suffix = at(p) == '&';
      if (long_suffix) ++p;
      token& t = push(tok::number, {});
      pos_ = p;
      // Up to &HFFFF the bits are read as a signed Integer, so &HFFFF is -1. The & suffix forces a
      // Long, so &HFFFF& is 65535, and &HFFFFFFFF is -1 as a Long.
      if (!long_suffix && v <= 0xFFFF) t.number = value::integer(int16_t(uint16_t(v)));
      else t.number = value::long_(int32_t(uint32_t(v)));
      return;
    }
    // A digit straight after the & also marks an octal number, so x &1 is refused while x & 1
    // joins.
    if (n == 'o' || n == 'O' || digit(n)) refuse(line_, column(), u"octal number");
    push(tok::symbol, u"&");
    ++pos_;
  }

  void symbol() {
    char16_t c = s_[pos_];
    char16_t n = at(pos_ + 1);
    std::u16string key(1, c);
    // Joins <=, <> and >= into one token. Other pairs, such as =<, stay two tokens.
    if ((c == '<' && (n == '=' || n == '>')) || (c == '>' && n == '=')) key += n;
    switch (c) {
      case '+': case '-': case '*': case '/': case '\\': case '^': case '=': case '<': case '>':
      case '(': case ')': case ',': case '.':
        break;
      default: fail(kInvalidCharacter);
    }
    push(tok::symbol, key);
    pos_ += key.size();
  }
};

}  // namespace

std::vector<token> lex(std::u16string_view text, int start_line) { return lexer(text, start_line).run(); }

}  // namespace hb::script
