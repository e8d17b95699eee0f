// What the dialect can tell of the values a statement writes: the column a
// parameter marker is put in (an insert's value list, by name or by
// position) or compared with (name = ?, ? < name, set name = ?), and the
// currency values it writes, made to keep the column's encoding.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "access_numbers.h"
#include "driver.h"
#include "select_shape.h"

namespace hb::odbc {
namespace {

struct word {
  std::string text;  // a name unquoted, an operator, "?", "'" for a literal, or a number
  bool name = false;
  bool number = false;
  size_t first = 0, last = 0;  // its tokens, [first, last]
  int marker = 0;              // a marker's number, counted from 1
};

bool operand(const word& w) { return w.name || w.number || w.text == ")" || w.text == "?"; }

// "1e-5" is read as "1e", "-" and "5": the number runs on through its
// exponent's sign and digits when they follow without a gap.
size_t number_end(const std::vector<token>& t, size_t i) {
  const std::string& n = t[i].text;
  if (n.size() < 2 || (n.back() != 'e' && n.back() != 'E') ||
      n.find_first_not_of("0123456789.") != n.size() - 1 || i + 2 >= t.size())
    return i;
  const token& sign = t[i + 1];
  const token& digits = t[i + 2];
  if (sign.kind != token_kind::punct || (sign.text != "-" && sign.text != "+") || digits.kind != token_kind::number ||
      digits.text.find_first_not_of("0123456789") != std::string::npos)
    return i;
  return i + 2;
}

// The statement's significant tokens as words: quoted names are names,
// literals "'". A number takes the minus sign before it when that sign
// follows no operand.
std::vector<word> words_of(const std::vector<token>& t) {
  std::vector<word> out;
  int markers = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const token& k = t[i];
    if (!significant(k)) continue;
    word w;
    w.first = w.last = i;
    switch (k.kind) {
      case token_kind::word:
        w.text = k.text;
        w.name = true;
        break;
      case token_kind::dquote:
      case token_kind::bracket:
      case token_kind::backtick:
        w.text = unquote(k);
        w.name = true;
        break;
      case token_kind::string:
      case token_kind::date:
      case token_kind::guid: w.text = "'"; break;
      case token_kind::number:
        w.number = true;
        w.last = i = number_end(t, i);
        w.text = join(t, w.first, w.last + 1);
        // Whatever lies between the sign and the number is not part of it.
        if (!out.empty() && out.back().text == "-" && (out.size() < 2 || !operand(out[out.size() - 2]))) {
          w.first = out.back().first;
          w.text.insert(0, "-");
          out.pop_back();
        }
        break;
      default:
        if (is_marker(k)) {
          // "?N" as the rewrite numbers them; a copy of a marker has its number.
          ++markers;
          w.text = "?";
          w.marker = k.text.size() > 1 ? std::atoi(k.text.c_str() + 1) : markers;
        } else {
          w.text = k.text;
        }
    }
    out.push_back(std::move(w));
  }
  return out;
}

bool is(const word& w, const char* text) { return strcasecmp(w.text.c_str(), text) == 0; }

bool comparison(const word& w) {
  // Not LIKE: its pattern is a text whatever the column holds.
  static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
  for (const char* op : ops)
    if (is(w, op)) return true;
  return false;
}

bool keyword(const word& w) {
  static const char* const words[] = {"select", "from", "where", "and", "or", "not", "set", "values", "like", "is",
                                      "null", "in", "between", "update", "insert", "into", "delete", "order", "by"};
  for (const char* k : words)
    if (is(w, k)) return true;
  return false;
}

bool value_word(const word& w) { return w.text == "?" || w.number; }

// The column a value (marker or number) stands for ("" when unknown), by
// word index, and whether it is stored there or only compared with it.
struct value_column {
  size_t first;
  std::string second;
  bool stored = false;
};

// The column each value stands for: the column an insert puts it in, the
// one it is compared with or set to, or the one a BETWEEN bounds. An insert
// without a column list fills the table's columns in order.
std::vector<value_column> value_columns(const std::vector<word>& w, const std::vector<std::string>& table_columns) {
  std::vector<value_column> columns;
  // An update's assignments lie before its condition.
  size_t where = 0;
  if (!w.empty() && is(w[0], "update"))
    for (where = 0; where < w.size() && !is(w[where], "where");) ++where;
  // insert into t (a, b, ...) values (x, y, ...): the values by position.
  std::vector<std::string> insert_names;
  size_t values_at = 0;
  if (w.size() > 3 && is(w[0], "insert") && w[3].text == "(") {
    size_t i = 4;
    for (; i < w.size() && w[i].text != ")"; ++i)
      if (w[i].name) insert_names.push_back(w[i].text);
    if (i + 2 < w.size() && is(w[i + 1], "values") && w[i + 2].text == "(") values_at = i + 3;
  } else if (w.size() > 4 && is(w[0], "insert") && is(w[3], "values") && w[4].text == "(") {
    insert_names = table_columns;
    values_at = 5;
  }
  auto column_name = [&](size_t i) { return w[i].name && !keyword(w[i]); };
  size_t position = 0;
  int depth = 0;  // inside a value's own parentheses
  for (size_t i = 0; i < w.size(); ++i) {
    if (values_at && i >= values_at) {
      if (w[i].text == "(") ++depth;
      if (w[i].text == ")") --depth;
      if (w[i].text == "," && depth == 0) ++position;
    }
    if (!value_word(w[i])) continue;
    std::string column;
    bool stored = false;
    if (values_at && i >= values_at && position < insert_names.size()) {
      column = insert_names[position];
      stored = true;
    } else if (i >= 2 && comparison(w[i - 1]) && column_name(i - 2)) {
      column = w[i - 2].text;
      stored = i < where && w[i - 1].text == "=";
    } else if (i + 2 < w.size() && comparison(w[i + 1]) && column_name(i + 2)) {
      column = w[i + 2].text;
    } else if (i >= 2 && is(w[i - 1], "between") && column_name(i - 2)) {
      column = w[i - 2].text;
    } else if (i >= 4 && is(w[i - 1], "and") && value_word(w[i - 2]) && is(w[i - 3], "between") && column_name(i - 4)) {
      column = w[i - 4].text;
    }
    columns.push_back({i, column, stored});
  }
  return columns;
}

// A table's column as its declared type describes it, when it has one.
std::optional<column_info> declared_column(dbc_handle* dbc, const std::string& table, const std::string& column) {
  const char* decl = nullptr;
  int autoinc = 0;
  driver_query = true;
  auto lookup = [&] {
    return sqlite3_table_column_metadata(dbc->db, nullptr, table.c_str(), column.c_str(), &decl, nullptr, nullptr,
                                         nullptr, &autoinc);
  };
  int rc = lookup();
  if (rc != SQLITE_OK) {
    // The connection notices a table another one made only when a statement
    // steps: one that reads the schema, then the lookup again.
    sqlite3_exec(dbc->db, "SELECT 1 FROM sqlite_master WHERE 0", nullptr, nullptr, nullptr);
    rc = lookup();
  }
  driver_query = false;
  if (rc != SQLITE_OK) return std::nullopt;
  column_info c;
  set_declared_type(c, decl ? decl : "", autoinc != 0);
  return c;
}

// The declared type of a table's column, when it has one.
std::optional<access_type> column_type(dbc_handle* dbc, const std::string& table, const std::string& column) {
  const auto c = declared_column(dbc, table, column);
  return c ? std::optional<access_type>(c->type) : std::nullopt;
}

// A table's columns in their order, for an insert without a column list.
std::vector<std::string> columns_of(dbc_handle* dbc, const std::vector<word>& w, const std::string& table) {
  std::vector<std::string> out;
  if (w.size() < 4 || !is(w[0], "insert") || !is(w[3], "values")) return out;
  sqlite3_stmt* st = nullptr;
  driver_query = true;
  if (sqlite3_prepare_v2(dbc->db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &st, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  driver_query = false;
  return out;
}

// The markers' columns, by marker number: the first place that names one.
std::vector<value_column> marker_columns(dbc_handle* dbc, const std::vector<word>& w, const std::string& table) {
  std::vector<value_column> out;
  for (const value_column& v : value_columns(w, columns_of(dbc, w, table))) {
    if (w[v.first].text != "?" || w[v.first].marker < 1) continue;
    const size_t n = static_cast<size_t>(w[v.first].marker);
    if (out.size() < n) out.resize(n, value_column{0, {}, false});
    if (out[n - 1].second.empty()) out[n - 1] = v;
  }
  return out;
}

// An expression an insert or update puts into a column: its words [first, last].
struct written_value {
  size_t first, last;
  std::string column;
};

// The expressions from words[from] up to the closing parenthesis or a word
// that ends the list, split at the commas of their own level.
std::vector<std::pair<size_t, size_t>> list_items(const std::vector<word>& w, size_t from,
                                                  std::initializer_list<const char*> enders) {
  std::vector<std::pair<size_t, size_t>> items;
  int depth = 0;
  size_t start = from;
  size_t i = from;
  for (; i < w.size(); ++i) {
    auto ends_here = [&](const char* e) { return is(w[i], e); };
    const bool ender = depth == 0 && std::any_of(enders.begin(), enders.end(), ends_here);
    if (ender || (depth == 0 && w[i].text == ")")) break;
    if (w[i].text == "(") ++depth;
    else if (w[i].text == ")") --depth;
    else if (depth == 0 && w[i].text == ",") {
      if (i > start) items.push_back({start, i - 1});
      start = i + 1;
    }
  }
  if (i > start) items.push_back({start, i - 1});
  return items;
}

// What an update's assignments and an insert's values or select list put
// into which column (an insert without a column list fills the table's
// columns in order).
std::vector<written_value> written_values(const std::vector<word>& w, const std::vector<std::string>& table_columns) {
  std::vector<written_value> out;
  if (w.size() > 3 && is(w[0], "update") && is(w[2], "set")) {
    for (auto [first, last] : list_items(w, 3, {"where"}))
      if (last > first + 1 && w[first].name && w[first + 1].text == "=")
        out.push_back({first + 2, last, w[first].text});
    return out;
  }
  if (w.size() < 4 || !is(w[0], "insert") || !is(w[1], "into")) return out;
  std::vector<std::string> names = table_columns;
  size_t i = 3;
  if (w[i].text == "(") {
    names.clear();
    for (++i; i < w.size() && w[i].text != ")"; ++i)
      if (w[i].name) names.push_back(w[i].text);
    ++i;
  }
  std::vector<std::pair<size_t, size_t>> items;
  if (i + 1 < w.size() && is(w[i], "values") && w[i + 1].text == "(") {
    items = list_items(w, i + 2, {});
  } else if (i < w.size() && is(w[i], "select")) {
    size_t start = i + 1;
    if (start < w.size() && (is(w[start], "distinct") || is(w[start], "all"))) ++start;
    items = list_items(w, start, {"from", "where", "group", "order", "union", "limit"});
    // A star hides which item goes into which column.
    for (auto [first, last] : items)
      if (w[last].text == "*") return out;
  }
  for (size_t k = 0; k < items.size() && k < names.size(); ++k)
    out.push_back({items[k].first, items[k].second, names[k]});
  return out;
}

// The markers a text function takes by themselves (hb_cat's operands, the
// argument of CStr, UCase or LCase), by number from 1 at k - 1.
std::vector<bool> text_markers(const std::vector<word>& w) {
  std::vector<bool> out;
  std::vector<bool> text_call;  // for each open parenthesis
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i].text == "(") {
      const bool text = i > 0 && w[i - 1].name &&
                        (is(w[i - 1], "hb_cat") || is(w[i - 1], "hb_cstr") || is(w[i - 1], "hb_ucase") ||
                         is(w[i - 1], "hb_lcase"));
      text_call.push_back(text);
    } else if (w[i].text == ")") {
      if (!text_call.empty()) text_call.pop_back();
    } else if (w[i].text == "?" && w[i].marker > 0 && !text_call.empty() && text_call.back() &&
               (w[i - 1].text == "(" || w[i - 1].text == ",") && i + 1 < w.size() &&
               (w[i + 1].text == "," || w[i + 1].text == ")")) {
      if (out.size() < static_cast<size_t>(w[i].marker)) out.resize(static_cast<size_t>(w[i].marker));
      out[static_cast<size_t>(w[i].marker) - 1] = true;
    }
  }
  return out;
}

}  // namespace

