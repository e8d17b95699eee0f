// The dialect compares, sorts, groups and removes duplicates of texts
// ignoring case. SQLite does so where a column's collation is NOCASE, as the
// text columns of every table the driver makes now have it; this rewrite
// adds COLLATE NOCASE wherever SQLite would still compare texts by their
// bytes: a text column of a table made before (the file is not changed), and
// texts that no column types (literals, parameters, text functions).
// Comparisons with a number, date or key column stay as they are, so they
// keep their indexes. Used by text_functions.cpp on each statement the
// driver prepares.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "access_tokens.h"

namespace hb::odbc {

// What a table's column holds, for this rewrite: no such column, no text, a
// text compared by its bytes, a text compared ignoring case.
enum class column_text { none, other, binary, nocase };
using column_text_lookup =
    std::function<column_text(const std::string& table, const std::string& column)>;

// The statement's tokens (in SQLite's words) edited so that its text
// comparisons, sorts, groups, distinct rows, min and max and new indexes
// ignore case.
void fold_text_comparisons(std::vector<token>& t, const column_text_lookup& lookup);

}  // namespace hb::odbc
