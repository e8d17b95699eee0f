// COLLATE NOCASE added where a statement would compare texts by their bytes.
// SQLite takes a comparison's collation from an explicit COLLATE anywhere in
// its left operand, then its right, then from a column operand, left first;
// a sort key's, a group's and min's or max's from their expression the same
// way. So one COLLATE after the left operand of a comparison, or at the end
// of a key, decides it.
#include "text_compare.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <optional>

#include "access_operators.h"
#include "access_tokens.h"
#include "expression_parser.h"

namespace hb::odbc {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The words added after an operand or a key.
const std::vector<token>& nocase() {
  static const std::vector<token> words = tokens_of(" COLLATE NOCASE");
  return words;
}

void append(std::vector<token>& to, const std::vector<token>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// What an operand holds, as far as a comparison's collation goes.
enum class kind {
  invalid,        // no operand ends or starts there
  not_text,       // a number literal, or a column or function that holds no text
  null,           // NULL
  text,           // a text literal or a text function's result
  param,          // a parameter marker
  binary_column,  // a text column compared by its bytes
  nocase_column,  // a text column compared ignoring case
  unknown         // an expression, subquery or name this rewrite does not type
};

struct operand {
  size_t first = 0, last = 0;  // significant tokens
  kind what = kind::invalid;
  bool call = false;  // a function's result
};

bool any_word(const token& t, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return is_word(t, w); });
}

bool keyword(const token& t) {
  static const word_list words{
      "and",     "or",     "not",    "null",  "is",     "in",        "between", "like",
      "glob",    "escape", "select", "from",  "where",  "group",     "by",      "having",
      "order",   "limit",  "offset", "union", "all",    "intersect", "except",  "distinct",
      "as",      "on",     "join",   "inner", "left",   "right",     "outer",   "cross",
      "natural", "using",  "case",   "when",  "then",   "else",      "end",     "exists",
      "collate", "asc",    "desc",   "nulls", "set",    "values",    "into",    "insert",
      "update",  "delete", "create", "index", "unique", "table",     "with",    "cast",
      "true",    "false"};
  return words.has(t);
}

bool name_token(const token& t) {
  return (t.kind == token_kind::word && !keyword(t)) || t.kind == token_kind::dquote ||
         t.kind == token_kind::bracket || t.kind == token_kind::backtick;
}

// What a function gives (f in lower case): numbers and dates are no texts.
kind function_kind(const std::string& f) {
  static const word_list numbers{"count",       "length",   "sum",       "avg",       "total",     "abs",
                                 "round",       "hb_round", "hb_mod",    "hb_clng",   "hb_int",    "hb_now",
                                 "hb_date",     "hb_datevalue", "hb_cdate", "hb_currency", "hb_curadd",
                                 "hb_cursub",   "hb_curmul", "hb_cursum", "hb_curavg", "hb_amount", "hb_scaled",
                                 "hb_whole",    "hb_yesno", "instr",     "unicode",   "random",    "rank"};
  static const word_list texts{"hb_cstr", "hb_cat", "hb_ucase", "hb_lcase", "upper",     "lower",  "trim",
                               "ltrim",   "rtrim",  "substr",   "substring", "replace", "printf", "format",
                               "hb_format"};
  if (numbers.has(f)) return kind::not_text;
  if (texts.has(f)) return kind::text;
  return kind::unknown;
}

class folder {
 public:
  folder(std::vector<token>& all, const column_text_lookup& lookup) : all_(all), lookup_(lookup) {
    for (size_t i = 0; i < all_.size(); ++i)
      if (significant(all_[i])) {
        t_.push_back(all_[i]);
        at_.push_back(i);
      }
    after_.resize(t_.size());
    label_.resize(t_.size());
    group_.resize(t_.size());
    dropped_.assign(t_.size(), false);
    match_parentheses();
  }
  void run();

