// The texts of the grid's statement: whether a node's statement may take
// filters and a sort column, the sort expression, the composed statement,
// and the check of a stored sort column's name.
#pragma once

#include <string>
#include <vector>

namespace grid_sql {

// Longest statement the grid reads or opens, without its NUL.
constexpr size_t max_statement = 4095;

// No " join ", " group " or " order ", and " where " at most once.
bool qualifies(const std::string& sql);
// The column itself, or for names of more than 5 characters ending "_8"
// or "_4" an expression that orders the stored signed values as unsigned.
std::string sort_expression(const std::string& field);
// Letters, digits and "_" only, not empty: a stored sort column that may go
// into the statement as it is.
bool is_plain_column_name(const std::string& name);
// The table name after the first " from" of a statement's head (trimmed),
// "" when there is none.
std::string table_after_from(const std::string& head);

// The statement with its own where part, then conditions (empty ones
// skipped), each as " ( c ) " joined by " and ", and the order by the sort
// field when it is not empty. A statement that does not qualify comes back
// unchanged. False when the result is longer than max_statement.
bool compose(const std::string& sql, const std::vector<std::string>& conditions,
             const std::string& sort_field, bool ascending, std::string& out);

}  // namespace grid_sql
