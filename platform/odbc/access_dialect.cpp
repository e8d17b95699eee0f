// The Access dialect rewritten for SQLite: every rewrite rule.
#include "access_dialect.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "access_dates.h"
#include "access_functions.h"
#include "access_operators.h"
#include "access_tokens.h"
#include "access_top.h"

namespace hb::odbc {
namespace {

std::string number_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A date literal as a date: its day number through CDate, so that it is
// typed as a date (#1/1/2026# + 1 is a date) and a minus before it never
// makes a comment of a negative number.
std::string date_literal(double days) { return "hb_cdate(" + number_text(days) + ")"; }

// A number as written; 0x… (the prefix the type catalogue names for binary
// literals) as the bytes it spells, never the whole number SQLite reads.
std::string number_literal(const std::string& text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') ||
      text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
    return text;
  return "X'" + std::string(text.size() % 2, '0') + text.substr(2) + "'";
}

// A word before "(" that is no call: a keyword, a table's or a common
// table expression's name.
bool call_at(const std::vector<token>& t, size_t i, size_t open) {
  static const char* const keywords[] = {
      "in",    "exists", "values", "not",    "and",    "or",       "as",     "when",   "then",  "else",
      "case",  "where",  "having", "on",     "using",  "over",     "from",   "join",   "is",    "like",
      "cast",  "select", "key",    "unique", "check",  "all",      "any",    "some",   "distinct",
      "set",   "union",  "top",    "percent", "by",    "into",     "table",  "references", "recursive",
      "with",  "filter", "partition", "between", "intersect", "except", "default", "limit", "offset"};
  if (std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) { return is_word(t[i], k); }))
    return false;
  size_t before = i;
  while (before > 0 && !significant(t[before - 1])) --before;
  if (before > 0)
    for (const char* w : {"into", "table", "on", "references", "index", "update", "recursive", "with"})
      if (is_word(t[before - 1], w)) return false;
  if (before > 0 && t[before - 1].text == ",") {
    // with a(x) as (...), b(y) as (...)
    const size_t close = closing_paren(t, open, t.size());
    const size_t after = close < t.size() ? next_sig(t, close + 1) : t.size();
    if (after < t.size() && is_word(t[after], "as")) return false;
  }
  return true;
}

// Every call the statement writes names a function of the dialect: as the
// engine does, any other is refused by its name. (The driver's own
// rewrites, which call functions of their own, come after.)
bool known_calls(const std::vector<token>& t, std::string& error) {
  for (size_t i = 0; i < t.size(); ++i) {
    // A name in brackets or backticks before "(" would reach SQLite's own functions.
    const bool quoted = t[i].kind == token_kind::bracket || t[i].kind == token_kind::backtick;
    if (t[i].kind != token_kind::word && !quoted) continue;
    const size_t n = next_sig(t, i + 1);
    if (n >= t.size() || t[n].text != "(" || !call_at(t, i, n)) continue;
    const access_function* f = quoted ? nullptr : dialect_function(t[i].text);
    error = f ? argument_count_error(*f, t, i, n) : "Undefined function '" + t[i].text + "' in expression";
    if (!error.empty()) return false;
  }
  return true;
}

// The last token of the operand that starts at the significant token i: a
// sign and what follows it, a parenthesized group, a call, a qualified name
// or one token.
size_t operand_end(const std::vector<token>& t, size_t i, size_t to) {
  while (i < to && t[i].kind == token_kind::punct && (t[i].text == "-" || t[i].text == "+")) i = next_sig(t, i + 1);
  if (i >= to) return to - 1;
  auto group_end = [&](size_t open) { return std::min(closing_paren(t, open, to), to - 1); };
  if (t[i].text == "(") return group_end(i);
  const bool name = t[i].kind == token_kind::word || t[i].kind == token_kind::bracket ||
                    t[i].kind == token_kind::backtick;
  if (!name) return i;
  const size_t n = next_sig(t, i + 1);
  if (n < to && t[n].text == "(" && t[i].kind == token_kind::word) return group_end(n);
  if (n < to && t[n].text == ".") {
    const size_t column = next_sig(t, n + 1);
    return column < to ? column : i;
  }
  return i;
}

