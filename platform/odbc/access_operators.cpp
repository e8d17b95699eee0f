// Access's & operator rewritten as the concatenation function hb_cat, and
// the items that use a rewritten operator labelled as written.
#include "access_operators.h"

#include "access_functions.h"

#include <algorithm>
#include <iterator>

namespace hb::odbc {

bool operand_boundary(const token& t) {
  if (t.kind == token_kind::punct) {
    // The tokenizer yields "<=" or "<>" as one token, so each is compared whole. Arithmetic signs,
    // & and parentheses are absent from the list, so they stay inside an operand.
    static const char* const ops[] = {",", "=", "==", "<>", "!=", "<", ">", "<=", ">=", ";"};
    return std::any_of(std::begin(ops), std::end(ops),
                       [&](const char* op) { return t.text == op; });
  }
  // Entries must be lower case, since the lookup folds only the token's text. Only word tokens are
  // looked up: from ends an operand, while [from] is a name and stays in one.
  static const word_list words{
      "and",   "or",     "not",       "like",   "is",    "in",     "between", "select", "distinct",
      "all",   "top",    "percent",   "from",   "where", "group",  "by",      "having", "order",
      "as",    "on",     "join",      "inner",  "left",  "right",  "outer",   "cross",  "when",
      "then",  "else",   "end",       "case",   "set",   "values", "asc",     "desc",   "limit",
      "union", "except", "intersect", "escape", "into",  "insert", "update",  "delete", "exists"};
  return words.has(t);
}

namespace {

bool is_ampersand(const token& t) {
  return t.kind == token_kind::punct && t.text == "&";
}

// Declared ahead because it and emit_run call each other, one level of parentheses deeper each
// time.
std::vector<token> rewritten(const std::vector<token>& t, size_t from, size_t to);

// One run of tokens between boundaries, its parenthesized groups rewritten:
// when & joins operands at its own level, the run becomes hb_cat(...).
void emit_run(const std::vector<token>& t, size_t from, size_t to, std::vector<token>& out) {
  // Starts with one empty operand and gains one at each & of this level, so a size of 1 means that
  // no & was met. a & (b & c) collects two operands and comes out as hb_cat(a, (hb_cat(b, c))).
  std::vector<std::vector<token>> operands(1);
  for (size_t i = from; i < to; ++i) {
    if (t[i].text == "(") {
      // When nothing closes the group, close equals to: the rest is taken as its inside, no
      // closing token is copied and the loop ends.
      const size_t close = closing_paren(t, i, to);
      operands.back().push_back(t[i]);
      const std::vector<token> inner = rewritten(t, i + 1, close);
      operands.back().insert(operands.back().end(), inner.begin(), inner.end());
      if (close < to) operands.back().push_back(t[close]);
      i = close;
    } else if (is_ampersand(t[i])) {
      operands.emplace_back();
    } else {
      operands.back().push_back(t[i]);
    }
  }
  // Nothing to join here, but the groups inside may have changed, so the collected copy is written
  // and not the source range.
  if (operands.size() == 1) {
    out.insert(out.end(), operands[0].begin(), operands[0].end());
    return;
  }
  // Spaces around the run stay outside the call.
  auto& first = operands.front();
  // Leading blanks and comments go out before the name: the run " a & b " between select and from
  // becomes " hb_cat(a, b) ".
  size_t lead = 0;
  while (lead < first.size() && !significant(first[lead])) ++lead;
  out.insert(out.end(), first.begin(), first.begin() + static_cast<long>(lead));
  first.erase(first.begin(), first.begin() + static_cast<long>(lead));
  auto& last = operands.back();
  size_t trail = last.size();
  while (trail > 0 && !significant(last[trail - 1])) --trail;
  // Copied before the resize below drops them, and written after the closing parenthesis so that
  // the next keyword stays apart from the call.
  const std::vector<token> after(last.begin() + static_cast<long>(trail), last.end());
  last.resize(trail);
  out.push_back({token_kind::word, "hb_cat"});
  out.push_back({token_kind::punct, "("});
  for (size_t k = 0; k < operands.size(); ++k) {
    if (k) {
      out.push_back({token_kind::punct, ","});
      out.push_back({token_kind::space, " "});
    }
    const auto& operand = operands[k];
    auto first_sig = std::find_if(operand.begin(), operand.end(), significant);
    // base() of the reverse search is one past the last significant token. For an operand of
    // blanks alone the two iterators cross, and the test below then writes nothing.
    auto last_sig = std::find_if(operand.rbegin(), operand.rend(), significant).base();
    if (first_sig < last_sig) out.insert(out.end(), first_sig, last_sig);
  }
  out.push_back({token_kind::punct, ")"});
  out.insert(out.end(), after.begin(), after.end());
}

// Cuts t[from, to) at the boundaries, hands each run to emit_run and copies the boundary itself
// unchanged. So a & b = c & d becomes hb_cat(a, b) = hb_cat(c, d), the comparison staying outside
// both calls.
std::vector<token> rewritten(const std::vector<token>& t, size_t from, size_t to) {
  std::vector<token> out;
  size_t run = from;
  for (size_t i = from; i < to; ++i) {
    if (t[i].text == "(") {
      // A group is stepped over whole, so a comma or keyword inside it does not cut the run around
      // it; emit_run rewrites its inside later.
      i = closing_paren(t, i, to);
      continue;
    }
    if (!operand_boundary(t[i])) continue;
    emit_run(t, run, i, out);
    out.push_back(t[i]);
    run = i + 1;
  }
  // The last run has no boundary after it to trigger its output.
  emit_run(t, run, to, out);
  return out;
}

// The operators, words and functions the rewrite spells otherwise in
// t[from, to): a call of a function whose name SQLite knows by another (the
// function table's).
bool rewritten_operator(const std::vector<token>& t, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    const token& x = t[i];
    // A word counts as a call only when the next significant token, still inside the item, is a
    // parenthesis; the range test comes first so that the index is valid.
    if (x.kind == token_kind::word && next_sig(t, i + 1) < to && t[next_sig(t, i + 1)].text == "(")
      if (const access_function* f = dialect_function(x.text); f && lower(x.text) != f->sqlite) return true;
    // Literals the dialect spells otherwise: dates, double-quoted texts, GUIDs.
    if (x.kind == token_kind::date || x.kind == token_kind::dquote || x.kind == token_kind::guid) return true;
    // Looked for at any depth, so an item that holds a subquery counts through its select.
    if ((x.kind == token_kind::punct && (x.text == "&" || x.text == "/" || x.text == "+")) || is_word(x, "mod") ||
        is_word(x, "true") || is_word(x, "false") || is_word(x, "top") || is_word(x, "select"))
      return true;
  }
  return false;
}

}  // namespace

