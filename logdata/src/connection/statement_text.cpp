// Statements formatted into fixed buffers, refused when they would not fit.
#include "connection/statement_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "module/engine_log.h"

namespace {

// Builds statements in fixed buffers and traces the start of one that does not fit. A refused
// format empties the buffer, while a refused append leaves the earlier text whole.
void refuse(const char* start, size_t size) {
  write_data_log("Error. Statement longer than %u bytes refused: '%.200s...'", static_cast<unsigned>(size), start);
}

}  // namespace

bool format_statement(char* buf, size_t size, const char* format, ...) {
  if (!buf || !size) return false;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, size, format, args);
  va_end(args);
  // vsnprintf returns the length without the terminator, so a result equal to size is already one
  // byte too long.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    refuse(buf, size);
    buf[0] = '\0';
    return false;
  }
  return true;
}

bool append_statement(char* buf, size_t size, const char* text) {
  size_t have = std::strlen(buf);
  size_t add = std::strlen(text);
  if (have + add >= size) {
    refuse(buf, size);
    return false;
  }
  std::memcpy(buf + have, text, add + 1);
  return true;
}