long described_param_size(stmt_handle* s, int number) {
  if (number < 1 || static_cast<size_t>(number) > s->marker_sizes.size()) return 0;
  return s->marker_sizes[static_cast<size_t>(number) - 1];
}
// Read from the first words alone, not a word list: every statement asks.
std::string statement_table(const std::vector<token>& t) {
  const size_t a = next_sig(t, 0), b = a < t.size() ? next_sig(t, a + 1) : t.size(),
               c = b < t.size() ? next_sig(t, b + 1) : t.size();
  auto name = [&](size_t i) { return i < t.size() ? unquote(t[i]) : std::string(); };
  if (a < t.size() && is_word(t[a], "insert")) return b < t.size() && is_word(t[b], "into") ? name(c) : std::string();
  if (a < t.size() && is_word(t[a], "update")) return name(b);
  if (a < t.size() && is_word(t[a], "delete")) return b < t.size() && is_word(t[b], "from") ? name(c) : name(b);
  if (auto shape = single_table_select(t)) return shape->table;
  return {};
}

std::optional<access_type> described_param(stmt_handle* s, int number) {
  if (number < 1 || static_cast<size_t>(number) > s->marker_types.size()) return std::nullopt;
  return s->marker_types[static_cast<size_t>(number) - 1];
}

void describe_markers(stmt_handle* s, const std::vector<token>& t, const std::string& table) {
  s->marker_types.clear();
  s->marker_sizes.clear();
  s->marker_compared.clear();
  s->marker_text.clear();
  if (!s->dbc->db || std::none_of(t.begin(), t.end(), is_marker)) return;
  const std::vector<word> w = words_of(t);
  s->marker_text = text_markers(w);
  if (table.empty()) return;
  for (const value_column& v : marker_columns(s->dbc, w, table)) {
    const auto c = v.second.empty() ? std::nullopt : declared_column(s->dbc, table, v.second);
    s->marker_types.push_back(c ? std::optional<access_type>(c->type) : std::nullopt);
    s->marker_sizes.push_back(c ? c->size : 0);
    s->marker_compared.push_back(c && !v.stored);
  }
}