bool rewrite_token(const std::vector<token>& t, size_t& i, size_t to, std::vector<token>& out,
                   std::string& error, std::vector<size_t>& divisors);

// A value after what is written already: never a minus right after
// another, which SQLite would read as a comment to the end of the line.
void append_value(std::vector<token>& out, std::vector<token> value) {
  if (!out.empty() && out.back().text == "-" && !value.empty() && value.front().text[0] == '-')
    out.push_back({token_kind::space, " "});
  out.insert(out.end(), std::make_move_iterator(value.begin()), std::make_move_iterator(value.end()));
}

// The "=" of an update's assignments: "set s = Null" empties the field,
// where a condition's "= Null" asks IS NULL.
void mark_assignments(std::vector<token>& t) {
  const size_t update = next_sig(t, 0);
  if (update >= t.size() || !is_word(t[update], "update")) return;
  size_t set = update + 1, depth = 0;
  for (; set < t.size(); ++set) {
    if (t[set].text == "(") ++depth;
    else if (t[set].text == ")" && depth) --depth;
    else if (depth == 0 && is_word(t[set], "set")) break;
  }
  size_t end = set + 1;
  for (depth = 0; end < t.size(); ++end) {
    if (t[end].text == "(") ++depth;
    else if (t[end].text == ")" && depth) --depth;
    else if (depth == 0 && is_word(t[end], "where")) break;
  }
  if (set >= t.size()) return;
  for (auto [a, b] : split_commas(t, set + 1, end)) {
    for (size_t k = a; k < b; ++k) {
      if (t[k].text == "(") break;
      if (t[k].kind == token_kind::punct && t[k].text == "=") {
        t[k].kind = token_kind::raw;  // printed as it is
        break;
      }
    }
  }
}

// Expressions: literals, operators and functions of the dialect, as the
// SQLite tokens they become.
bool rewrite_expression(const std::vector<token>& t, size_t from, size_t to, std::vector<token>& out,
                        std::string& error) {
  // The last token of each divisor not closed yet, innermost last.
  std::vector<size_t> divisors;
  for (size_t i = from; i < to; ++i) {
    if (!rewrite_token(t, i, to, out, error, divisors)) return false;
    while (!divisors.empty() && divisors.back() <= i) {
      out.push_back({token_kind::punct, ")"});
      divisors.pop_back();
    }
  }
  return true;
}

// The same, printed: a table's definition is written as text.
bool rewrite_expression(const std::vector<token>& t, size_t from, size_t to, std::string& out,
                        std::string& error) {
  std::vector<token> written;
  if (!rewrite_expression(t, from, to, written, error)) return false;
  out += print(written);
  return true;
}