 private:
  void match_parentheses();
  void read_scopes();
  void read_tables();
  column_text lookup(const std::string& table, const std::string& column);
  kind column_kind(size_t qualifier, size_t name);
  kind column_in_scope(size_t scope, const std::string& qualifier, const std::string& column);
  operand single(size_t i);
  operand left_operand(size_t e);
  operand right_operand(size_t b);
  kind call_kind(size_t name);
  bool texty(size_t a, size_t b);
  bool needs_fold(size_t a, size_t b);
  size_t clause_end(size_t from);
  std::vector<std::pair<size_t, size_t>> items(size_t a, size_t b);
  size_t without_order_words(size_t a, size_t b);
  bool has_collate(size_t a, size_t b);
  std::vector<bool> assignments();
  void comparison(size_t op);
  void left_of(size_t keyword_at);
  void aggregate(size_t name);
  void sort_keys(size_t by);
  void index_columns();
  void distinct(size_t at);
  void labels();
  std::vector<std::pair<size_t, size_t>> select_items(size_t select);
  std::optional<std::pair<size_t, size_t>> named_item(const token& name);
  std::string text(size_t a, size_t b) const;
  void apply();

  std::vector<token>& all_;
  const column_text_lookup& lookup_;
  std::vector<token> t_;       // the significant tokens
  std::vector<size_t> at_;     // where each stands among all tokens
  std::vector<size_t> match_;  // the parenthesis matching each, kNone for others
  // Tokens added after a token: a COLLATE, a select item's name, a GROUP BY.
  std::vector<std::vector<token>> after_, label_, group_;
  std::vector<bool> dropped_;
  std::vector<from_table> tables_;
  // The select each token belongs to, by the parenthesis that opens it
  // (kNone for the statement's own level), and the select of each table.
  std::vector<size_t> scope_, table_scope_;
  bool creates_index_ = false;
  std::map<std::pair<std::string, std::string>, column_text> known_;
};

void folder::match_parentheses() {
  match_.assign(t_.size(), kNone);
  std::vector<size_t> open;
  for (size_t i = 0; i < t_.size(); ++i) {
    if (t_[i].text == "(") {
      open.push_back(i);
    } else if (t_[i].text == ")" && !open.empty()) {
      match_[i] = open.back();
      match_[open.back()] = i;
      open.pop_back();
    }
  }
}

// A parenthesized select is a scope of its own: its names are looked up
// among its own tables first, then among those of the selects around it.
void folder::read_scopes() {
  scope_.assign(t_.size(), kNone);
  std::vector<size_t> open;
  for (size_t i = 0; i < t_.size(); ++i) {
    if (t_[i].text == ")" && !open.empty() && match_[i] == open.back()) open.pop_back();
    scope_[i] = open.empty() ? kNone : open.back();
    if (t_[i].text == "(" && match_[i] != kNone && i + 1 < t_.size() && any_word(t_[i + 1], {"select", "with"}))
      open.push_back(i);
  }
}

// Every table the statement names, in any of its selects.
void folder::read_tables() {
  for (size_t i = 0; i + 1 < t_.size(); ++i) {
    if (is_word(t_[i], "from")) {
      read_from(t_, i + 1, t_.size(), tables_);
      table_scope_.resize(tables_.size(), scope_[i]);
      continue;
    }
    // update t, insert into t, create index ... on t
    const bool names_table = (i == 0 && is_word(t_[i], "update")) || is_word(t_[i], "into") ||
                             (creates_index_ && is_word(t_[i], "on"));
    if (names_table && name_token(t_[i + 1]))
      tables_.push_back({unquote(t_[i + 1]), unquote(t_[i + 1])});
    table_scope_.resize(tables_.size(), scope_[i]);
  }
}

column_text folder::lookup(const std::string& table, const std::string& column) {
  const auto key = std::make_pair(lower(table), lower(column));
  auto found = known_.find(key);
  if (found == known_.end()) found = known_.emplace(key, lookup_(table, column)).first;
  return found->second;
}

// A name read in the scope where it stands, then in the scopes around it.
kind folder::column_kind(size_t qualifier, size_t name) {
  const std::string column = unquote(t_[name]);
  const std::string q = qualifier == kNone ? std::string() : unquote(t_[qualifier]);
  for (size_t scope = scope_[name];; scope = scope_[scope]) {
    const kind k = column_in_scope(scope, q, column);
    if (k != kind::invalid) return k;
    if (scope == kNone) return kind::unknown;
  }
}

