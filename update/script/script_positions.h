// Positions the enumeration methods hand to scripts: small numbers that
// name one element of a list, never an address; 0 and any number that
// names nothing mean no element. Used by the script host.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// An application of the description: its index + 1.
long app_position(size_t app_index, size_t app_count);
// The index of an application position; false for 0 or one that names nothing.
bool app_index_of(long position, size_t app_count, size_t* index);

// An entry of an application's component list.
long comp_position(size_t app_index, size_t entry_index);
bool comp_index_of(long position, size_t* app_index, size_t* entry_index);

// A script variable read as a Long (0 when it converts to none).
long read_position(const VARIANT* variable);
// The new position written back in the variable's own kind: a Boolean
// stays a Boolean, anything else becomes a Long.
void write_position(VARIANT* variable, long position);
