// Bounded writes into a field request and SQL quoting.
#include "fields/cell_text.h"

#include <cstdarg>
#include <cstdio>

bool put_format(field_value_request* request, const char* format, ...) {
  char work[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(work, sizeof work, format, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) >= sizeof work) return false;
  return put_text(request, work, static_cast<size_t>(n));
}

ptrdiff_t quote_sql_text(const char* text, size_t n, char* out, size_t capacity) {
  size_t length = 0;
  for (size_t i = 0; i < n && text[i]; ++i) {
    size_t need = text[i] == '\'' ? 2 : 1;
    if (length + need + 1 > capacity) return -1;
    out[length++] = text[i];
    if (need == 2) out[length++] = '\'';
  }
  if (length + 1 > capacity) return -1;
  out[length] = '\0';
  return static_cast<ptrdiff_t>(length);
}