// One token (or a few that go together) of an expression, i left at the last.
bool rewrite_token(const std::vector<token>& t, size_t& i, size_t to, std::vector<token>& out,
                   std::string& error, std::vector<size_t>& divisors) {
  const token& tok = t[i];
  switch (tok.kind) {
    case token_kind::date: {
      auto d = parse_access_date(tok.text.substr(1, tok.text.size() - 2));
      if (!d) {
        error = "Syntax error in date in query expression " + tok.text;
        return false;
      }
      append_value(out, tokens_of(date_literal(*d)));
      return true;
    }
    case token_kind::number: {
      const std::string n = number_literal(tok.text);
      if (n == tok.text) out.push_back(tok);
      else append_value(out, tokens_of(n));
      return true;
    }
    case token_kind::dquote: out.push_back({token_kind::string, single_quoted(string_body(tok))}); return true;
    case token_kind::guid: {
      std::string g = tok.text;
      for (auto& c : g) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out.push_back({token_kind::string, single_quoted(g)});
      return true;
    }
    case token_kind::word: {
      const std::string w = lower(tok.text);
      size_t n = next_sig(t, i + 1);
      // Access's True is -1.
      if (w == "true" || w == "false") {
        append_value(out, w == "true" ? tokens_of("-1") : tokens_of("0"));
        return true;
      }
      if (n < to && t[n].text == "(") {
        if (const access_function* f = dialect_function(w)) {
          out.push_back({token_kind::word, f->sqlite});
          return true;
        }
      }
      out.push_back(tok);
      return true;
    }
    case token_kind::punct: {
      size_t n = next_sig(t, i + 1);
      if ((tok.text == "<>" || tok.text == "!=" || tok.text == "=") && n < to && is_word(t[n], "null")) {
        if (!out.empty() && out.back().kind != token_kind::space) out.push_back({token_kind::space, " "});
        append_value(out, tokens_of(tok.text == "=" ? "IS NULL" : "IS NOT NULL"));
        i = n;
        return true;
      }
      // Access divides as real numbers where SQLite would divide whole
      // ones, and refuses to divide by zero where SQLite gives NULL.
      if (tok.text == "/") {
        append_value(out, tokens_of("/ hb_divisor("));
        const size_t operand = next_sig(t, i + 1);
        // Nested inside any divisor open: it closes first.
        divisors.push_back(operand < to ? operand_end(t, operand, to) : i);
        return true;
      }
      // Never run as another operator: SQLite has none of these.
      if (tok.text == "\\" || tok.text == "^") {
        error = "The operator " + tok.text + " is not supported";
        return false;
      }
      out.push_back(tok);
      return true;
    }
    // An assignment's "=", kept from the Null rule above.
    case token_kind::raw: out.push_back({token_kind::punct, tok.text}); return true;
    default: out.push_back(tok); return true;
  }
}

// The SQLite declared type for an Access column type. Declared types keep the
// Access type recoverable (values.cpp maps them back).
std::string sqlite_type(const std::string& access_type, const std::string& size) {
  static const std::map<std::string, std::string> types = {
      {"byte", "TINYINT"},       {"tinyint", "TINYINT"},    {"smallint", "SMALLINT"},
      {"short", "SMALLINT"},     {"integer2", "SMALLINT"},  {"integer", "INTEGER"},
      {"int", "INTEGER"},        {"long", "INTEGER"},       {"integer4", "INTEGER"},
      {"memo", "TEXT"},          {"longtext", "TEXT"},      {"longchar", "TEXT"},
      {"note", "TEXT"},          {"longbinary", "BLOB"},    {"image", "BLOB"},
      {"oleobject", "BLOB"},     {"general", "BLOB"},       {"binary", "BLOB"},
      {"varbinary", "BLOB"},     {"timestamp", "DATETIME"}, {"datetime", "DATETIME"},
      {"date", "DATETIME"},      {"time", "DATETIME"},      {"guid", "GUID"},
      {"uniqueidentifier", "GUID"}, {"double", "DOUBLE"},   {"float", "DOUBLE"},
      {"float8", "DOUBLE"},      {"number", "DOUBLE"},      {"single", "REAL"},
      {"real", "REAL"},          {"float4", "REAL"},        {"ieeesingle", "REAL"},
      {"currency", kCurrencyType}, {"money", kCurrencyType},     {"yesno", "BIT"},
      {"bit", "BIT"},            {"logical", "BIT"},        {"logical1", "BIT"}};
  const std::string a = lower(access_type);
  if (a == "text" || a == "char" || a == "varchar" || a == "string" || a == "alphanumeric")
    return "VARCHAR(" + (size.empty() ? std::string("255") : size) + ")";
  // A binary column with a size keeps at most that many bytes; BLOB(n)
  // gives it the BLOB affinity, so its bytes are never read as a number.
  if ((a == "binary" || a == "varbinary") && !size.empty()) return "BLOB(" + size + ")";
  auto f = types.find(a);
  return f == types.end() ? access_type : f->second;
}