// The column among the tables of one select; invalid when none has it.
kind folder::column_in_scope(size_t scope, const std::string& q, const std::string& column) {
  for (size_t k = 0; k < tables_.size(); ++k) {
    const from_table& table = tables_[k];
    if (table_scope_[k] != scope) continue;
    if (!q.empty() && strcasecmp(q.c_str(), table.alias.c_str()) != 0 &&
        strcasecmp(q.c_str(), table.name.c_str()) != 0)
      continue;
    switch (lookup(table.name, column)) {
      case column_text::none: continue;
      case column_text::other: return kind::not_text;
      case column_text::binary: return kind::binary_column;
      case column_text::nocase: return kind::nocase_column;
    }
  }
  return kind::invalid;
}

// A one-token operand at i.
operand folder::single(size_t i) {
  operand o{i, i, kind::invalid};
  const token& x = t_[i];
  if (x.kind == token_kind::number)
    o.what = kind::not_text;
  else if (x.kind == token_kind::string || x.kind == token_kind::guid)
    o.what = kind::text;
  else if (is_marker(x))
    o.what = kind::param;
  else if (is_word(x, "null"))
    o.what = kind::null;
  else if (name_token(x))
    o.what = column_kind(kNone, i);
  return o;
}

kind folder::call_kind(size_t name) {
  const std::string f = lower(t_[name].text);
  if ((f == "min" || f == "max") && match_[name + 1] != kNone) {
    const size_t a = name + 2, b = match_[name + 1];
    const operand arg = a < b ? right_operand(a) : operand{};
    return arg.last + 1 == b ? arg.what : kind::unknown;
  }
  return function_kind(f);
}

// The operand whose last token is t[e].
operand folder::left_operand(size_t e) {
  if (t_[e].text == ")") {
    const size_t open = match_[e];
    if (open == kNone) return {};
    if (open > 0 && t_[open - 1].kind == token_kind::word && !keyword(t_[open - 1]))
      return {open - 1, e, call_kind(open - 1), true};
    return {open, e, kind::unknown};
  }
  if (e >= 2 && t_[e - 1].text == "." && name_token(t_[e - 2]) && name_token(t_[e]))
    return {e - 2, e, column_kind(e - 2, e)};
  return single(e);
}

// The operand whose first token is t[b] (after a sign).
operand folder::right_operand(size_t b) {
  size_t i = b;
  while (i < t_.size() && (t_[i].text == "-" || t_[i].text == "+")) ++i;
  if (i >= t_.size()) return {};
  if (t_[i].text == "(") {
    if (match_[i] == kNone) return {};
    return {b, match_[i], kind::unknown};
  }
  if (t_[i].kind == token_kind::word && !keyword(t_[i]) && i + 1 < t_.size() &&
      t_[i + 1].text == "(") {
    if (match_[i + 1] == kNone) return {};
    return {b, match_[i + 1], call_kind(i), true};
  }
  if (name_token(t_[i]) && i + 2 < t_.size() && t_[i + 1].text == "." && name_token(t_[i + 2]))
    return {b, i + 2, column_kind(i, i + 2)};
  operand o = single(i);
  o.first = b;
  return o;
}

// Whether t[a, b) holds a text: a literal, a text function, a text column.
bool folder::texty(size_t a, size_t b) {
  for (size_t k = a; k < b; ++k) {
    const token& x = t_[k];
    if (x.kind == token_kind::string) return true;
    if (x.kind == token_kind::word && k + 1 < b && t_[k + 1].text == "(") {
      if (function_kind(lower(x.text)) == kind::text) return true;
      continue;
    }
    if (!name_token(x) || (k > a && t_[k - 1].text == ".")) continue;
    const bool qualified = k + 2 < b && t_[k + 1].text == "." && name_token(t_[k + 2]);
    const kind c = qualified ? column_kind(k, k + 2) : column_kind(kNone, k);
    if (c == kind::binary_column || c == kind::nocase_column) return true;
  }
  return false;
}

