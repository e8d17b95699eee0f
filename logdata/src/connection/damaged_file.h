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
// "<path>.damaged-<local date>" (a number added after the highest of that
// day already kept: an earlier one is never replaced), then deletes the
// oldest kept copies beyond max_kept_damaged_files: only regular files in
// the database's folder under names of that form, never a link. The kept
// name, or empty when the database could not be moved; the last error then
// says why.
_string keep_damaged_file(const char* path);
