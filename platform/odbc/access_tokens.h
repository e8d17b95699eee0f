// The tokens of an Access (or SQLite) statement and the small helpers over
// them, shared by the dialect's rewriter and the typing of result columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hb::odbc {

enum class token_kind {
  space,
  comment,
  word,
  number,
  string,
  dquote,
  bracket,
  backtick,
  date,
  guid,
  punct,
  raw
};

struct token {
  token_kind kind;
  std::string text;
};

// Splits a statement into tokens; false with a message on an unterminated
// quote, comment or escape.
bool tokenize(const std::string& s, std::vector<token>& out, std::string& error);

// A parameter marker, "?" or "?N".
bool is_marker(const token& t);
// Numbers the markers in their order ("?1", "?2", ...), so that a rule that
// repeats part of the statement binds the same values again; the count.
int number_markers(std::vector<token>& t);

std::string lower(std::string s);
std::string trim(const std::string& s);
bool significant(const token& t);
// A word token equal to w (lower case) whatever its case.
bool is_word(const token& t, const char* w);
// A fixed list of words asked of many tokens (keywords, function names):
// sorted once, each token found by one search instead of a compare a word.
class word_list {
 public:
  word_list(std::initializer_list<std::string_view> words);
  // The word token t, whatever its case, is in the list.
  bool has(const token& t) const { return t.kind == token_kind::word && has(t.text); }
  // Text, whatever its case, is in the list.
  bool has(std::string_view text) const;

 private:
  std::vector<std::string_view> words_;  // lower case, sorted
  size_t longest_ = 0;
};

// Index of the next significant token at or after i (t.size() when none).
size_t next_sig(const std::vector<token>& t, size_t i);
std::string join(const std::vector<token>& t, size_t from, size_t to);
// The whole statement's text, printed once from its tokens.
inline std::string print(const std::vector<token>& t) { return join(t, 0, t.size()); }
// Text a rule adds to a statement, as tokens. Only the driver's own text
// is read this way: a client's statement is tokenized once, as it comes.
std::vector<token> tokens_of(const std::string& driver_text);
// Tokens [from, to) of t replaced by with.
void splice(std::vector<token>& t, size_t from, size_t to, std::vector<token> with);
// A quoted name without its quotes; any other token as it is.
std::string unquote(const token& t);
// The index of the parenthesis that closes the one at open, before end
// (end when none does).
size_t closing_paren(const std::vector<token>& t, size_t open, size_t end);
// [from, to) split at the commas outside parentheses, as [begin, end) pairs.
std::vector<std::pair<size_t, size_t>> split_commas(const std::vector<token>& t, size_t from, size_t to);
// Body of a quoted token, with doubled quotes undone.
std::string string_body(const token& t);
std::string single_quoted(const std::string& body);

}  // namespace hb::odbc
