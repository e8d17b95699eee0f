// TOP rewritten as LIMIT. With an ORDER BY the rows that tie with the last
// one come too: ordered by one term, the count is that of the rows up to the
// n-th row's value (read through the term's index); otherwise that of the
// rows ranked at the cut or before it (rank() over the same order). A TOP in
// a subquery, which may read the row around it where a LIMIT may not, keeps
// the rows a window ranks at the cut. Markers the rewrite repeats keep their
// numbers, so each is bound once.
#include "access_top.h"

#include <charconv>
#include <strings.h>

namespace hb::odbc {
namespace {

// The end of the select that starts at from: the parenthesis that closes
// it, or the end of the statement. false when a union joins another select.
bool select_scope_end(const std::vector<token>& t, size_t from, size_t& end) {
  int depth = 0;
  for (size_t i = from; i < t.size(); ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")" && --depth < 0) { end = i; return true; }
    else if (depth == 0 && (is_word(t[i], "union") || is_word(t[i], "intersect") || is_word(t[i], "except")))
      return false;
  }
  end = t.size();
  return true;
}

using span = std::pair<size_t, size_t>;

// Text the rewrite adds, as tokens: the rules after this one read it as
// they read the statement.
void add(std::vector<token>& out, const std::string& text) { splice(out, out.size(), out.size(), tokens_of(text)); }

std::vector<size_t> significant_in(const std::vector<token>& t, span s) {
  std::vector<size_t> out;
  for (size_t i = s.first; i < s.second; ++i)
    if (significant(t[i])) out.push_back(i);
  return out;
}

// A select item: its expression and the name it gives its column.
struct select_item {
  std::vector<token> expression;
  std::string name;
};

select_item item_of(const std::vector<token>& t, span s) {
  const std::vector<size_t> sig = significant_in(t, s);
  select_item item;
  size_t end = s.second;
  const bool name_last = sig.size() >= 2 && (t[sig.back()].kind == token_kind::word ||
                                             t[sig.back()].kind == token_kind::bracket);
  const token* before = sig.size() >= 2 ? &t[sig[sig.size() - 2]] : nullptr;
  if (name_last && is_word(*before, "as")) {
    item.name = unquote(t[sig.back()]);
    end = sig[sig.size() - 2];
  } else if (name_last && (before->text == ")" || before->kind == token_kind::number ||
                           before->kind == token_kind::string || before->kind == token_kind::bracket ||
                           before->kind == token_kind::word)) {
    // A name right after an operand: "count(*) n".
    item.name = unquote(t[sig.back()]);
    end = sig.back();
  }
  size_t begin = s.first;
  while (begin < end && !significant(t[begin])) ++begin;
  while (end > begin && !significant(t[end - 1])) --end;
  item.expression.assign(t.begin() + static_cast<long>(begin), t.begin() + static_cast<long>(end));
  if (item.name.empty() && sig.size() == 1) item.name = unquote(t[sig[0]]);
  return item;
}

std::string text_of_tokens(const std::vector<token>& t) { return trim(join(t, 0, t.size())); }

// The order's terms as expressions over the select's FROM clause: a
// position or a column's name replaced by that item's expression. With
// columns set (a DISTINCT select), each term is the name of the item it
// orders by instead, hb_top_<n>; false when a term is no item.
bool order_terms(const std::vector<token>& t, span order, const std::vector<select_item>& items,
                 bool columns, std::vector<token>& out, std::string& error) {
  bool first = true;
  for (const span& term : split_commas(t, order.first, order.second)) {
    std::vector<size_t> sig = significant_in(t, term);
    std::string direction;
    if (!sig.empty() && (is_word(t[sig.back()], "asc") || is_word(t[sig.back()], "desc"))) {
      direction = " " + t[sig.back()].text;
      sig.pop_back();
    }
    if (sig.empty()) { error = "Syntax error in ORDER BY clause"; return false; }
    std::vector<token> expression(t.begin() + static_cast<long>(sig.front()), t.begin() + static_cast<long>(sig.back()) + 1);
    long item = -1;
    long position = 0;
    const std::string& first_text = t[sig[0]].text;
    if (sig.size() == 1 && t[sig[0]].kind == token_kind::number &&
        std::from_chars(first_text.data(), first_text.data() + first_text.size(), position).ptr ==
            first_text.data() + first_text.size() && position >= 1 && position <= static_cast<long>(items.size()))
      item = position - 1;
    for (size_t k = 0; item < 0 && k < items.size(); ++k)
      if ((sig.size() == 1 && strcasecmp(unquote(t[sig[0]]).c_str(), items[k].name.c_str()) == 0) ||
          strcasecmp(text_of_tokens(expression).c_str(), text_of_tokens(items[k].expression).c_str()) == 0)
        item = static_cast<long>(k);
    if (!first) add(out, ", ");
    first = false;
    if (columns) {
      if (item < 0) { error = "ORDER BY clause conflicts with DISTINCT"; return false; }
      add(out, "hb_top_" + std::to_string(item + 1));
    } else if (item >= 0 && sig.size() == 1 &&
               (t[sig[0]].kind == token_kind::number ||
                (strcasecmp(unquote(t[sig[0]]).c_str(), items[static_cast<size_t>(item)].name.c_str()) == 0 &&
                 text_of_tokens(items[static_cast<size_t>(item)].expression) != t[sig[0]].text))) {
      // A position, or the name an item gives its column: that item's expression.
      add(out, "(");
      out.insert(out.end(), items[static_cast<size_t>(item)].expression.begin(), items[static_cast<size_t>(item)].expression.end());
      add(out, ")");
    } else {
      out.insert(out.end(), expression.begin(), expression.end());
    }
    add(out, direction);
  }
  return true;
}

// The count of rows that rank at cut or before it in the select's order:
// (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY terms) AS hb_rank
// FROM ...) WHERE hb_rank <= cut). A DISTINCT select is ranked over its
// distinct rows.
bool tied_count(const std::vector<token>& t, size_t select, size_t end, const std::vector<token>& cut,
                std::vector<token>& out, std::string& error) {
  size_t first = next_sig(t, select + 1);
  const bool distinct = first < end && is_word(t[first], "distinct");
  if (first < end && (distinct || is_word(t[first], "all"))) first = first + 1;
  size_t from = end, order = end;
  int depth = 0;
  for (size_t i = first; i < end; ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")") --depth;
    else if (depth == 0 && from == end && is_word(t[i], "from")) from = i;
    else if (depth == 0 && is_word(t[i], "order") && is_word(t[next_sig(t, i + 1)], "by")) order = i;
  }
  std::vector<select_item> items;
  for (const span& s : split_commas(t, first, from)) items.push_back(item_of(t, s));
  std::vector<token> terms;
  const span order_span{next_sig(t, order + 1) + 1, end};
  if (!order_terms(t, order_span, items, distinct, terms, error)) return false;
  add(out, "(SELECT count(*) FROM (SELECT rank() OVER (ORDER BY ");
  out.insert(out.end(), terms.begin(), terms.end());
  add(out, ") AS hb_rank FROM ");
  if (distinct) {
    add(out, "(SELECT DISTINCT ");
    for (size_t k = 0; k < items.size(); ++k) {
      if (k) add(out, ", ");
      out.insert(out.end(), items[k].expression.begin(), items[k].expression.end());
      add(out, " AS hb_top_" + std::to_string(k + 1));
    }
    add(out, " ");
    out.insert(out.end(), t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(order));
    add(out, ")");
  } else {
    out.insert(out.end(), t.begin() + static_cast<long>(from) + 1, t.begin() + static_cast<long>(order));
  }
  add(out, ") WHERE hb_rank <= ");
  out.insert(out.end(), cut.begin(), cut.end());
  add(out, ")");
  return true;
}

