// Tokens of a statement: quoted texts and names, dates, numbers, words and
// operators, with the helpers the rewriter and the column typing share.
#include "access_tokens.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace hb::odbc {
namespace {

bool is_word_char(char c) {
  // Bytes from 0x80 up count as letters, which keeps a UTF-8 name in one word. The cast matters:
  // isalnum is undefined for a negative char.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Finds the closing quote of a quoted run starting at i; doubled quotes stay inside.
bool quoted(const std::string& s, size_t& i, char close) {
  for (++i; i < s.size(); ++i) {
    if (s[i] != close) continue;
    // Doubling applies to ', " and ` only; a bracketed name or a date ends at its first closing
    // character. 'it''s' is thus one run. On success i is left one past the closing quote.
    if (i + 1 < s.size() && s[i + 1] == close && close != ']' && close != '#') {
      ++i;
      continue;
    }
    ++i;
    return true;
  }
  return false;
}

// "{guid {xxxxxxxx-...}}" at i: the GUID literal that SQL_NOSCAN lets through.
bool guid_literal(const std::string& s, size_t& i, std::string& guid) {
  // Reads ahead with j and moves i only once the whole literal has matched.
  size_t j = i + 1;
  auto skip = [&] {
    while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
  };
  skip();
  if (lower(s.substr(j, 4)) != "guid") return false;
  j += 4;
  skip();
  if (j >= s.size() || s[j] != '{') return false;
  size_t start = j;
  while (j < s.size() && s[j] != '}') ++j;
  if (j >= s.size()) return false;
  // Kept with its inner braces but without the outer escape: {guid {AB}} gives {AB}.
  guid = s.substr(start, j - start + 1);
  ++j;
  skip();
  if (j >= s.size() || s[j] != '}') return false;
  i = j + 1;
  return true;
}

}  // namespace

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Appends to out without clearing it, and on failure leaves there the tokens read before the
// error. Apart from a GUID, which loses its outer escape, each token keeps its source text, blanks
// and comments included, so joining the tokens gives the statement back.
bool tokenize(const std::string& s, std::vector<token>& out, std::string& error) {
  out.reserve(out.size() + s.size() / 3 + 4);  // about one token in three characters
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    const char c = s[i];
    token_kind kind;
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      kind = token_kind::space;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      kind = token_kind::comment;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      if (end == std::string::npos) {
        error = "Unterminated comment";
        return false;
      }
      i = end + 2;
      kind = token_kind::comment;
    } else if (c == '\'' || c == '"' || c == '[' || c == '`' || c == '#') {
      const char close = c == '[' ? ']' : c;
      if (!quoted(s, i, close)) {
        error = std::string("Unterminated ") + (c == '#' ? "date literal" : "quoted text");
        return false;
      }
      kind = c == '\''  ? token_kind::string
             : c == '"' ? token_kind::dquote
             : c == '[' ? token_kind::bracket
             : c == '`' ? token_kind::backtick
                        : token_kind::date;
    } else if (c == '{') {
      std::string guid;
      if (!guid_literal(s, i, guid)) {
        error = "Malformed escape in braces";
        return false;
      }
      out.push_back({token_kind::guid, guid});
      // Skips the common push at the loop's end, which would store the source slice with its outer
      // braces.
      continue;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < s.size() &&
                std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      // Letters and points are taken in without a check, so 1.5e3 is one token; a rule that needs
      // the value has to parse it. Digits are tested before words because a word character may
      // also be a digit.
      kind = token_kind::number;
    } else if (is_word_char(c)) {
      while (i < s.size() && is_word_char(s[i])) ++i;
      kind = token_kind::word;
    } else if (c == '?') {
      // A marker, bare as the client writes it or numbered as the rewrite
      // prints it: a copy of a numbered marker binds the same value.
      ++i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      kind = token_kind::punct;
    } else {
      static const char* pairs[] = {"<>", "<=", ">=", "!=", "||", "=="};
      // One character unless a pair below matches. At the end of the text compare sees a shorter
      // piece, so a final "<" matches no pair.
      i += 1;
      for (const char* p : pairs)
        if (s.compare(start, 2, p) == 0) {
          i = start + 2;
          break;
        }
      kind = token_kind::punct;
    }
    out.push_back({kind, s.substr(start, i - start)});
  }
  return true;
}

bool is_marker(const token& t) { return t.kind == token_kind::punct && !t.text.empty() && t.text[0] == '?'; }

int number_markers(std::vector<token>& t) {
  // Overwrites a number already there, so it must run before a rule copies markers: "a = ? and b =
  // ?" gives ?1 and ?2, and a later run would give the copies numbers of their own.
  int n = 0;
  for (token& x : t)
    if (is_marker(x)) x.text = "?" + std::to_string(++n);
  return n;
}

