// What the dialect can tell of a parameter marker: the column it is put in
// (an insert's value list) or compared with (name = ?, ? < name, set name = ?).
#include <strings.h>

#include <cctype>
#include <vector>

#include "access_dialect.h"
#include "driver.h"

namespace hb::odbc {
namespace {

struct word {
  std::string text;  // a name unquoted, an operator, or "?"
  bool name = false;
};

// The statement's words outside its literals; quoted names are names.
std::vector<word> words_of(const std::string& sql) {
  std::vector<word> out;
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'') {
      size_t j = i + 1;
      while (j < sql.size() && !(sql[j] == '\'' && (j + 1 >= sql.size() || sql[j + 1] != '\''))) j += sql[j] == '\'' ? 2 : 1;
      out.push_back({"'", false});
      i = j + 1;
    } else if (c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t j = sql.find(close, i + 1);
      if (j == std::string::npos) break;
      out.push_back({sql.substr(i + 1, j - i - 1), true});
      i = j + 1;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      out.push_back({sql.substr(i, j - i), true});
      i = j;
    } else if ((c == '<' || c == '>' || c == '!') && i + 1 < sql.size() && (sql[i + 1] == '=' || sql[i + 1] == '>')) {
      out.push_back({sql.substr(i, 2), false});
      i += 2;
    } else {
      out.push_back({std::string(1, c), false});
      ++i;
    }
  }
  return out;
}

bool is(const word& w, const char* text) { return strcasecmp(w.text.c_str(), text) == 0; }

bool comparison(const word& w) {
  static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "like"};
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

// The table the statement reads or changes, when it names one.
std::string table_of(const std::vector<word>& w, const std::string& sql) {
  if (w.size() > 2 && is(w[0], "insert") && is(w[1], "into")) return w[2].text;
  if (w.size() > 1 && is(w[0], "update")) return w[1].text;
  if (w.size() > 2 && is(w[0], "delete")) return is(w[1], "from") ? w[2].text : w[1].text;
  if (auto shape = single_table_select(sql)) return shape->table;
  return {};
}

// The column each marker stands for, by marker order ("" when unknown).
std::vector<std::string> marker_columns(const std::vector<word>& w) {
  std::vector<std::string> columns;
  // insert into t (a, b, ...) values (x, y, ...): the markers by position.
  std::vector<std::string> insert_names;
  size_t values_at = 0;
  if (w.size() > 3 && is(w[0], "insert") && w[3].text == "(") {
    size_t i = 4;
    for (; i < w.size() && w[i].text != ")"; ++i)
      if (w[i].name) insert_names.push_back(w[i].text);
    if (i + 2 < w.size() && is(w[i + 1], "values") && w[i + 2].text == "(") values_at = i + 3;
  }
  size_t position = 0;
  int depth = 0;  // inside a value's own parentheses
  for (size_t i = 0; i < w.size(); ++i) {
    if (values_at && i >= values_at) {
      if (w[i].text == "(") ++depth;
      if (w[i].text == ")") --depth;
      if (w[i].text == "," && depth == 0) ++position;
    }
    if (w[i].text != "?") continue;
    std::string column;
    if (values_at && i >= values_at && position < insert_names.size()) {
      column = insert_names[position];
    } else if (i >= 2 && comparison(w[i - 1]) && w[i - 2].name && !keyword(w[i - 2])) {
      column = w[i - 2].text;
    } else if (i + 2 < w.size() && comparison(w[i + 1]) && w[i + 2].name && !keyword(w[i + 2])) {
      column = w[i + 2].text;
    }
    columns.push_back(column);
  }
  return columns;
}

}  // namespace

std::optional<access_type> described_param(stmt_handle* s, int number) {
  if (s->sql.size() != 1 || !s->dbc->db) return std::nullopt;
  const std::vector<word> w = words_of(s->sql[0]);
  const std::string table = table_of(w, s->sql[0]);
  if (table.empty()) return std::nullopt;
  const std::vector<std::string> columns = marker_columns(w);
  if (number < 1 || static_cast<size_t>(number) > columns.size() || columns[number - 1].empty()) return std::nullopt;
  const char* decl = nullptr;
  int autoinc = 0;
  driver_query = true;
  const int rc = sqlite3_table_column_metadata(s->dbc->db, nullptr, table.c_str(), columns[number - 1].c_str(), &decl,
                                               nullptr, nullptr, nullptr, &autoinc);
  driver_query = false;
  if (rc != SQLITE_OK) return std::nullopt;
  return access_type_of(decl ? decl : "", autoinc != 0);
}

}  // namespace hb::odbc
