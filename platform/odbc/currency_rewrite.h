// Currency computed as exact amounts: a statement (in SQLite's words)
// rewritten so that a sum, an average, and + - * whose result is currency
// are computed on whole ten-thousandths (hb_cursum, hb_curavg, hb_curadd,
// hb_cursub, hb_curmul: the double nearest the exact amount, refused beyond
// the column's range as a stored amount is), and a currency column of a
// table made before, which keeps ten-thousandths, is read as its amount
// (hb_amount) wherever it meets other values. Such a column stays as it is
// stored where the statement writes its numbers as that column keeps them:
// a bare column of the result, and beside a number or a marker in a
// statement of one table.
#pragma once

#include <vector>

#include "access_tokens.h"
#include "expression_types.h"

namespace hb::odbc {

// Rewrites the statement's tokens in place; leaves them as they are when
// nothing in it is currency or it is not a select, insert, update or delete.
void exact_currency(std::vector<token>& t, const column_type_lookup& lookup, bool single_table);

}  // namespace hb::odbc
