// The dialect's operators that SQLite spells otherwise or lacks, rewritten
// over a statement's tokens (used by access_dialect.cpp).
#pragma once

#include <vector>

#include "access_tokens.h"

namespace hb::odbc {

// Tokens that end an operand of & (and of the operators that bind tighter):
// every operator of lower precedence and every keyword that starts or ends a
// clause.
bool operand_boundary(const token& t);

// a mod b becomes hb_mod(a, b), which rounds both operands to whole numbers
// first; an operand runs to the nearest operator of lower precedence (+, -,
// &, a comparison, ...), so a mod b * c is a mod (b * c), as Access reads it.
void rewrite_modulo(std::vector<token>& t);

// a + b becomes hb_add(a, b), which joins two texts, adds numbers and
// refuses a text that is no number beside a number; + between two number
// literals stays SQLite's, which adds them as Access does.
void rewrite_addition(std::vector<token>& t);

// a & b & c becomes hb_cat(a, b, c): Access's & joins texts, where SQLite's
// is a bitwise and. An operand runs to the nearest operator of lower
// precedence (a comparison, and, or, not, a comma, a clause's keyword).
void rewrite_concatenation(std::vector<token>& t);

// Access's truth values where they are read as values: a select item or an
// operand in parentheses that is a comparison, Not, And or Or gives -1 for
// true (-(a < b)), a condition stays as SQLite reads it (so its index
// serves it); a subquery read as one value refuses a second row
// (hb_single). In access_truth.cpp.
void rewrite_truth_values(std::vector<token>& t);

// Gives each item of a select's list that uses & or / and has no name of
// its own its text as written for a name, so the result's column is labelled
// as the client wrote it, not as the rewrite spells it.
void label_operator_items(std::vector<token>& t);

// Whether a select item t[from, to) ends in a name of its own: "AS name", or
// a name right after an operand ("count(*) n").
bool has_own_name(const std::vector<token>& t, size_t from, size_t to);

}  // namespace hb::odbc
