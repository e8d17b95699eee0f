// Markers that show as dates when a date is bound to them: a text function's
// argument that is a date exactly when its one marker is (`'x' & (? + 1)`,
// `CStr(iif(c, ?, Null))`). The statement rewrite (statement.cpp) marks them;
// the function that shows them (sql_functions.cpp) reads the marker's binding
// as the statement steps.
#pragma once

#include <string>
#include <vector>

#include "access_tokens.h"

namespace hb::odbc {

// The function that shows such an argument: hb_bound_datetext(value, n), the
// General Date text of value when marker n is bound as a date, else value.
inline constexpr const char* kBoundDateText = "hb_bound_datetext";

// Gives each such argument of hb_cat, hb_cstr, hb_ucase and hb_lcase in the
// statement's tokens (in SQLite's words) to hb_bound_datetext.
void mark_date_markers(std::vector<token>& all);

}  // namespace hb::odbc
