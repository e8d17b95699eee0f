// Where a damaged database goes before a new one takes its place: beside
// it, under a name that says what it is, so a repair can still be tried on
// it. Used by the damaged-file recovery of the connection.
#pragma once

#include "base/string.h"

// Moves the database at path, with the side files of its journal, to
// "<path>.damaged-<local date>" (a number added when a file of that name is
// already kept: an earlier one is never replaced). The kept name, or empty
// when the database could not be moved; the last error then says why.
_string keep_damaged_file(const char* path);