// Access refuses a text longer than its column and a number beyond its
// type's range, where SQLite would keep either: a check does it, named with
// the state the driver reports (see diagnostics.cpp) and the column.
std::string column_check(const token& column, const std::string& type) {
  std::string bound;
  if (type.rfind("VARCHAR(", 0) == 0 || type.rfind("BLOB(", 0) == 0) {
    const size_t open = type.find('(');
    const std::string n = type.substr(open + 1, type.size() - open - 2);
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return {};
    bound = "22001 length(" + column.text + ") <= " + n;
  } else if (type == "TINYINT") {
    bound = "22003 " + column.text + " BETWEEN 0 AND 255";
  } else if (type == "SMALLINT") {
    bound = "22003 " + column.text + " BETWEEN -32768 AND 32767";
  } else if (type == "INTEGER") {
    bound = "22003 " + column.text + " BETWEEN -2147483648 AND 2147483647";
  } else if (type == kCurrencyType) {
    bound = "22003 " + column.text + " BETWEEN -" + kCurrencyLimit + " AND " + kCurrencyLimit;
  } else {
    return {};
  }
  std::string name;
  for (char c : bound.substr(0, 6) + unquote(column)) name += c == '"' ? std::string("\"\"") : std::string(1, c);
  return " CONSTRAINT \"" + name + "\" CHECK (" + bound.substr(6) + ")";
}

// A counter numbers from 1 by 1: SQLite's AUTOINCREMENT does nothing else,
// so another seed or step is refused rather than dropped.
bool counts_from_one_by_one(const std::string& size) {
  std::string plain;
  for (char c : size)
    if (!std::isspace(static_cast<unsigned char>(c))) plain += c;
  return plain.empty() || plain == "1,1";
}

bool is_counter_type(const token& t) {
  return is_word(t, "autoincrement") || is_word(t, "counter");
}

// Removes "[constraint name] primary key" from a column's constraints.
void drop_primary_key(std::vector<token>& t) {
  for (size_t i = next_sig(t, 0); i < t.size(); i = next_sig(t, i + 1)) {
    size_t start = i;
    if (is_word(t[i], "constraint")) i = next_sig(t, next_sig(t, i + 1) + 1);
    if (i >= t.size() || !is_word(t[i], "primary")) {
      i = start;
      continue;
    }
    size_t key = next_sig(t, i + 1);
    if (key >= t.size() || !is_word(t[key], "key")) {
      i = start;
      continue;
    }
    size_t end = key + 1;
    if (end < t.size() && t[end].kind == token_kind::space) ++end;
    t.erase(t.begin() + static_cast<long>(start), t.begin() + static_cast<long>(end));
    return;
  }
}

// One column definition: name, type (with an optional size), then the rest.
bool column_definition(const std::vector<token>& t, size_t from, size_t to, bool allow_counter,
                       std::string& out, std::string& error) {
  size_t name = next_sig(t, from);
  size_t type = next_sig(t, name + 1);
  if (name >= to || type >= to) { error = "Syntax error in field definition"; return false; }
  size_t rest = type + 1;
  std::string size;
  size_t p = next_sig(t, rest);
  if (p < to && t[p].text == "(") {
    size_t close = p;
    while (close < to && t[close].text != ")") ++close;
    if (close >= to) { error = "Syntax error in field definition"; return false; }
    size = trim(join(t, p + 1, close));
    rest = close + 1;
  }
  out += t[name].text + " ";
  if (is_counter_type(t[type])) {
    if (!allow_counter) { error = "Cannot add an AUTOINCREMENT field to a table"; return false; }
    if (!counts_from_one_by_one(size)) {
      error = "A counter's seed and step other than (1, 1) are not supported";
      return false;
    }
    out += "INTEGER PRIMARY KEY AUTOINCREMENT";
    // The counter is the key already: a "primary key" of its own says it again.
    std::vector<token> tail(t.begin() + static_cast<long>(rest), t.begin() + static_cast<long>(to));
    drop_primary_key(tail);
    return rewrite_expression(tail, 0, tail.size(), out, error);
  } else if (t[type].kind == token_kind::word) {
    const std::string declared = sqlite_type(t[type].text, size);
    out += declared;
    // Texts compare, sort and key ignoring case; NOCASE is SQLite's own
    // name, so other tools still read the file (the driver gives every
    // connection a NOCASE that folds every letter, text_functions.cpp).
    if (declared == "TEXT" || declared.rfind("VARCHAR(", 0) == 0) out += " COLLATE NOCASE";
  } else {
    error = "Syntax error in field definition";
    return false;
  }
  if (!rewrite_expression(t, rest, to, out, error)) return false;
  const std::string check = column_check(t[name], sqlite_type(t[type].text, size));
  if (!check.empty()) {
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    out += check;
  }
  return true;
}

