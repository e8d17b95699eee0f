// Where a damaged database goes before a new one takes its place: beside
// it, under a name that says what it is, so a repair can still be tried on
// it. Used by the damaged-file recovery of the connection.
#pragma once

#include <cstddef>

#include "base/string.h"

// How many damaged copies stay beside the database, the newest: a day of
// repeated damage must not fill the disk.
constexpr size_t max_kept_damaged_files = 3;

// Moves the database at path, with the side files of its journal, to
// "<path>.damaged-<local date>" (with "-N", N after the highest number kept
// on any day, when a copy is kept already: an earlier one is never
// replaced), then deletes the oldest kept copies beyond
// max_kept_damaged_files, oldest by their numbers, not their dates: only
// regular files in the database's folder under names of that form, never a
// link. The kept name, or empty when the database or one of its side files
// could not be moved (the database then stays where it was); the last
// error then says why.
_string keep_damaged_file(const char* path);
