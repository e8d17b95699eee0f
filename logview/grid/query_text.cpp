// Composition of the grid's statement from the node's statement, its
// conditions and its sort column.
#include "grid/query_text.h"

#include <cctype>

#include "util/log_util.h"

namespace grid_sql {

bool qualifies(const std::string& sql) { return is_plain_unordered_query(sql.c_str()); }

std::string sort_expression(const std::string& field) {
  const size_t n = field.size();
  if (n <= 5 || field[n - 2] != '_') return field;
  const char* modulus = field[n - 1] == '8' ? "4294967296" : field[n - 1] == '4' ? "65536" : nullptr;
  if (!modulus) return field;
  return "iif(" + field + ">=0," + field + "," + modulus + "+" + field + ")";
}

bool is_plain_column_name(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

std::string table_after_from(const std::string& head) {
  const size_t at = head.find(" from");
  if (at == std::string::npos) return "";
  size_t b = at + 5, e = head.size();
  while (b < e && std::isspace(static_cast<unsigned char>(head[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(head[e - 1]))) --e;
  return head.substr(b, e - b);
}

bool compose(const std::string& sql, const std::vector<std::string>& conditions,
             const std::string& sort_field, bool ascending, std::string& out) {
  if (!qualifies(sql)) {
    out = sql;
    return out.size() <= max_statement;
  }
  _string head, where, order;
  split_sql(sql.c_str(), head, where, order);
  std::vector<std::string> all;
  if (!where.empty()) all.emplace_back(where.c_str());
  for (const std::string& c : conditions)
    if (!c.empty()) all.push_back(c);
  out = head.c_str();
  for (size_t i = 0; i < all.size(); ++i) out += (i ? " and " : " where ") + (" ( " + all[i] + " ) ");
  if (!sort_field.empty())
    out += " order by " + sort_expression(sort_field) + (ascending ? " asc" : " desc");
  return out.size() <= max_statement;
}

}  // namespace grid_sql