// Whether the key or aggregate argument t[a, b) sorts texts by their bytes.
bool folder::needs_fold(size_t a, size_t b) {
  if (a >= b) return false;
  const operand o = right_operand(a);
  if (o.what != kind::invalid && o.last + 1 == b) {
    switch (o.what) {
      case kind::binary_column: return true;
      case kind::text: return o.call;  // a literal alone sorts nothing
      case kind::unknown: return (o.call || t_[a].text == "(") && texty(a, b);
      default: return false;
    }
  }
  return texty(a, b);
}

// Where a clause that starts at t[from] ends: the next clause of its select,
// the parenthesis that closes it, or the end.
size_t folder::clause_end(size_t from) {
  for (size_t k = from; k < t_.size(); ++k) {
    if (t_[k].text == "(" && match_[k] != kNone) {
      k = match_[k];
      continue;
    }
    if (t_[k].text == ")" ||
        any_word(t_[k], {"having", "order", "group", "limit", "offset", "union", "intersect",
                         "except", "window", "where", "from"}))
      return k;
  }
  return t_.size();
}

// The items of a list t[a, b), split at its own commas.
std::vector<std::pair<size_t, size_t>> folder::items(size_t a, size_t b) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = a;
  for (size_t k = a; k < b; ++k) {
    if (t_[k].text == "(" && match_[k] != kNone && match_[k] < b)
      k = match_[k];
    else if (t_[k].text == ",")
      out.push_back({start, k}), start = k + 1;
  }
  if (start < b) out.push_back({start, b});
  return out;
}

// A key without its ASC, DESC and NULLS FIRST or LAST.
size_t folder::without_order_words(size_t a, size_t b) {
  if (b - a > 2 && is_word(t_[b - 2], "nulls")) b -= 2;
  if (b - a > 1 && any_word(t_[b - 1], {"asc", "desc"})) --b;
  return b;
}

bool folder::has_collate(size_t a, size_t b) {
  for (size_t k = a; k < b; ++k)
    if (is_word(t_[k], "collate")) return true;
  return false;
}

// The "=" of an update's assignments, which compare nothing.
std::vector<bool> folder::assignments() {
  std::vector<bool> out(t_.size(), false);
  if (t_.empty() || !is_word(t_[0], "update")) return out;
  size_t set = 0;
  while (set < t_.size() && !is_word(t_[set], "set")) ++set;
  if (set >= t_.size()) return out;
  size_t end = set + 1;
  while (end < t_.size() && !is_word(t_[end], "where"))
    end = t_[end].text == "(" && match_[end] != kNone ? match_[end] + 1 : end + 1;
  for (auto [a, b] : items(set + 1, end)) {
    size_t k = a;
    if (k + 2 < b && t_[k + 1].text == ".") k += 2;
    if (k + 1 < b && t_[k + 1].text == "=") out[k + 1] = true;
  }
  return out;
}

// The statement's own text of t[a, b), as written.
std::string folder::text(size_t a, size_t b) const {
  std::string s;
  for (size_t k = a; k < b; ++k) {
    if (k > a)
      for (size_t i = at_[k - 1] + 1; i < at_[k]; ++i) s += all_[i].text;  // the space between
    if (!dropped_[k]) s += t_[k].text;
  }
  return s;
}

// A comparison: one COLLATE NOCASE after its left operand, unless a number
// or date takes part (it keeps its index), or a NOCASE column decides.
void folder::comparison(size_t op) {
  if (op == 0 || op + 1 >= t_.size()) return;
  const operand l = left_operand(op - 1), r = right_operand(op + 1);
  if (l.what == kind::invalid || r.what == kind::invalid) return;
  // A collation written out decides already.
  if ((op >= 2 && is_word(t_[op - 2], "collate")) || has_collate(l.first, l.last + 1) ||
      (r.last + 1 < t_.size() && is_word(t_[r.last + 1], "collate")))
    return;
  auto fixed = [](kind k) { return k == kind::not_text || k == kind::null; };
  if (fixed(l.what) || fixed(r.what) || l.what == kind::nocase_column) return;
  if (l.what != kind::binary_column && r.what == kind::nocase_column) return;
  append(after_[l.last], nocase());
}