// CREATE TABLE name ( items ): types mapped; the counter column becomes the
// rowid alias, so a table-level primary key on it is dropped.
bool rewrite_create_table(const std::vector<token>& t, size_t name, std::string& out,
                          std::string& error) {
  size_t open = next_sig(t, name + 1);
  size_t close = t.size();
  while (close > 0 && !significant(t[close - 1])) --close;
  if (open >= t.size() || t[open].text != "(" || close == 0 || t[close - 1].text != ")" ||
      close - 1 <= open) {
    error = "Syntax error in CREATE TABLE statement";
    return false;
  }
  const size_t body_end = close - 1;
  auto items = split_commas(t, open + 1, body_end);
  std::vector<std::string> counters;
  for (auto [a, b] : items) {
    size_t first = next_sig(t, a);
    size_t type = next_sig(t, next_sig(t, a) + 1);
    if (first < b && type < b && !is_word(t[first], "primary") && !is_word(t[first], "constraint") &&
        is_counter_type(t[type]))
      counters.push_back(lower(unquote(t[first])));
  }
  std::vector<std::string> defs;
  for (auto [a, b] : items) {
    size_t first = next_sig(t, a);
    if (first >= b) { error = "Syntax error in CREATE TABLE statement"; return false; }
    size_t k = first;
    if (is_word(t[k], "constraint")) k = next_sig(t, next_sig(t, k + 1) + 1);
    if (k < b && is_word(t[k], "primary")) {
      // Table-level key: dropped when it names only a counter column.
      size_t p = next_sig(t, next_sig(t, k + 1) + 1);
      std::vector<std::string> cols;
      size_t q = p + 1;
      for (; q < b && t[q].text != ")"; ++q)
        if (significant(t[q]) && t[q].text != ",") cols.push_back(lower(unquote(t[q])));
      if (cols.size() == 1 && !counters.empty() &&
          std::find(counters.begin(), counters.end(), cols[0]) != counters.end())
        continue;
      std::string def;
      if (!rewrite_expression(t, a, b, def, error)) return false;
      defs.push_back(trim(def));
      continue;
    }
    std::string def;
    if (!column_definition(t, a, b, true, def, error)) return false;
    defs.push_back(trim(def));
  }
  out = "CREATE TABLE " + t[name].text + " (";
  for (size_t i = 0; i < defs.size(); ++i) out += (i ? ", " : "") + defs[i];
  out += ")";
  return true;
}