bool has_order(const std::vector<token>& t, size_t select, size_t end) {
  int depth = 0;
  for (size_t i = select + 1; i < end; ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")") --depth;
    else if (depth == 0 && is_word(t[i], "order") && is_word(t[next_sig(t, i + 1)], "by")) return true;
  }
  return false;
}

// Where the clauses of the select at t[select] (up to end) begin, at its
// own level; end for a clause it lacks.
struct clauses {
  size_t first = 0;  // the first item
  bool distinct = false;
  size_t from, where, group, order;
};

clauses clauses_of(const std::vector<token>& t, size_t select, size_t end) {
  clauses c{next_sig(t, select + 1), false, end, end, end, end};
  c.distinct = c.first < end && is_word(t[c.first], "distinct");
  if (c.first < end && (c.distinct || is_word(t[c.first], "all"))) c.first = next_sig(t, c.first + 1);
  int depth = 0;
  for (size_t i = c.first; i < end; ++i) {
    if (t[i].text == "(") ++depth;
    else if (t[i].text == ")") --depth;
    else if (depth != 0) continue;
    else if (c.from == end && is_word(t[i], "from")) c.from = i;
    else if (c.where == end && is_word(t[i], "where")) c.where = i;
    else if (c.group == end && (is_word(t[i], "group") || is_word(t[i], "having"))) c.group = i;
    else if (is_word(t[i], "order") && is_word(t[next_sig(t, i + 1)], "by")) c.order = i;
  }
  return c;
}