// x IN (...), x BETWEEN a AND b: the left operand's collation decides.
void folder::left_of(size_t keyword_at) {
  if (keyword_at == 0) return;
  size_t e = keyword_at - 1;
  if (is_word(t_[e], "not")) {
    if (e == 0) return;
    --e;
  }
  const operand l = left_operand(e);
  if (l.what == kind::invalid || has_collate(l.first, l.last + 1) ||
      (e >= 1 && is_word(t_[e - 1], "collate")))
    return;
  if (l.what == kind::not_text || l.what == kind::null || l.what == kind::nocase_column) return;
  append(after_[l.last], nocase());
}

// min(x) and max(x) of texts.
void folder::aggregate(size_t name) {
  if (name + 1 >= t_.size() || t_[name + 1].text != "(" || match_[name + 1] == kNone) return;
  size_t a = name + 2;
  const size_t b = match_[name + 1];
  if (a < b && is_word(t_[a], "distinct")) ++a;
  if (a >= b || items(a, b).size() != 1 || has_collate(a, b)) return;
  if (needs_fold(a, b)) append(after_[b - 1], nocase());
}

std::vector<std::pair<size_t, size_t>> folder::select_items(size_t select) {
  size_t a = select + 1;
  if (a < t_.size() && any_word(t_[a], {"distinct", "all"})) ++a;
  return items(a, clause_end(a));
}

// The expression of the first item, of any select of the statement, that
// has this name of its own: a key may name an item of its own select or of
// a select it reads from (TOP's ties rank a distinct select's items so).
std::optional<std::pair<size_t, size_t>> folder::named_item(const token& name) {
  for (size_t select = 0; select < t_.size(); ++select) {
    if (!is_word(t_[select], "select")) continue;
    for (auto [a, b] : select_items(select))
      if (has_own_name(t_, a, b) &&
          strcasecmp(unquote(t_[b - 1]).c_str(), unquote(name).c_str()) == 0)
        return std::make_pair(a, is_word(t_[b - 2], "as") ? b - 2 : b - 1);
  }
  return std::nullopt;
}

// The keys of an ORDER BY or GROUP BY; a key that names a select item by
// its own name sorts as that item does.
void folder::sort_keys(size_t by) {
  for (auto [a, b] : items(by + 1, clause_end(by + 1))) {
    b = without_order_words(a, b);
    if (a >= b || has_collate(a, b)) continue;
    bool fold = needs_fold(a, b);
    if (!fold && b == a + 1 && name_token(t_[a]) && column_kind(kNone, a) == kind::unknown)
      if (const auto item = named_item(t_[a])) fold = needs_fold(item->first, item->second);
    if (fold) append(after_[b - 1], nocase());
  }
}

// create index i on t (a, b): a text column of a table made before is
// indexed ignoring case, as its comparisons now are.
void folder::index_columns() {
  size_t on = 0;
  while (on < t_.size() && !is_word(t_[on], "on")) ++on;
  if (on + 2 >= t_.size() || t_[on + 2].text != "(" || match_[on + 2] == kNone) return;
  for (auto [a, b] : items(on + 3, match_[on + 2])) {
    b = without_order_words(a, b);
    if (b == a + 1 && column_kind(kNone, a) == kind::binary_column) append(after_[a], nocase());
  }
}

