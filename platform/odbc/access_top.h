// SELECT [DISTINCT] TOP n [PERCENT]: the first rows of a select as SQLite's
// LIMIT, with the rows that tie with the last one on the ORDER BY, as Access
// gives them.
#pragma once

#include <string>
#include <vector>

#include "access_tokens.h"

namespace hb::odbc {

// Rewrites every TOP of the statement; false with a message on a TOP it
// cannot take.
bool rewrite_top(std::vector<token>& t, std::string& error);

}  // namespace hb::odbc