void add(std::vector<token>& out, const std::vector<token>& t, size_t from, size_t to) {
  out.insert(out.end(), t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(to));
}

bool aggregates(const std::vector<token>& t, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    for (const char* f : {"count", "sum", "avg", "min", "max"})
      if (is_word(t[i], f)) return true;
  return false;
}

// TOP n ordered by one term, read through that term's index where it has
// one: the n-th row's value (c) found by an ordered read that stops there,
// then the rows up to it and its ties counted by a range of the same order.
// Fewer than n rows keep them all. Each part reads about n rows.
bool cut_by_value(const std::vector<token>& t, size_t select, size_t end, const std::string& n,
                  std::vector<token>& limit, std::string& error) {
  const clauses c = clauses_of(t, select, end);
  if (c.distinct || c.group != end || c.from == end || aggregates(t, c.first, c.from)) return false;
  std::vector<select_item> items;
  for (const span& s : split_commas(t, c.first, c.from)) items.push_back(item_of(t, s));
  const span order{next_sig(t, c.order + 1) + 1, end};
  if (split_commas(t, order.first, order.second).size() != 1) return false;
  std::vector<token> term;
  if (!order_terms(t, order, items, false, term, error)) return false;
  // Its direction, taken off.
  while (!term.empty() && !significant(term.back())) term.pop_back();
  const bool descending = !term.empty() && is_word(term.back(), "desc");
  if (!term.empty() && (descending || is_word(term.back(), "asc"))) term.pop_back();
  // A column stays bare, so the rules after this one see the column (and
  // its index) in the comparisons below.
  std::vector<token> bare;
  for (const token& x : term)
    if (significant(x)) bare.push_back(x);
  if (bare.size() > 2 && bare.front().text == "(" && bare.back().text == ")")
    bare = std::vector<token>(bare.begin() + 1, bare.end() - 1);
  const bool column = (bare.size() == 1 || (bare.size() == 3 && bare[1].text == ".")) &&
                      bare.front().kind != token_kind::number && bare.back().kind != token_kind::number &&
                      bare.back().kind != token_kind::string && bare.back().kind != token_kind::punct;
  if (column) term = bare;
  const char* open = column ? "" : "(";
  const char* close = column ? "" : ")";
  const size_t rows_end = c.where != end ? c.where : c.order;
  auto rows = [&](std::vector<token>& out, bool and_more) {
    add(out, " FROM ");
    add(out, t, c.from + 1, rows_end);
    if (c.where != end) {
      add(out, " WHERE (");
      add(out, t, c.where + 1, c.order);
      add(out, and_more ? ") AND " : ") ");
    } else if (and_more) {
      add(out, " WHERE ");
    }
  };
  std::vector<token> cut;
  add(cut, "(SELECT ");
  add(cut, term, 0, term.size());
  rows(cut, false);
  add(cut, " ORDER BY ");
  add(cut, term, 0, term.size());
  add(cut, (descending ? " DESC" : " ASC") + std::string(" LIMIT 1 OFFSET ") + n + " - 1)");
  add(limit, "(SELECT CASE WHEN count(*) < " + n + " THEN -1 ELSE (SELECT count(*)");
  rows(limit, true);
  // Ascending, NULLs come first; descending, last.
  add(limit, std::string("(") + open);
  add(limit, term, 0, term.size());
  add(limit, std::string(close) + (descending ? " >= " : " <= "));
  add(limit, cut, 0, cut.size());
  if (descending) {
    add(limit, " OR ");
    add(limit, cut, 0, cut.size());
    add(limit, " IS NULL)");
  } else {
    add(limit, std::string(" OR ") + open);
    add(limit, term, 0, term.size());
    add(limit, std::string(close) + " IS NULL)");
  }
  add(limit, ") END FROM (SELECT 1");
  rows(limit, false);
  add(limit, " LIMIT " + n + "))");
  return true;
}

