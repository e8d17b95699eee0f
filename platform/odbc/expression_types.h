// The types of a select's computed columns read from their expressions, as
// Access types them: whole operands and operators give whole numbers, a real,
// a division or an average a double, a concatenation a text, currency stays
// currency. Used by statement.cpp to describe a result before any row.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access_tokens.h"
#include "values.h"

namespace hb::odbc {

// The declared type of a table's column; nullopt when there is none.
using column_type_lookup =
    std::function<std::optional<access_type>(const std::string& table, const std::string& column)>;

// For each item of the select list of a select (its tokens, in SQLite's
// words), its type, or nullopt where the expression does not tell (a
// parameter, a subquery, a function of unknown type). A NULL alone is typed
// as a text. Empty for a statement that is not a select or whose list holds
// a star.
std::vector<std::optional<access_type>> select_column_types(const std::vector<token>& tokens,
                                                            const column_type_lookup& lookup);

}  // namespace hb::odbc
