// Bounded writes into a field request and SQL quoting.
#include "fields/cell_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "fields/custom_field_info.h"

// Writes formatted text and SQL operands into a request's buffer, or reports that they don't fit.
// Both writers build their text in a buffer of their own and check its size before they touch the
// request, so a refused text leaves the old one in place. put_format passes on at most 511
// characters; put_quoted_operand has quote_sql_text double the apostrophes, then adds the
// comparison and the outer quotes.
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
    // The 1 keeps room for the NUL. After -1, out may hold the start of the text without a NUL.
    if (length + need + 1 > capacity) return -1;
    out[length++] = text[i];
    if (need == 2) out[length++] = '\'';
  }
  // Fails only for an empty text with a capacity of 0; the loop has already kept this byte for any
  // other.
  if (length + 1 > capacity) return -1;
  out[length] = '\0';
  return static_cast<ptrdiff_t>(length);
}

// Longest text a string operand quotes, its apostrophes doubled.
constexpr size_t max_operand_text = 4096;

bool put_quoted_operand(field_value_request* request, const char* text, size_t n) {
  const char* prefix;
  if (custom_field_info::is_equality(request->mode))
    prefix = "='";
  else if (custom_field_info::is_inequality(request->mode))
    prefix = "<>'";
  else
    return false;
  const size_t prefix_length = std::strlen(prefix);
  std::vector<char> quoted(max_operand_text + 1);
  ptrdiff_t length = quote_sql_text(text, n, quoted.data(), quoted.size());
  if (length < 0) return false;
  // For it's under equality, 2 for the prefix, 5 for it''s and 1 for the closing quote make 8, so
  // text_size must be at least 9.
  const size_t total = prefix_length + static_cast<size_t>(length) + 1;
  if (total + 1 > request->text_size) return false;
  std::memcpy(request->text, prefix, prefix_length);
  std::memcpy(request->text + prefix_length, quoted.data(), static_cast<size_t>(length));
  request->text[total - 1] = '\'';
  request->text[total] = '\0';
  return true;
}
