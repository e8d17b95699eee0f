// The exact currency rewrite: a walk over a statement's clauses, each
// expression read by the typed parser, which reports what it rewrites; the
// edits are spliced into the statement's tokens once at the end.
#include "currency_rewrite.h"

#include <algorithm>
#include <map>

#include "expression_parser.h"

namespace hb::odbc {
namespace {

using tokens = std::vector<token>;

void append(tokens& to, const tokens& from) { to.insert(to.end(), from.begin(), from.end()); }

// name(inner) as tokens.
tokens call_of(const char* name, const tokens& inner) {
  tokens out = tokens_of(std::string(name) + "(");
  append(out, inner);
  append(out, tokens_of(")"));
  return out;
}

// Words SQLite keeps for its grammar, and NULL: none is a column read as a
// value. Asked of most tokens, so only the words of the first letter are
// compared.
bool reserved(const token& t) {
  if (t.kind != token_kind::word || t.text.size() < 2) return false;
  switch (t.text[0] | 0x20) {
    case 'a': return word_in(t, {"all", "and", "as"});
    case 'b': return is_word(t, "between");
    case 'c': return word_in(t, {"case", "cast", "collate"});
    case 'd': return word_in(t, {"delete", "distinct"});
    case 'e': return word_in(t, {"else", "escape", "except", "exists"});
    case 'f': return is_word(t, "from");
    case 'g': return is_word(t, "group");
    case 'h': return is_word(t, "having");
    case 'i': return word_in(t, {"in", "insert", "intersect", "into", "is", "isnull"});
    case 'j': return is_word(t, "join");
    case 'l': return is_word(t, "limit");
    case 'n': return word_in(t, {"not", "notnull", "null"});
    case 'o': return word_in(t, {"on", "or", "order"});
    case 's': return word_in(t, {"select", "set"});
    case 't': return is_word(t, "then");
    case 'u': return word_in(t, {"union", "update", "using"});
    case 'v': return is_word(t, "values");
    case 'w': return word_in(t, {"when", "where"});
    default: return false;
  }
}

// The one-character token c; asked of every token, so no text is made.
bool is_char(const token& t, char c) { return t.text.size() == 1 && t.text[0] == c; }

bool name_kind(const token& t) {
  return t.kind == token_kind::word || t.kind == token_kind::dquote || t.kind == token_kind::bracket ||
         t.kind == token_kind::backtick;
}

// A name token i of sig that the parser may read as a column: not a
// call's, a qualifier, a table, an alias, a type or a collation, nor a word
// following a value (a sort's direction, an alias).
bool may_be_column(const tokens& sig, size_t i) {
  const token& w = sig[i];
  if (!name_kind(w) || reserved(w)) return false;
  const token* next = i + 1 < sig.size() ? &sig[i + 1] : nullptr;
  if (next && is_char(*next, '(') && w.kind == token_kind::word) return false;
  if (i == 0) return true;
  const token& prev = sig[i - 1];
  if (is_char(prev, '.')) return true;
  if (next && is_char(*next, '.')) return false;
  if (is_word(prev, "from")) return i >= 2 && is_word(sig[i - 2], "distinct");  // is distinct from x
  if (word_in(prev, {"into", "update", "join", "as", "collate"})) return false;
  if (is_word(w, "by") && word_in(prev, {"order", "group", "partition"})) return false;
  if (prev.kind == token_kind::word)
    return reserved(prev) || word_in(prev, {"like", "glob", "regexp", "match", "by"});
  const bool value = name_kind(prev) || prev.kind == token_kind::number || prev.kind == token_kind::string ||
                     prev.kind == token_kind::date || prev.kind == token_kind::guid || is_char(prev, ')') ||
                     is_marker(prev);
  return !value;
}

// Past this many, the parse asks fewer: only the tables a name may belong to.
constexpr size_t kMostLookups = 16;

// Whether the statement may hold what the rewrite changes: a call that
// gives an amount or reads a date as a text, or a name that a table of the
// statement keeps as currency. Most statements have none (the log's grid
// prepares one for each view), and this costs a few lookups, not a parse.
bool may_rewrite(const tokens& sig, const column_type_lookup& lookup) {
  std::vector<from_table> tables;
  std::vector<std::string> names;
  for (size_t i = 0; i < sig.size(); ++i) {
    const token& w = sig[i];
    if (w.kind == token_kind::word && !w.text.empty() && (w.text[0] == 'h' || w.text[0] == 'H') &&
        i + 1 < sig.size() && is_char(sig[i + 1], '(') &&
        word_in(w, {"hb_cat", "hb_cstr", "hb_ucase", "hb_lcase", "hb_cursum", "hb_curavg", "hb_curadd",
                    "hb_cursub", "hb_curmul", "hb_amount"}))
      return true;
    // The tables of each FROM, and those an update or a delete without FROM names.
    if (is_word(w, "from")) read_from(sig, i + 1, sig.size(), tables);
    else if (i == 1 && word_in(sig[0], {"update", "delete"})) tables.push_back({unquote(w), unquote(w)});
    if (!may_be_column(sig, i)) continue;
    std::string name = unquote(w);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  std::vector<std::string> distinct;
  for (const from_table& table : tables)
    if (std::find(distinct.begin(), distinct.end(), table.name) == distinct.end())
      distinct.push_back(table.name);
  if (distinct.size() * names.size() > kMostLookups) return true;
  for (const std::string& table : distinct)
    for (const std::string& name : names)
      if (const auto type = lookup(table, name); type && is_currency(*type)) return true;
  return false;
}

class rewrite : public edit_sink {
 public:
  rewrite(tokens& all, const column_type_lookup& lookup, bool single_table)
      : all_(all), lookup_(lookup), single_table_(single_table) {
    t_.reserve(all_.size());
    at_.reserve(all_.size());
    for (size_t i = 0; i < all_.size(); ++i)
      if (significant(all_[i])) {
        t_.push_back(all_[i]);
        at_.push_back(i);
      }
  }
  // The statement's tokens with the edits in them, built once.
  void apply() {
    if (!edits_.empty()) all_ = render({0, t_.size()}, true);
  }
  bool may_rewrite() const { return hb::odbc::may_rewrite(t_, lookup_); }
  void statement();

  // edit_sink
  void scaled_column(span column) override { replace(column, call_of("hb_amount", render(column)), true); }
  void keep_stored(span column) override {
    const auto e = edits_.find(column.begin);
    if (e != edits_.end() && e->second.end == column.end && e->second.scaled) edits_.erase(e);
  }
  void rename(size_t at, const char* name) override { replace({at, at + 1}, tokens_of(name), false); }
  void wrap(span s, const char* name) override { replace(s, call_of(name, render(s)), false); }
  void binary(span a, span b, const char* name) override {
    tokens args = render(a);
    append(args, tokens_of(", "));
    append(args, render(b));
    replace({a.begin, b.end}, call_of(name, args), false);
  }
  xtype subquery(span select, const std::vector<from_table>& around) override {
    const columns c = this->select(select, around, false);
    return c.size() == 1 ? c[0].second : unknown();
  }
  bool single_table() const override { return single_table_; }

 private:
  struct edit {
    size_t end;
    tokens with;
    bool scaled;  // a column read as its amount
  };
  // The statement's tokens from significant token s.begin to the last of
  // s, with the edits inside them; whole takes the statement from its first
  // token to its last, spaces and comments around it included.
  tokens render(span s, bool whole = false) const {
    if (s.begin >= s.end) return {};
    tokens out;
    size_t at = whole ? 0 : at_[s.begin];
    for (auto e = edits_.lower_bound(s.begin); e != edits_.end() && e->first < s.end; ++e) {
      out.insert(out.end(), all_.begin() + static_cast<long>(at),
                 all_.begin() + static_cast<long>(at_[e->first]));
      append(out, e->second.with);
      at = at_[e->second.end - 1] + 1;
    }
    const size_t end = whole ? all_.size() : at_[s.end - 1] + 1;
    out.insert(out.end(), all_.begin() + static_cast<long>(at), all_.begin() + static_cast<long>(end));
    return out;
  }
  // Tokens s become with; the edits inside them are in it already.
  void replace(span s, tokens with, bool scaled) {
    edits_.erase(edits_.lower_bound(s.begin), edits_.lower_bound(s.end));
    edits_[s.begin] = edit{s.end, std::move(with), scaled};
  }
  bool changed(span s) const {
    const auto e = edits_.lower_bound(s.begin);
    return e != edits_.end() && e->first < s.end;
  }
  // Parses [from, to) as one expression with the tables; the token after
  // it, and its type.
  struct parsed {
    size_t end;
    xtype type;
  };
  parsed expression(size_t from, size_t to, const std::vector<from_table>& tables) {
    const resolver r{tables, lookup_};
    parser p(t_, r, from, to, this);
    const xtype type = p.expression();
    return {p.position(), type};
  }
  using columns = std::vector<std::pair<std::string, xtype>>;
  void expressions(size_t from, size_t to, const std::vector<from_table>& tables) {
    for (const auto& [begin, end] : split_commas(t_, from, to)) expression(begin, end, tables);
  }
  size_t clause_end(size_t from, size_t to) const;
  columns select(span s, const std::vector<from_table>& around, bool top);
  columns arm(span s, const std::vector<from_table>& around, bool top, bool compound);
  void from_clause(size_t from, size_t to, std::vector<from_table>& tables, const std::vector<from_table>& around);
  columns items(size_t from, size_t to, const std::vector<from_table>& tables, bool top);

  tokens& all_;
  const column_type_lookup& lookup_;
  bool single_table_;
  tokens t_;                 // the significant tokens, which the parser reads
  std::vector<size_t> at_;   // where each is in all_
  std::map<size_t, edit> edits_;
};

// The end of the clause that starts at from: the next clause word outside
// parentheses.
size_t rewrite::clause_end(size_t from, size_t to) const {
  int depth = 0;
  for (size_t i = from; i < to; ++i) {
    if (t_[i].text == "(") ++depth;
    else if (t_[i].text == ")") --depth;
    else if (depth == 0 && clause_word(t_[i])) return i;
  }
  return to;
}

void rewrite::statement() {
  if (t_.empty()) return;
  const size_t n = t_.size();
  if (is_word(t_[0], "select")) return void(select({0, n}, {}, true));
  if (is_word(t_[0], "update") && n > 2) {
    const std::vector<from_table> tables{{unquote(t_[1]), unquote(t_[1])}};
    if (!is_word(t_[2], "set")) return;
    const size_t where = clause_end(3, n);
    for (const auto& [begin, end] : split_commas(t_, 3, where)) {
      size_t k = begin;
      while (k < end && t_[k].text != "=") ++k;
      if (k < end) expression(k + 1, end, tables);
    }
    if (where < n) expression(where + 1, n, tables);
    return;
  }
  if (is_word(t_[0], "delete") && n > 2) {
    const size_t name = is_word(t_[1], "from") ? 2 : 1;
    const std::vector<from_table> tables{{unquote(t_[name]), unquote(t_[name])}};
    const size_t where = clause_end(name + 1, n);
    if (where < n && is_word(t_[where], "where")) expression(where + 1, n, tables);
    return;
  }
  if (is_word(t_[0], "insert")) {
    int depth = 0;
    for (size_t i = 1; i < n; ++i) {
      if (t_[i].text == "(") ++depth;
      else if (t_[i].text == ")") --depth;
      else if (depth == 0 && is_word(t_[i], "select")) return void(select({i, n}, {}, false));
      else if (depth == 0 && is_word(t_[i], "values")) {
        // Each row's values, which name no table.
        for (size_t k = i + 1; k < n; ++k) {
          if (t_[k].text != "(") continue;
          const size_t close = closing_paren(t_, k, n);
          expressions(k + 1, close, {});
          k = close;
        }
        return;
      }
    }
  }
}

// A select and the selects its union joins; top: the statement's own,
// whose first select's bare columns describe the result. Its columns' names
// and types, as its first select gives them.
rewrite::columns rewrite::select(span s, const std::vector<from_table>& around, bool top) {
  std::vector<span> arms;
  int depth = 0;
  size_t start = s.begin;
  for (size_t i = s.begin; i < s.end; ++i) {
    if (t_[i].text == "(") ++depth;
    else if (t_[i].text == ")") --depth;
    else if (depth == 0 && word_in(t_[i], {"union", "intersect", "except"})) {
      arms.push_back({start, i});
      start = i + 1;
      if (start < s.end && is_word(t_[start], "all")) ++start;
    }
  }
  arms.push_back({start, s.end});
  columns first;
  for (size_t k = 0; k < arms.size(); ++k) {
    columns arm_columns = arm(arms[k], around, top && k == 0, arms.size() > 1);
    if (k == 0) first = std::move(arm_columns);
  }
  return first;
}

rewrite::columns rewrite::arm(span s, const std::vector<from_table>& around, bool top, bool compound) {
  if (s.begin >= s.end || !is_word(t_[s.begin], "select")) return {};
  size_t first = s.begin + 1;
  if (first < s.end && word_in(t_[first], {"distinct", "all"})) ++first;
  size_t from = clause_end(first, s.end);
  int depth = 0;
  for (size_t i = first; i < from; ++i) {
    if (t_[i].text == "(") ++depth;
    else if (t_[i].text == ")") --depth;
    else if (depth == 0 && is_word(t_[i], "from")) from = i;
  }
  std::vector<from_table> tables;
  size_t at = from;
  if (from < s.end && is_word(t_[from], "from")) {
    at = clause_end(from + 1, s.end);
    from_clause(from + 1, at, tables, around);
  }
  tables.insert(tables.end(), around.begin(), around.end());
  columns result = items(first, from, tables, top);
  while (at < s.end) {
    const size_t clause = at;
    size_t body = clause + 1;
    if (body < s.end && is_word(t_[body], "by")) ++body;
    at = clause_end(body, s.end);
    // The order of a union orders its result's columns, which no table names.
    if (compound && word_in(t_[clause], {"order", "limit"})) continue;
    if (word_in(t_[clause], {"where", "having", "limit"})) expression(body, at, tables);
    else if (word_in(t_[clause], {"group", "order"})) expressions(body, at, tables);
  }
  return result;
}

// The tables of a FROM clause, with the selects it reads from and the
// conditions of its joins.
void rewrite::from_clause(size_t from, size_t to, std::vector<from_table>& tables,
                          const std::vector<from_table>& around) {
  read_from(t_, from, to, tables);
  int depth = 0;
  for (size_t i = from; i < to; ++i) {
    if (t_[i].text == "(") {
      if (depth++ == 0 && i + 1 < to && is_word(t_[i + 1], "select")) {
        const size_t close = closing_paren(t_, i, to);
        // A select read as a table: its columns typed for the clauses that read them.
        from_table derived;
        derived.derived = true;
        derived.columns = select({i + 1, close}, around, false);
        size_t alias = close + 1;
        if (alias < to && is_word(t_[alias], "as")) ++alias;
        if (alias < to && t_[alias].kind != token_kind::punct && !clause_word(t_[alias]) &&
            !word_in(t_[alias], {"on", "using", "join", "natural", "left", "right", "full", "inner", "outer", "cross"}))
          derived.name = derived.alias = unquote(t_[alias]);
        tables.push_back(derived);
        i = close;
        --depth;
      }
    } else if (t_[i].text == ")") {
      --depth;
    } else if (depth == 0 && is_word(t_[i], "on")) {
      std::vector<from_table> visible = tables;
      visible.insert(visible.end(), around.begin(), around.end());
      i = expression(i + 1, to, visible).end - 1;
    }
  }
}

// The select list. In the statement's own select a bare column stays as
// stored (the result describes it by its column), and an item rewritten
// without a name of its own keeps the name SQLite would give it.
rewrite::columns rewrite::items(size_t from, size_t to, const std::vector<from_table>& tables, bool top) {
  columns out;
  for (const auto& [item_begin, item_end] : split_commas(t_, from, to)) {
    const span item{item_begin, item_end};
    const auto [end, type] = expression(item.begin, item.end, tables);
    const span value{item.begin, end};
    const size_t n = value.end - value.begin;
    // The column's name: its own, or a column's.
    std::string name;
    if (end + 2 == item.end && is_word(t_[end], "as")) name = unquote(t_[end + 1]);
    else if (end + 1 == item.end) name = unquote(t_[end]);
    else if (n == 1 || (n == 3 && t_[value.begin + 1].text == ".")) name = unquote(t_[value.end - 1]);
    out.push_back({name, type});
    if (!top) continue;
    if (n == 1 || (n == 3 && t_[value.begin + 1].text == ".")) keep_stored(value);
    if (end == item.end && changed(value)) {
      // Named by the expression as the statement wrote it.
      std::string label;
      for (char c : join(all_, at_[value.begin], at_[value.end - 1] + 1))
        label += c == '"' ? std::string("\"\"") : std::string(1, c);
      tokens labelled = render(value);
      append(labelled, tokens_of(" AS \"" + label + "\""));
      replace(value, std::move(labelled), false);
    }
  }
  return out;
}

}  // namespace

void exact_currency(std::vector<token>& t, const column_type_lookup& lookup, bool single_table) {
  rewrite r(t, lookup, single_table);
  if (!r.may_rewrite()) return;
  r.statement();
  r.apply();
}

}  // namespace hb::odbc
