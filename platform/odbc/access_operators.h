// The dialect's operators that SQLite spells otherwise or lacks, rewritten
// over a statement's tokens (used by access_dialect.cpp).
#pragma once

#include <vector>

#include "access_tokens.h"

namespace hb::odbc {

// a & b & c becomes hb_cat(a, b, c): Access's & joins texts, where SQLite's
// is a bitwise and. An operand runs to the nearest operator of lower
// precedence (a comparison, and, or, not, a comma, a clause's keyword).
void rewrite_concatenation(std::vector<token>& t);

// Gives each item of a select's list that uses & or / and has no name of
// its own its text as written for a name, so the result's column is labelled
// as the client wrote it, not as the rewrite spells it.
void label_operator_items(std::vector<token>& t);

// Whether a select item t[from, to) ends in a name of its own: "AS name", or
// a name right after an operand ("count(*) n").
bool has_own_name(const std::vector<token>& t, size_t from, size_t to);

}  // namespace hb::odbc