// Whether the subquery whose select is at t[select] is read as one value:
// "(select ...)" not after IN, EXISTS, ANY, ALL, SOME or FROM.
bool read_as_value(const std::vector<token>& t, size_t select) {
  auto before = [&](size_t i) {
    while (i > 0)
      if (significant(t[--i])) return i;
    return t.size();
  };
  const size_t open = before(select);
  if (open >= t.size() || t[open].text != "(") return false;
  const size_t b = before(open);
  if (b >= t.size()) return false;
  for (const char* w : {"in", "exists", "from", "join", "any", "all", "some", "union", "intersect", "except", "as"})
    if (is_word(t[b], w)) return false;
  return true;
}

// A name in brackets (which the rules after this one print as they are);
// a name that holds a bracket keeps the rank's own.
std::string bracketed_name(const std::string& name, size_t k) {
  if (name.find_first_of("[]") != std::string::npos) return "hb_top_" + std::to_string(k + 1);
  return "[" + name + "]";
}

// TOP in a subquery, which may read the columns of the select around it
// (a LIMIT may not): its rows ranked by a window over the same order, and
// those at the cut or before it kept, in that order.
//   SELECT hb_top_1 AS name, ... FROM (SELECT item AS hb_top_1, ...,
//   rank() OVER (ORDER BY terms) AS hb_rank, count(*) OVER () AS hb_count
//   FROM ...) WHERE hb_rank <= cut ORDER BY hb_rank
// A distinct select is ranked over its distinct rows. Read as one value,
// its kept rows (ties too) are counted, and a second one is refused, as
// for any subquery read so.
bool ranked_subquery(std::vector<token>& t, size_t select, size_t end, const std::string& n, bool percent,
                     std::string& error) {
  const clauses c = clauses_of(t, select, end);
  std::vector<select_item> items;
  for (const span& s : split_commas(t, c.first, c.from)) items.push_back(item_of(t, s));
  for (const select_item& item : items)
    if (!item.expression.empty() && item.expression.back().text == "*") return false;  // a star hides its names
  std::vector<token> terms;
  const span order{next_sig(t, c.order + 1) + 1, end};
  if (!order_terms(t, order, items, c.distinct, terms, error)) return false;
  std::vector<token> out;
  add(out, "SELECT ");
  const bool single = items.size() == 1 && read_as_value(t, select);
  for (size_t k = 0; k < items.size(); ++k) {
    const std::string name = items[k].name.empty() ? text_of_tokens(items[k].expression) : items[k].name;
    const std::string column = "hb_top_" + std::to_string(k + 1);
    add(out, (k ? ", " : "") + column + (single ? "" : " AS " + bracketed_name(name, k)));
  }
  add(out, " FROM (SELECT ");
  auto aliased_items = [&] {
    for (size_t k = 0; k < items.size(); ++k) {
      if (k) add(out, ", ");
      add(out, items[k].expression, 0, items[k].expression.size());
      add(out, " AS hb_top_" + std::to_string(k + 1));
    }
  };
  if (c.distinct) add(out, "*");
  else aliased_items();
  add(out, ", rank() OVER (ORDER BY ");
  add(out, terms, 0, terms.size());
  add(out, ") AS hb_rank, count(*) OVER () AS hb_count FROM ");
  if (c.distinct) {
    add(out, "(SELECT DISTINCT ");
    aliased_items();
    add(out, " ");
    add(out, t, c.from, c.order);
    add(out, ")");
  } else {
    add(out, t, c.from + 1, c.order);
  }
  const std::string cut = percent ? "CAST(hb_count * " + n + " / 100.0 AS INTEGER) + (hb_count * " + n +
                                        " / 100.0 > CAST(hb_count * " + n + " / 100.0 AS INTEGER))"
                                  : n;
  add(out, ") WHERE hb_rank <= " + cut + " ORDER BY hb_rank");
  // Read as one value: its kept rows counted, a second refused.
  if (single) {
    std::vector<token> counted;
    add(counted, "SELECT hb_top_1 AS " + bracketed_name(items[0].name.empty() ? text_of_tokens(items[0].expression)
                                                                           : items[0].name, 0) +
                     " FROM (SELECT *, count(*) OVER () AS hb_rows FROM (");
    out.insert(out.begin(), counted.begin(), counted.end());
    add(out, ")) WHERE hb_single(hb_rows)");
  }
  t.erase(t.begin() + static_cast<long>(select), t.begin() + static_cast<long>(end));
  t.insert(t.begin() + static_cast<long>(select), out.begin(), out.end());
  return true;
}

}  // namespace

