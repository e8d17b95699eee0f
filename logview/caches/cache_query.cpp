// Reading one text from the log database for the lookup caches.
#include "caches/cache_query.h"

#include <cstring>
#include <vector>

bool read_first_text(harbelt_data2* engine, const char* statement, _string& text,
                     uint32_t* length) {
  harbelt_log2* records = nullptr;
  if (!engine || engine->open_query(statement, query_flag::read_only, &records) != 0 || !records)
    return false;
  // The extra byte leaves room for the NUL when the value fills all 4096 bytes.
  std::vector<char> buffer(cache_read_size + 1, '\0');
  uint32_t size = cache_read_size;
  const bool read =
      records->move_first() == 0 && records->get_field_by_index(0, buffer.data(), &size) == 0;
  records->Release();
  if (!read) return false;
  // Keeps the index below inside the buffer if a larger size is reported. A length of 4096 is what
  // read_name takes as too long.
  if (size > cache_read_size) size = cache_read_size;
  buffer[size] = '\0';
  text.assign(buffer.data());
  *length = size;
  return true;
}
