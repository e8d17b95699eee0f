// The byte string's growth, assignment and appending, and the printf helpers that always terminate.
#include "base/string.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies count bytes like the run-time library's byte copy: stops at the
// source's NUL and pads the rest with NULs.
void copy_bytes(char* dst, const char* src, size_t count) { std::strncpy(dst, src, count); }

}  // namespace

_string::_string(const char* text) { assign(text, -1); }

_string::_string(const _string& other) : _ptr_t<char>() {
  if (other.data) assign(other.data, -1);
}

_string& _string::operator=(const _string& other) {
  if (this != &other) assign(other.data, -1);
  return *this;
}

_string& _string::operator=(const char* text) {
  assign(text, -1);
  return *this;
}

char* _string::assign(const char* text, int32_t size) {
  // Build the new block before freeing the old one, so a string's own text
  // may be assigned to it.
  if (!text) {
    clear();
    return nullptr;
  }
  if (size < 0) size = static_cast<int32_t>(std::strlen(text)) + 1;
  if (size == 0) size = 1;
  int32_t cap = round_up(size, text_step);
  char* block = static_cast<char*>(std::malloc(cap));
  copy_bytes(block, text, size - 1);
  block[size - 1] = '\0';
  std::free(data);
  data = block;
  capacity = cap;
  this->size = size;
  return data;
}

char* _string::append(const char* text, int32_t count) {
  if (!text) text = "";
  if (count < 0) count = static_cast<int32_t>(std::strlen(text));
  int32_t current = length();
  int32_t needed = current + count + 1;
  if (needed >= capacity) {
    int32_t cap = round_up(needed, text_step);
    data = static_cast<char*>(std::realloc(data, cap));
    capacity = cap;
  }
  copy_bytes(data + current, text, count);
  data[current + count] = '\0';
  size = needed;
  return data;
}

int32_t _string::length() const { return data ? static_cast<int32_t>(std::strlen(data)) : 0; }

int vsnprintf_z(char* buf, size_t size, const char* format, va_list args) {
  if (!buf || size == 0) return 0;
  int n = std::vsnprintf(buf, size, format, args);
  buf[size - 1] = '\0';
  // The platform's formatter reports -1 only when the text exceeds the
  // buffer; a text that exactly fills it is counted (and loses its last
  // byte to the NUL).
  if (n < 0 || static_cast<size_t>(n) > size) return -1;
  return n;
}

int snprintf_z(char* buf, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf_z(buf, size, format, args);
  va_end(args);
  return n;
}
