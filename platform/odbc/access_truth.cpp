// Access's truth values where a statement reads them as values: a
// comparison, Not, And and Or give -1 for true, and a subquery read as one
// value refuses a second row.
#include <algorithm>

#include "access_operators.h"
#include "access_tokens.h"

namespace hb::odbc {
namespace {

bool any_word(const token& t, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return is_word(t, w); });
}

bool comparison_operator(const token& t) {
  static const char* const ops[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
  return t.kind == token_kind::punct && std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return t.text == o; });
}

bool truth_word(const token& t) { return any_word(t, {"and", "or", "not", "like", "is", "in", "between", "exists"}); }

// An operator that reads its operands as values.
bool value_operator(const token& t) {
  if (comparison_operator(t) || is_word(t, "mod")) return true;
  static const char* const ops[] = {"+", "-", "*", "/", "&", "||"};
  return t.kind == token_kind::punct && std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return t.text == o; });
}

size_t prev_sig(const std::vector<token>& t, size_t i) {
  while (i > 0)
    if (significant(t[--i])) return i;
  return t.size();
}

// Whether t[from, to) is a truth value at its own level: a comparison or a
// logical operator outside its parentheses and CASE ... END, or such a
// value in parentheses.
bool truth_value(const std::vector<token>& t, size_t from, size_t to) {
  from = next_sig(t, from);
  while (to > from && !significant(t[to - 1])) --to;
  if (from >= to) return false;
  if (t[from].text == "(" && closing_paren(t, from, to) == to - 1) {
    const size_t inner = next_sig(t, from + 1);
    return inner < to && !any_word(t[inner], {"select", "with", "values"}) && truth_value(t, from + 1, to - 1);
  }
  int depth = 0, cases = 0;
  for (size_t i = from; i < to; ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")") --depth;
    else if (depth != 0) continue;
    else if (is_word(t[i], "case")) ++cases;
    else if (is_word(t[i], "end")) --cases;
    else if (cases == 0 && (comparison_operator(t[i]) || truth_word(t[i]))) return true;
  }
  return false;
}

// A parenthesized truth value that is an operand of another operator:
// "(n > 5) = True" reads -1 for true.
void negate_groups(std::vector<token>& t) {
  for (size_t i = t.size(); i-- > 0;) {
    if (t[i].text != "(") continue;
    const size_t close = closing_paren(t, i, t.size());
    if (close >= t.size() || !truth_value(t, i, close + 1)) continue;
    const size_t before = prev_sig(t, i), after = next_sig(t, close + 1);
    if (before < t.size() && t[before].kind == token_kind::word && !operand_boundary(t[before]) &&
        !is_word(t[before], "mod"))
      continue;  // a call's arguments
    if ((before < t.size() && value_operator(t[before])) || (after < t.size() && value_operator(t[after])))
      t.insert(t.begin() + static_cast<long>(i), token{token_kind::punct, "-"});
  }
}

// The items of the select whose first item starts at from: [begin, end) each.
std::vector<std::pair<size_t, size_t>> items_from(const std::vector<token>& t, size_t from) {
  size_t end = from;
  int depth = 0;
  for (; end < t.size(); ++end) {
    if (t[end].text == "(") ++depth;
    else if (t[end].text == ")" && --depth < 0) break;
    else if (depth == 0 && any_word(t[end], {"from", "where", "group", "having", "order", "union", "intersect",
                                             "except", "limit", "into"}))
      break;
  }
  return split_commas(t, from, end);
}

// Each select item that is a truth value: -(item), labelled as written.
void negate_items(std::vector<token>& t) {
  for (size_t s = t.size(); s-- > 0;) {
    if (!is_word(t[s], "select")) continue;
    size_t first = next_sig(t, s + 1);
    if (first < t.size() && any_word(t[first], {"distinct", "all"})) first = next_sig(t, first + 1);
    if (first < t.size() && is_word(t[first], "top")) {
      first = next_sig(t, next_sig(t, first + 1) + 1);
      if (first < t.size() && is_word(t[first], "percent")) first = next_sig(t, first + 1);
    }
    const auto items = items_from(t, first);
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
      auto [from, to] = *item;
      const bool named = has_own_name(t, from, to);
      size_t end = to;
      while (end > from && !significant(t[end - 1])) --end;
      if (named) {
        end = prev_sig(t, end - 1) + 1;
        if (is_word(t[end - 1], "as")) end = prev_sig(t, end - 1) + 1;
      }
      if (!truth_value(t, from, end)) continue;
      const size_t begin = next_sig(t, from);
      const std::string label = trim(join(t, begin, end));
      std::vector<token> close{{token_kind::punct, ")"}};
      if (!named && label.find(']') == std::string::npos)
        close.insert(close.end(), {{token_kind::space, " "},
                                   {token_kind::word, "AS"},
                                   {token_kind::space, " "},
                                   {token_kind::bracket, "[" + label + "]"}});
      t.insert(t.begin() + static_cast<long>(end), close.begin(), close.end());
      t.insert(t.begin() + static_cast<long>(begin), {{token_kind::punct, "-"}, {token_kind::punct, "("}});
    }
  }
}