bool has_own_name(const std::vector<token>& t, size_t from, size_t to) {
  std::vector<size_t> sig;
  for (size_t i = from; i < to; ++i)
    if (significant(t[i])) sig.push_back(i);
  // A name of its own needs an operand before it, so a single token is the operand itself.
  if (sig.size() < 2) return false;
  const token& last = t[sig.back()];
  const token& before = t[sig[sig.size() - 2]];
  if (is_word(before, "as")) return true;
  const bool name = last.kind == token_kind::word || last.kind == token_kind::bracket ||
                    last.kind == token_kind::backtick || last.kind == token_kind::dquote;
  // What may stand before a bare name. In "count(*) n" it is the parenthesis, so n is a name; in
  // "a & b" it is the operator, so b is an operand.
  const bool operand_end =
      before.text == ")" || before.kind == token_kind::number ||
      before.kind == token_kind::string || before.kind == token_kind::bracket ||
      (before.kind == token_kind::word && !operand_boundary(before) && !is_word(before, "mod"));
  // The last word must not be a keyword: "case when a then b end" ends in end, which names
  // nothing.
  return name && operand_end && !operand_boundary(last) && !is_word(last, "mod");
}

void label_operator_items(std::vector<token>& t) {
  size_t i = next_sig(t, 0);
  // Only the list of a select that opens the statement is labelled; selects in parentheses keep
  // theirs.
  if (i >= t.size() || !is_word(t[i], "select")) return;
  i = next_sig(t, i + 1);
  if (i < t.size() && (is_word(t[i], "distinct") || is_word(t[i], "all"))) i = next_sig(t, i + 1);
  if (i < t.size() && is_word(t[i], "top")) {
    // Steps over the count, taken as one token, to what follows it.
    i = next_sig(t, next_sig(t, i + 1) + 1);
    if (i < t.size() && is_word(t[i], "percent")) i = next_sig(t, i + 1);
  }
  std::vector<std::pair<size_t, size_t>> items;
  size_t start = i;
  int depth = 0;
  // Runs one step past the last token so that a select without FROM still closes its last item;
  // end is tested first, so t[i] is not read there.
  for (; i <= t.size(); ++i) {
    const bool end = i == t.size() || (depth == 0 && is_word(t[i], "from"));
    if (!end && t[i].text == "(")
      ++depth;
    else if (!end && t[i].text == ")")
      --depth;
    if (end || (depth == 0 && t[i].text == ",")) {
      items.push_back({start, i});
      start = i + 1;
      if (end) break;
    }
  }
  // From the last, so the earlier items stay where they were.
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    auto [from, to] = *item;
    if (!rewritten_operator(t, from, to) || has_own_name(t, from, to))
      continue;
    // Taken from the tokens as they stand, so this has to run before & becomes hb_cat, or the
    // label would read hb_cat(a, b).
    const std::string label = trim(join(t, from, to));
    // A closing bracket in the label would end the bracketed name early, so such an item goes
    // without one.
    if (label.empty() || label.find(']') != std::string::npos) continue;
    while (to > from && !significant(t[to - 1])) --to;
    const token name[] = {{token_kind::space, " "},
                          {token_kind::word, "AS"},
                          {token_kind::space, " "},
                          {token_kind::bracket, "[" + label + "]"}};
    // Placed before the item's trailing blanks: "a & b from t" becomes "a & b AS [a & b] from t".
    t.insert(t.begin() + static_cast<long>(to), std::begin(name), std::end(name));
  }
}

void rewrite_concatenation(std::vector<token>& t) {
  // Without an & the tokens are left untouched and no copy is built.
  if (std::none_of(t.begin(), t.end(), is_ampersand)) return;
  // The whole vector is replaced, so token indices taken before this call no longer hold.
  t = rewritten(t, 0, t.size());
}

}  // namespace hb::odbc