// Selects are taken from the last one back, so a select whose rows are
// copied into a count holds no TOP.
bool rewrite_top(std::vector<token>& t, std::string& error) {
  for (size_t i = t.size(); i-- > 0;) {
    if (!is_word(t[i], "select")) continue;
    size_t top = next_sig(t, i + 1);
    if (top < t.size() && (is_word(t[top], "distinct") || is_word(t[top], "all"))) top = next_sig(t, top + 1);
    if (top >= t.size() || !is_word(t[top], "top")) continue;
    const size_t count = next_sig(t, top + 1);
    if (count >= t.size() || t[count].kind != token_kind::number) {
      error = "Syntax error in TOP clause";
      return false;
    }
    size_t last = count;
    const size_t p = next_sig(t, count + 1);
    const bool percent = p < t.size() && is_word(t[p], "percent");
    if (percent) last = p;
    double n = 0;
    const std::string digits = t[count].text;
    auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || n < 0 ||
        (!percent && digits.find_first_not_of("0123456789") != std::string::npos)) {
      error = "Syntax error in TOP clause";
      return false;
    }
    size_t erase_end = last + 1;
    if (erase_end < t.size() && t[erase_end].kind == token_kind::space) ++erase_end;
    t.erase(t.begin() + static_cast<long>(top), t.begin() + static_cast<long>(erase_end));
    size_t end;
    if (!select_scope_end(t, i, end)) { error = "TOP is not supported in a UNION query"; return false; }
    // The rows to keep: n, or n percent of them rounded up.
    std::vector<token> cut;
    if (!percent) {
      add(cut, digits);
    } else {
      add(cut, "(SELECT CAST(p AS INTEGER) + (p > CAST(p AS INTEGER)) FROM (SELECT count(*) * " +
                                          digits + " / 100.0 AS p FROM (");
      cut.insert(cut.end(), t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(end));
      add(cut, ")))");
    }
    std::vector<token> limit;
    add(limit, " LIMIT ");
    const bool ordered = has_order(t, i, end);
    const bool inner = i > 0 && end < t.size();
    if (ordered && inner) {
      if (ranked_subquery(t, i, end, digits, percent, error)) continue;
      if (!error.empty()) return false;
    }
    if (ordered && !percent && digits != "0" && cut_by_value(t, i, end, digits, limit, error)) {
    } else if (!error.empty()) {
      return false;
    } else if (ordered) {
      if (!tied_count(t, i, end, cut, limit, error)) return false;
    } else {
      limit.insert(limit.end(), cut.begin(), cut.end());
    }
    t.insert(t.begin() + static_cast<long>(end), limit.begin(), limit.end());
  }
  return true;
}

}  // namespace hb::odbc