// A select of one aggregate and no groups, which gives one row.
bool one_aggregate(const std::vector<token>& t, size_t first, size_t close) {
  if (!any_word(t[first], {"count", "sum", "avg", "min", "max"})) return false;
  const size_t open = next_sig(t, first + 1);
  if (open >= close || t[open].text != "(") return false;
  const size_t end = closing_paren(t, open, close);
  const size_t after = next_sig(t, end + 1);
  if (after >= close || !is_word(t[after], "from")) return false;
  int depth = 0;
  for (size_t k = after; k < close; ++k) {
    if (t[k].text == "(") ++depth;
    else if (t[k].text == ")") --depth;
    else if (depth == 0 && any_word(t[k], {"group", "having"})) return false;
  }
  return true;
}

// Where the items of the select at select start: after DISTINCT or ALL and
// TOP n [PERCENT], which cut its rows (cut says so).
size_t first_item(const std::vector<token>& t, size_t select, size_t close, bool& cut) {
  size_t first = next_sig(t, select + 1);
  cut = false;
  while (first < close) {
    if (any_word(t[first], {"distinct", "top"})) cut = true;
    if (any_word(t[first], {"distinct", "all"})) {
      first = next_sig(t, first + 1);
    } else if (is_word(t[first], "top")) {
      first = next_sig(t, next_sig(t, first + 1) + 1);
      if (first < close && is_word(t[first], "percent")) first = next_sig(t, first + 1);
    } else {
      break;
    }
  }
  return first;
}

// A subquery read as one value, "(select x from ...)": read as
// "(SELECT hb_value FROM (SELECT x AS hb_value, count(*) OVER () AS hb_rows
// FROM ...) WHERE hb_single(hb_rows))", which refuses a second row and keeps
// the column's own type. One whose rows DISTINCT, TOP or LIMIT cut is
// counted a level up, after the cut, where its window sees only the rows
// kept: "(SELECT v FROM (SELECT v, count(*) OVER () AS hb_rows FROM (SELECT
// DISTINCT x AS v FROM ...)) WHERE hb_single(hb_rows))", v being the item's
// own name or hb_value.
void single_values(std::vector<token>& t) {
  for (size_t i = t.size(); i-- > 0;) {
    if (t[i].text != "(") continue;
    const size_t select = next_sig(t, i + 1);
    if (select >= t.size() || !is_word(t[select], "select")) continue;
    const size_t before = prev_sig(t, i);
    if (before >= t.size() || any_word(t[before], {"in", "exists", "from", "join", "any", "all", "some", "union",
                                                  "intersect", "except", "as"}))
      continue;
    const size_t close = closing_paren(t, i, t.size());
    bool cut = false;
    const size_t first = first_item(t, select, close, cut);
    if (close >= t.size() || first >= close) continue;
    int depth = 0;
    bool compound = false;
    for (size_t k = first; k < close; ++k) {
      if (t[k].text == "(") ++depth;
      else if (t[k].text == ")") --depth;
      else if (depth == 0 && is_word(t[k], "limit")) cut = true;
      else if (depth == 0 && any_word(t[k], {"union", "intersect", "except"})) compound = true;
    }
    const auto items = items_from(t, first);
    if (compound || items.size() != 1 || one_aggregate(t, items.front().first, close)) continue;
    auto [from, to] = items.front();
    size_t end = to;
    while (end > from && !significant(t[end - 1])) --end;
    const bool named = has_own_name(t, from, to);
    if (named) {
      end = prev_sig(t, end - 1) + 1;
      if (is_word(t[end - 1], "as")) end = prev_sig(t, end - 1) + 1;
    }
    const size_t begin = next_sig(t, from);
    if (begin >= end || t[end - 1].text == "*") continue;
    auto insert = [&](size_t at, const std::string& text) { splice(t, at, at, tokens_of(text)); };
    if (cut) {
      // The item keeps its own name, which the select's ORDER BY may use.
      const std::string name = named ? t[prev_sig(t, to)].text : "hb_value";
      insert(close, ")) WHERE hb_single(hb_rows)");
      if (!named) insert(end, " AS hb_value");
      insert(i + 1, "SELECT " + name + " FROM (SELECT " + name + ", count(*) OVER () AS hb_rows FROM (");
      continue;
    }
    insert(close, ") WHERE hb_single(hb_rows)");
    t.erase(t.begin() + static_cast<long>(end), t.begin() + static_cast<long>(to));
    insert(end, " AS hb_value, count(*) OVER () AS hb_rows ");
    insert(i + 1, "SELECT hb_value FROM (");
  }
}

}  // namespace

void rewrite_truth_values(std::vector<token>& t) {
  negate_groups(t);
  negate_items(t);
  single_values(t);
}

}  // namespace hb::odbc