// SELECT DISTINCT of texts: its rows grouped by every item's position
// instead, the texts ignoring case, which keeps each item's own column and name. A
// select with groups or aggregates of its own, or one of a compound, keeps
// its DISTINCT.
void folder::distinct(size_t at) {
  if (at == 0 || !is_word(t_[at - 1], "select")) return;
  const size_t select = at - 1;
  if (select > 0 && any_word(t_[select - 1], {"union", "all", "intersect", "except"})) return;
  const size_t end = select > 0 && t_[select - 1].text == "(" && match_[select - 1] != kNone
                         ? match_[select - 1]
                         : t_.size();
  size_t tail = end;
  for (size_t k = at + 1; k < end; ++k) {
    if (t_[k].text == "(" && match_[k] != kNone) {
      k = match_[k];
    } else if (any_word(t_[k], {"union", "intersect", "except", "group", "having"})) {
      return;
    } else if (tail == end && any_word(t_[k], {"order", "limit", "window"})) {
      tail = k;
    }
  }
  std::string keys;
  bool fold_any = false;
  size_t position = 0;
  for (auto [a, b] : select_items(select)) {
    ++position;
    for (size_t k = a; k < b; ++k)
      if (t_[k].text == "*" ||
          (any_word(t_[k], {"count", "sum", "avg", "min", "max", "total", "group_concat"}) &&
           k + 1 < b && t_[k + 1].text == "("))
        return;
    const size_t e = has_own_name(t_, a, b) ? (is_word(t_[b - 2], "as") ? b - 2 : b - 1) : b;
    const bool fold = needs_fold(a, e) && !has_collate(a, e);
    fold_any = fold_any || fold;
    // By position: a literal or a marker copied as a key would be read as a
    // position itself, or as another marker.
    keys += (keys.empty() ? "" : ", ") + std::to_string(position) + (fold ? " COLLATE NOCASE" : "");
  }
  if (!fold_any || keys.empty()) return;
  dropped_[at] = true;
  append(group_[tail - 1], tokens_of(" GROUP BY " + keys));
}

// An item of the first select changed by a COLLATE keeps its name as it
// was written.
void folder::labels() {
  if (t_.empty() || !is_word(t_[0], "select")) return;
  for (auto [a, b] : select_items(0)) {
    bool changed = false;
    for (size_t k = a; k < b; ++k) changed = changed || !after_[k].empty();
    if (!changed || has_own_name(t_, a, b)) continue;
    const std::string label = trim(text(a, b));
    if (label.empty() || label.find(']') != std::string::npos) continue;
    label_[b - 1] = tokens_of(" AS ");
    label_[b - 1].push_back({token_kind::bracket, "[" + label + "]"});
  }
}

void folder::run() {
  if (t_.empty()) return;
  creates_index_ =
      is_word(t_[0], "create") && t_.size() > 2 &&
      (is_word(t_[1], "index") || (is_word(t_[1], "unique") && is_word(t_[2], "index")));
  if (!any_word(t_[0], {"select", "with", "insert", "update", "delete"}) && !creates_index_) return;
  read_scopes();
  read_tables();
  const std::vector<bool> assigned = assignments();
  static const char* const comparisons[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
  for (size_t i = 0; i < t_.size(); ++i) {
    const token& x = t_[i];
    if (x.kind == token_kind::punct && !assigned[i] &&
        std::any_of(std::begin(comparisons), std::end(comparisons),
                    [&](const char* c) { return x.text == c; }))
      comparison(i);
    else if (any_word(x, {"in", "between"}))
      left_of(i);
    else if (any_word(x, {"min", "max"}))
      aggregate(i);
    else if (is_word(x, "by") && i > 0 && any_word(t_[i - 1], {"order", "group"}))
      sort_keys(i);
  }
  if (creates_index_) index_columns();
  labels();
  for (size_t i = 0; i < t_.size(); ++i)
    if (is_word(t_[i], "distinct")) distinct(i);
  apply();
}

// The statement's tokens rebuilt once with what the rules added and without
// what they dropped; left as they are when no rule changed anything.
void folder::apply() {
  size_t added = 0;
  bool changed = false;
  for (size_t k = 0; k < t_.size(); ++k) {
    added += after_[k].size() + label_[k].size() + group_[k].size();
    changed = changed || dropped_[k];
  }
  if (added == 0 && !changed) return;
  std::vector<token> out;
  out.reserve(all_.size() + added);
  for (size_t i = 0, k = 0; i < all_.size(); ++i) {
    if (k < at_.size() && at_[k] == i) {
      if (!dropped_[k]) out.push_back(std::move(all_[i]));
      append(out, after_[k]);
      append(out, label_[k]);
      append(out, group_[k]);
      ++k;
    } else {
      out.push_back(std::move(all_[i]));
    }
  }
  all_ = std::move(out);
}

}  // namespace

void fold_text_comparisons(std::vector<token>& t, const column_text_lookup& lookup) {
  folder(t, lookup).run();
}

}  // namespace hb::odbc