// ALTER TABLE name ADD a t, b t / DROP a, b: one SQLite statement per column.
bool rewrite_alter_table(const std::vector<token>& t, size_t name, std::vector<std::string>& out,
                         std::string& error) {
  size_t verb = next_sig(t, name + 1);
  if (verb >= t.size()) { error = "Syntax error in ALTER TABLE statement"; return false; }
  const bool add = is_word(t[verb], "add");
  if (!add && !is_word(t[verb], "drop")) return false;  // left to the general path
  size_t start = next_sig(t, verb + 1);
  if (start < t.size() && is_word(t[start], "column")) start = start + 1;
  const std::string head = "ALTER TABLE " + t[name].text + (add ? " ADD COLUMN " : " DROP COLUMN ");
  for (auto [a, b] : split_commas(t, start, t.size())) {
    std::string def;
    if (add) {
      if (!column_definition(t, a, b, false, def, error)) return false;
    } else {
      size_t col = next_sig(t, a);
      if (col >= b || next_sig(t, col + 1) < b) {
        error = "Syntax error in ALTER TABLE statement";
        return false;
      }
      def = t[col].text;
    }
    out.push_back(head + trim(def));
  }
  return true;
}

}  // namespace

bool rewrite_access_sql(const std::string& access, sqlite_statement& out, std::string& error) {
  out = {};
  std::vector<token> t;
  if (!tokenize(access, t, error)) return false;
  number_markers(t);
  // One statement per call: a trailing semicolon is tolerated, a second statement is not.
  size_t end = t.size();
  while (end > 0 && !significant(t[end - 1])) --end;
  if (end > 0 && t[end - 1].text == ";") t.resize(end - 1);
  for (const token& tok : t)
    if (tok.text == ";") { error = "Characters found after end of SQL statement"; return false; }

  size_t k0 = next_sig(t, 0);
  if (k0 >= t.size()) { error = "Invalid SQL statement"; return false; }
  size_t k1 = next_sig(t, k0 + 1);
  size_t k2 = k1 < t.size() ? next_sig(t, k1 + 1) : t.size();
  auto word_at = [&](size_t i, const char* w) { return i < t.size() && is_word(t[i], w); };

  if (word_at(k0, "create") && word_at(k1, "table") && k2 < t.size()) {
    std::string s;
    if (!rewrite_create_table(t, k2, s, error)) return false;
    out.texts.push_back(s);
    return true;
  }
  if (word_at(k0, "alter") && word_at(k1, "table") && k2 < t.size()) {
    if (rewrite_alter_table(t, k2, out.texts, error)) return true;
    if (!error.empty()) return false;
  }
  if (word_at(k0, "drop") && word_at(k1, "index") && k2 < t.size()) {
    size_t on = next_sig(t, k2 + 1);
    if (on < t.size() && is_word(t[on], "on")) {
      out.texts.push_back("DROP INDEX " + t[k2].text);
      return true;
    }
  }
  if (word_at(k0, "delete") && k1 < t.size() && t[k1].text == "*" && word_at(k2, "from")) {
    t.erase(t.begin() + static_cast<long>(k0) + 1, t.begin() + static_cast<long>(k2));
    t.insert(t.begin() + static_cast<long>(k0) + 1, token{token_kind::space, " "});
  }
  const bool reads_rows = word_at(k0, "select") || word_at(k0, "insert") || word_at(k0, "update") ||
                          word_at(k0, "delete") || word_at(k0, "with") || (k0 < t.size() && t[k0].text == "(");
  if (reads_rows && !known_calls(t, error)) return false;
  // Labels as written first; then the truth values, before TOP, whose
  // rewrite repeats parts of the statement and adds conditions of its own.
  label_operator_items(t);
  rewrite_truth_values(t);
  if (!rewrite_top(t, error)) return false;
  rewrite_modulo(t);
  rewrite_addition(t);
  rewrite_concatenation(t);
  mark_assignments(t);
  return rewrite_expression(t, 0, t.size(), out.tokens, error);
}

bool rewrite_access_sql(const std::string& access, std::vector<std::string>& out, std::string& error) {
  sqlite_statement s;
  if (!rewrite_access_sql(access, s, error)) return false;
  out = s.texts;
  if (out.empty()) out.push_back(print(s.tokens));
  return true;
}

}  // namespace hb::odbc
