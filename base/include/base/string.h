// The byte string of the system's code: a NUL-terminated ANSI (UTF-8) text
// in a malloc'd block that grows in steps of 50 bytes.
#pragma once

#include <cstdarg>

#include <windows.h>

#include "base/ptr.h"

class _string : public _ptr_t<char> {
 public:
  static constexpr int32_t text_step = 50;

  _string() = default;
  _string(const char* text);
  _string(const _string& other);
  _string(_string&& other) noexcept = default;
  _string& operator=(const _string& other);
  _string& operator=(_string&& other) noexcept = default;
  _string& operator=(const char* text);
  ~_string() override = default;

  // Replaces the text by size - 1 bytes of text and a NUL (size -1: the
  // whole text). A null text leaves the string without a block.
  char* assign(const char* text, int32_t size = -1);
  // Adds count bytes of text (count -1: the whole text), padding a shorter
  // text with NULs.
  char* append(const char* text, int32_t count = -1);
  // Length of the text itself (the size field also counts the NUL).
  int32_t length() const;
  // Replaces the text by a string resource (null instance: the module's
  // resource instance).
  char* load_string(UINT id, HINSTANCE instance = nullptr);

  // The text, or "" when there is no block.
  const char* c_str() const { return data ? data : ""; }
  bool empty() const { return !data || !*data; }
};

// Formats into buf, always NUL-terminated at buf[size - 1]. Returns the
// formatter's count, -1 when the text was cut, 0 for no buffer.
int snprintf_z(char* buf, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vsnprintf_z(char* buf, size_t size, const char* format, va_list args);
