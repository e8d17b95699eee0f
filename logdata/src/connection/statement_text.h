// Statements are formatted into buffers of fixed sizes; a text that would
// not fit is refused with a trace line instead of running cut short.
#pragma once

#include <cstddef>

// False (and a trace line) when the formatted text does not fit in size
// bytes with its terminator.
bool format_statement(char* buf, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Appends text; false (and a trace line) when the buffer would overflow.
bool append_statement(char* buf, size_t size, const char* text);