bool significant(const token& t) {
  return t.kind != token_kind::space && t.kind != token_kind::comment;
}

// Compared in place: every rule asks this of every token, so no lower-case
// copy is made.
bool is_word(const token& t, const char* w) {
  // Only the token's side is folded, so w must be lower case, and a quoted name never equals a
  // keyword.
  if (t.kind != token_kind::word) return false;
  size_t i = 0;
  for (; i < t.text.size() && w[i]; ++i) {
    const char c = t.text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != w[i]) return false;
  }
  // Both must end together, or "in" would match "int".
  return i == t.text.size() && w[i] == '\0';
}

// Index of the next significant token at or after i (tokens.size() when none).
size_t next_sig(const std::vector<token>& t, size_t i) {
  while (i < t.size() && !significant(t[i])) ++i;
  return i;
}

std::string join(const std::vector<token>& t, size_t from, size_t to) {
  std::string s;
  // An end beyond the last token is cut to the size. Nothing is put between tokens, since blanks
  // are tokens themselves.
  for (size_t i = from; i < to && i < t.size(); ++i) s += t[i].text;
  return s;
}

// Holds views, not copies, so the characters must outlive the list, as string literals do.
word_list::word_list(std::initializer_list<std::string_view> words) : words_(words) {
  std::sort(words_.begin(), words_.end());
  for (std::string_view w : words_) longest_ = std::max(longest_, w.size());
}

bool word_list::has(std::string_view text) const {
  // A text longer than the longest entry cannot match and is refused before any folding.
  if (text.empty() || text.size() > longest_) return false;
  // Folded on the stack to spare an allocation for each token asked; an entry over 64 characters
  // would therefore never be found.
  char folded[64];
  if (text.size() > sizeof folded) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Relies on the constructor's sort and on lower-case entries.
  return std::binary_search(words_.begin(), words_.end(), std::string_view(folded, text.size()));
}

std::vector<token> tokens_of(const std::string& driver_text) {
  std::vector<token> out;
  std::string error;
  // The result and message are dropped: text that does not tokenize yields just the tokens before
  // the error.
  tokenize(driver_text, out, error);
  return out;
}

void splice(std::vector<token>& t, size_t from, size_t to, std::vector<token> with) {
  // With from equal to to nothing is erased and this is a plain insertion, even at the end. The
  // insertion uses the iterator erase returns, as older ones are invalid; indices from to onward
  // shift by the difference in length.
  auto at = t.erase(t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(to));
  t.insert(at, std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string unquote(const token& t) {
  // Cuts the first and last character only, so a doubled quote inside stays doubled, unlike in
  // string_body.
  if (t.kind == token_kind::bracket || t.kind == token_kind::dquote ||
      t.kind == token_kind::backtick)
    return t.text.substr(1, t.text.size() - 2);
  return t.text;
}

std::string single_quoted(const std::string& body) {
  std::string s = "'";
  for (char c : body) {
    // Each quote is doubled so that the text reads back as one literal: it's becomes 'it''s'.
    if (c == '\'') s += '\'';
    s += c;
  }
  return s + "'";
}

size_t closing_paren(const std::vector<token>& t, size_t open, size_t end) {
  // open must be the index of the parenthesis itself, which brings the depth to 1. In "(a(b))" the
  // first closing one brings it from 2 to 1 and the second to 0, which is the answer. Parentheses
  // inside quoted text belong to that token and are not counted.
  int depth = 0;
  for (size_t i = open; i < end; ++i) {
    if (t[i].text == "(")
      ++depth;
    else if (t[i].text == ")" && --depth == 0)
      return i;
  }
  return end;
}

std::vector<std::pair<size_t, size_t>> split_commas(const std::vector<token>& t, size_t from, size_t to) {
  std::vector<std::pair<size_t, size_t>> parts;
  int depth = 0;
  size_t start = from;
  for (size_t i = from; i < to; ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")") --depth;
    else if (t[i].text == "," && depth == 0) {
      parts.push_back({start, i});
      start = i + 1;
    }
  }
  // The last part has no comma after it, so there is always at least one, empty for an empty
  // range. "f(a, b), c" gives "f(a, b)" and " c", blanks kept.
  parts.push_back({start, to});
  return parts;
}

// Body of a quoted token, with doubled quotes undone.
std::string string_body(const token& t) {
  const char q = t.text[0];
  std::string body;
  for (size_t i = 1; i + 1 < t.text.size(); ++i) {
    body += t.text[i];
    // Inside the body a quote appears only doubled, so after copying one its twin is skipped:
    // 'it''s' gives it's.
    if (t.text[i] == q) ++i;
  }
  return body;
}

}  // namespace hb::odbc
