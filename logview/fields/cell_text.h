// What the typed fields share to write into a request: bounded copies and
// formats (a text that does not fit leaves the buffer as it was), the
// value's bytes as numbers, and SQL text with its apostrophes doubled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "interfaces/field_request.h"

// Copies n bytes and a NUL when they fit in text_size; false otherwise.
inline bool put_text(field_value_request* request, const char* text, size_t n) {
  if (n + 1 > request->text_size) return false;
  std::memcpy(request->text, text, n);
  request->text[n] = '\0';
  return true;
}

inline bool put_text(field_value_request* request, const char* text) {
  return put_text(request, text, std::strlen(text));
}

// Formats into a work buffer of 512 bytes, then as put_text.
bool put_format(field_value_request* request, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The first n (at most 8) bytes in little-endian order, zero-extended.
inline uint64_t zero_extended(const uint8_t* value, uint32_t n) {
  uint64_t v = 0;
  for (uint32_t i = n; i-- > 0;) v = (v << 8) | value[i];
  return v;
}

inline uint32_t read_u32(const uint8_t* value) {
  uint32_t v;
  std::memcpy(&v, value, 4);
  return v;
}

// Text for a quoted SQL literal: up to n bytes of text (stopping at a NUL),
// each apostrophe doubled, into out with a NUL. The length written, or -1
// when it needs more than capacity bytes with the NUL.
ptrdiff_t quote_sql_text(const char* text, size_t n, char* out, size_t capacity);

// "='<text>'" or "<>'<text>'" from up to n bytes of text (at most 4096),
// quoted for SQL; false when the mode asks for neither comparison or the
// operand does not fit.
bool put_quoted_operand(field_value_request* request, const char* text, size_t n);
