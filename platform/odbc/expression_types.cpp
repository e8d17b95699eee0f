// Computed columns typed from their expressions (the parser is
// expression_parser.cpp's).
#include "expression_types.h"

#include <algorithm>
#include <iterator>

#include "expression_parser.h"

namespace hb::odbc {
namespace {

// The top-level select's list, split at its commas, and its FROM clause.
struct select_parts {
  // Half-open ranges [first, last) of indexes into the significant tokens, in select-list order.
  // The comma or the from that ends an item is not part of its range.
  std::vector<std::pair<size_t, size_t>> items;
  std::vector<from_table> tables;
};

// Fills out in two passes: the first finds the FROM outside parentheses, the second splits what
// stands before it. For select a, f(b, c) from t the items are [1, 2) and [3, 9), as the comma at
// depth 1 does not split. An empty item, a star or a top-level union gives false, and out may then
// be partly filled.
bool read_select(const std::vector<token>& t, select_parts& out) {
  if (t.empty() || !is_word(t[0], "select")) return false;
  size_t start = 1;
  if (start < t.size() && word_in(t[start], {"distinct", "all"})) ++start;
  int depth = 0;
  size_t from = t.size();
  for (size_t i = start; i < t.size(); ++i) {
    if (t[i].text == "(")
      ++depth;
    else if (t[i].text == ")")
      --depth;
    else if (depth == 0 && word_in(t[i], {"union", "intersect", "except"}))
      return false;
    else if (depth == 0 && from == t.size() && is_word(t[i], "from"))
      from = i;
  }
  size_t item = start;
  depth = 0;
  // Runs up to and including from, so that the last item is closed without a comma. With no FROM,
  // from is t.size(), and the tests on i come first so that t[i] is not read past the end.
  for (size_t i = start; i <= from; ++i) {
    if (i < from && t[i].text == "(")
      ++depth;
    else if (i < from && t[i].text == ")")
      --depth;
    else if (i == from || (depth == 0 && t[i].text == ",")) {
      if (item == i || t[i - 1].text == "*")
        return false;  // a star hides how many columns there are
      out.items.push_back({item, i});
      item = i + 1;
    }
  }
  if (from < t.size()) read_from(t, from + 1, t.size(), out.tables);
  return true;
}

}  // namespace

std::vector<std::optional<access_type>> select_column_types(const std::vector<token>& tokens,
                                                            const column_type_lookup& lookup) {
  std::vector<token> t;
  std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(t), significant);
  select_parts parts;
  if (!read_select(t, parts)) return {};
  // The resolver keeps references to parts.tables and lookup, so parts must outlive each parser
  // below.
  const resolver r{parts.tables, lookup};
  std::vector<std::optional<access_type>> out;
  for (auto [from, to] : parts.items) {
    // A copy of just this item bounds the parser to it. Where the parser stops is not checked, so
    // tokens left after the expression do not change the type. One entry is pushed for each item,
    // which keeps the result's indexes equal to the column positions.
    const std::vector<token> item(t.begin() + static_cast<long>(from),
                                  t.begin() + static_cast<long>(to));
    parser p(item, r);
    const xtype x = p.expression();
    if (x.s == xtype::state::null)
      out.push_back(access_type::text);
    else if (known(x))
      out.push_back(x.t);
    else
      out.push_back(std::nullopt);
  }
  return out;
}

}  // namespace hb::odbc
