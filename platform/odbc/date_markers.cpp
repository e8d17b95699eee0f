// Text functions' arguments that are dates when the date their marker is
// bound to makes them so.
#include "date_markers.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <vector>

#include "expression_parser.h"

namespace hb::odbc {
namespace {

constexpr const char* kTextFunctions[] = {"hb_cat", "hb_cstr", "hb_ucase", "hb_lcase"};

bool text_function(const token& t) {
  return t.kind == token_kind::word &&
         std::any_of(std::begin(kTextFunctions), std::end(kTextFunctions), [&](const char* f) { return is_word(t, f); });
}

// The one marker's number in significant tokens [from, to); 0 when there is
// none or more than one, or it stands alone (bound as a text already).
int one_marker(const std::vector<token>& t, size_t from, size_t to) {
  int number = 0, count = 0;
  for (size_t i = from; i < to; ++i) {
    if (!is_marker(t[i])) continue;
    ++count;
    number = t[i].text.size() > 1 ? std::atoi(t[i].text.c_str() + 1) : 0;
  }
  return count == 1 && to - from > 1 ? number : 0;
}

}  // namespace

void mark_date_markers(std::vector<token>& all) {
  // Most statements hold no marker or no text function: nothing to read.
  if (std::none_of(all.begin(), all.end(), is_marker) || std::none_of(all.begin(), all.end(), text_function))
    return;
  std::vector<token> t;
  std::vector<size_t> at;  // each significant token's place in all
  for (size_t i = 0; i < all.size(); ++i)
    if (significant(all[i])) t.push_back(all[i]), at.push_back(i);
  const std::vector<from_table> no_tables;
  const column_type_lookup no_columns = [](const std::string&, const std::string&) {
    return std::optional<access_type>();
  };
  const resolver r{no_tables, no_columns};
  // Text to add before a token of all (the call's name) and after one (its ", n)").
  std::map<size_t, std::string> before, after;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (!text_function(t[i]) || t[i + 1].text != "(") continue;
    const size_t close = closing_paren(t, i + 1, t.size());
    if (close >= t.size()) continue;
    for (auto [from, to] : split_commas(t, i + 2, close)) {
      const int marker = one_marker(t, from, to);
      if (marker <= 0) continue;
      parser untyped(t, r, from, to);
      if (is(untyped.expression(), access_type::datetime)) continue;  // a date whatever is bound
      parser dated(t, r, from, to);
      dated.type_markers_as(access_type::datetime);
      if (!is(dated.expression(), access_type::datetime) || dated.position() != to) continue;
      before[at[from]] += std::string(kBoundDateText) + "(";
      after[at[to - 1]] = ", " + std::to_string(marker) + ")" + after[at[to - 1]];
    }
  }
  if (before.empty()) return;
  std::vector<token> out;
  out.reserve(all.size() + 4 * before.size());
  for (size_t i = 0; i < all.size(); ++i) {
    if (auto b = before.find(i); b != before.end()) splice(out, out.size(), out.size(), tokens_of(b->second));
    out.push_back(std::move(all[i]));
    if (auto a = after.find(i); a != after.end()) splice(out, out.size(), out.size(), tokens_of(a->second));
  }
  all = std::move(out);
}

}  // namespace hb::odbc