void scale_currency_literals(dbc_handle* dbc, std::vector<token>& t, const std::string& table) {
  if (table.empty() ||
      std::none_of(t.begin(), t.end(), [](const token& k) { return k.kind == token_kind::number; }))
    return;
  const std::vector<word> w = words_of(t);
  const auto values = value_columns(w, columns_of(dbc, w, table));
  // From the last, so the earlier ones keep their tokens' places.
  for (auto v = values.rbegin(); v != values.rend(); ++v) {
    const word& number = w[v->first];
    if (!number.number || v->second.empty() || column_type(dbc, table, v->second) != access_type::scaled_currency)
      continue;
    if (auto scaled = currency_from_text(number.text))
      splice(t, number.first, number.last + 1, tokens_of(std::to_string(*scaled)));
  }
}

namespace {
// The function that converts a value written into a date, number or GUID
// column as Access does, refusing a text of another kind (sql_values.cpp).
const char* written_conversion(access_type t) {
  switch (t) {
    case access_type::datetime: return "hb_date_in(";
    case access_type::double_:
    case access_type::single_: return "hb_real_in(";
    case access_type::guid: return "hb_guid_in(";
    default: return nullptr;
  }
}
}  // namespace

void keep_written_values(dbc_handle* dbc, std::vector<token>& t, const std::string& table) {
  // Only an insert or an update writes values: a read is not looked at.
  const size_t first = next_sig(t, 0);
  if (table.empty() || first >= t.size() || (!is_word(t[first], "insert") && !is_word(t[first], "update")))
    return;
  const std::vector<word> w = words_of(t);
  const std::vector<written_value> values = written_values(w, columns_of(dbc, w, table));
  // The value's tokens between a function's name and its closing parenthesis.
  auto wrap = [&](size_t from, size_t to, const std::string& call) {
    splice(t, to, to, tokens_of(")"));
    splice(t, from, from, tokens_of(call));
  };
  // From the last, so the earlier ones keep their tokens' places.
  for (auto v = values.rbegin(); v != values.rend(); ++v) {
    const word& first = w[v->first];
    const bool single = v->first == v->last;
    // A marker's value is bound as its column keeps it.
    if (single && first.text == "?") continue;
    const auto type = column_type(dbc, table, v->column);
    if (!type) continue;
    const size_t from = first.first, to = w[v->last].last + 1;
    if (is_currency(*type)) {
      // A literal is the amount already (or written in ten-thousandths for a
      // column made before); a computed value is rounded, or turned into
      // ten-thousandths.
      const char* keep = *type == access_type::currency ? "hb_currency(" : "hb_scaled(";
      if (!single || (!first.number && first.text != "'")) wrap(from, to, keep);
    } else if (whole_column(*type) || *type == access_type::bit) {
      // A number literal is written as the column keeps it, anything else
      // goes through the function that does the same.
      cell_value literal;
      literal.type = SQLITE_TEXT;
      literal.bytes = first.text;
      const auto number = single && first.number ? number_of(literal) : std::nullopt;
      const auto kept = number ? kept_number(*type, *number) : std::nullopt;
      if (kept) splice(t, from, to, tokens_of(std::to_string(kept->i)));
      else if (!number) wrap(from, to, *type == access_type::bit ? "hb_yesno(" : "hb_whole(");
    } else if (const char* convert = written_conversion(*type)) {
      wrap(from, to, convert);
    }
  }
}

}  // namespace hb::odbc
