// Shapes of a rewritten select read from its tokens: its single table, and
// the columns its aggregates read.
#include "select_shape.h"

#include <algorithm>
#include <iterator>

namespace hb::odbc {

// Makes two passes over the tokens at parenthesis depth 0: the first finds this select's own FROM,
// the second finds where its table part ends and gives up on whatever would bring in a second
// source or grouped rows.
std::optional<select_shape> single_table_select(const std::vector<token>& t) {
  size_t sel = next_sig(t, 0);
  if (sel >= t.size() || !is_word(t[sel], "select")) return std::nullopt;
  size_t first = next_sig(t, sel + 1);
  if (first >= t.size() || is_word(t[first], "distinct")) return std::nullopt;
  int depth = 0;
  size_t from = t.size();
  // Depth keeps a FROM inside a select-list subquery from being taken for the outer one: in select
  // (select max(x) from b) from a, the first from is met at depth 1 and skipped.
  for (size_t i = sel + 1; i < t.size(); ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")") --depth;
    else if (depth == 0 && is_word(t[i], "from")) { from = i; break; }
  }
  if (from >= t.size()) return std::nullopt;
  // The first of these ends the table part, but the scan goes on to the last token, so a union
  // after a where is still refused.
  static const word_list stop{"where", "order", "limit"};
  static const word_list refuse{"group", "having", "union", "intersect", "except", "join",
                                "window", "natural", "cross", "left", "inner"};
  size_t table_end = t.size();
  depth = 0;
  for (size_t i = from + 1; i < t.size(); ++i) {
    if (t[i].text == "(") {
      if (table_end == t.size()) return std::nullopt;  // subquery as the source
      ++depth;
    } else if (t[i].text == ")") {
      --depth;
    } else if (depth == 0) {
      // A comma means a second table only while the table part is still open; in order by a, b it
      // comes after table_end and passes.
      if (t[i].text == "," && table_end == t.size()) return std::nullopt;
      if (refuse.has(t[i])) return std::nullopt;
      if (table_end == t.size() && stop.has(t[i])) table_end = i;
    }
  }
  size_t name = next_sig(t, from + 1);
  if (name >= table_end) return std::nullopt;
  select_shape shape;
  shape.select_list = trim(join(t, sel + 1, from));
  shape.table_part = trim(join(t, from + 1, table_end));
  shape.table = unquote(t[name]);
  // For select a from t x where b = 1, table_part is t x, table is t, and after_from runs from
  // there to the end, untrimmed.
  shape.after_from = join(t, from + 1, t.size());
  return shape;
}

std::optional<min_max_shape> min_max_columns(const std::vector<token>& t) {
  size_t sel = next_sig(t, 0);
  if (sel >= t.size() || !is_word(t[sel], "select")) return std::nullopt;
  size_t first = next_sig(t, sel + 1);
  if (first < t.size() && (is_word(t[first], "distinct") || is_word(t[first], "all"))) ++first;
  int depth = 0;
  size_t from = t.size();
  for (size_t i = first; i < t.size() && from == t.size(); ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")") --depth;
    else if (depth == 0 && is_word(t[i], "from")) from = i;
  }
  // columns and functions grow by one entry per select-list item, empty when the item is no plain
  // aggregate, so an index into them is the result column's position.
  min_max_shape out;
  for (auto [a, b] : split_commas(t, first, from)) {
    std::vector<size_t> sig;
    for (size_t i = a; i < b; ++i)
      if (significant(t[i])) sig.push_back(i);
    if (sig.empty() || t[sig.back()].text == "*") return std::nullopt;  // a star hides the columns
    // min ( [table .] column ) [[as] label]
    std::string column;
    const bool aggregate = is_word(t[sig[0]], "min") || is_word(t[sig[0]], "max") || is_word(t[sig[0]], "sum") ||
                           is_word(t[sig[0]], "avg");
    if (sig.size() >= 4 && aggregate && t[sig[1]].text == "(") {
      // k is the column's place among the significant tokens: 2 in min(x), 4 in min(a.x), where
      // the table and the dot take 2 and 3.
      size_t k = 2;
      if (sig.size() >= 6 && t[sig[3]].text == ".") k = 4;
      if (k + 1 < sig.size() && t[sig[k + 1]].text == ")" && t[sig[k]].kind != token_kind::number &&
          t[sig[k]].kind != token_kind::string && t[sig[k]].kind != token_kind::punct) {
        // Only a label may follow the closing parenthesis. min(x) + 1 leaves two tokens that do
        // not begin with as, so its column stays empty.
        const size_t rest = sig.size() - (k + 2);
        const bool label = rest == 0 || (rest == 1 && t[sig[k + 2]].kind != token_kind::punct) ||
                           (rest == 2 && is_word(t[sig[k + 2]], "as"));
        if (label) column = unquote(t[sig[k]]);
      }
    }
    out.columns.push_back(column);
    out.functions.push_back(column.empty() ? std::string() : lower(t[sig[0]].text));
  }
  // The tables named by the FROM clause, before its first condition.
  static const char* stop[] = {"where", "group", "having", "order", "limit", "union", "intersect", "except"};
  bool expect_table = true;
  depth = 0;
  for (size_t i = from + 1; i < t.size(); ++i) {
    if (t[i].text == "(") { ++depth; continue; }
    if (t[i].text == ")") { --depth; continue; }
    if (depth != 0 || !significant(t[i])) continue;
    if (std::any_of(std::begin(stop), std::end(stop), [&](const char* w) { return is_word(t[i], w); })) break;
    // Only the first name after a comma or a join is kept, so from a x, b y gives a and b without
    // their aliases.
    if (t[i].text == "," || is_word(t[i], "join")) { expect_table = true; continue; }
    if (expect_table && t[i].kind != token_kind::punct) {
      out.tables.push_back(unquote(t[i]));
      expect_table = false;
    }
  }
  return out;
}

}  // namespace hb::odbc
