// The records through which clients describe tables to the engine and read
// its tables back: column and table descriptors, and the table records and
// cache positions that get_first_table and get_next_table hand out.
#pragma once

#include <cstdint>

#include "base/list.h"

// Column flags.
namespace column_flag {
constexpr uint32_t age_column = 1;  // the date-time column the cleaner ages records by
constexpr uint32_t indexed = 2;     // the column gets an index "%s_%d"
}  // namespace column_flag

// Reading flags of a table descriptor.
namespace table_flag {
constexpr uint32_t name = 1;
constexpr uint32_t columns = 2;
constexpr uint32_t limits = 4;
}  // namespace table_flag

struct column_descriptor {
  uint32_t size = sizeof(column_descriptor);
  char* caption = nullptr;  // for creating; the buffer that receives it for reading
  uint32_t caption_size = 0;
  int32_t field_id = 0;
  uint32_t type_code = 0;
  uint32_t flags = 0;
};

struct table_descriptor {
  uint32_t reserved = 0;
  uint32_t flags = 0;
  char* name = nullptr;  // for creating; the buffer that receives it for reading
  uint32_t name_size = 0;
  uint32_t zero_a = 0;
  uint32_t zero_b = 0;
  int32_t first_limit = 0;
  uint32_t column_count = 0;
  column_descriptor* columns = nullptr;
  int32_t second_limit = 0;
  char* description = nullptr;
};

// A column of a table record.
class raw_column_info {
 public:
  virtual ~raw_column_info() = default;
  char name[128] = {};
  char caption[128] = {};
  uint32_t type_code = 0;
  int32_t field_id = -1;
  uint32_t flags = 0;
  char type_name[128] = {};
};

inline void delete_raw_column(raw_column_info* column) { delete column; }
using column_list = _list_t<raw_column_info*, delete_raw_column>;

// A table with its cleanup limits, description and columns.
class raw_table_info {
 public:
  virtual ~raw_table_info() = default;
  char name[128] = {};
  char description[256] = {};
  int32_t first_limit = 0;
  int32_t second_limit = 0;
  column_list columns;
};

inline void delete_raw_table(raw_table_info* table) { delete table; }
using table_list = _list_t<raw_table_info*, delete_raw_table>;
// A position in the engine's table cache as clients hold it; valid until
// the cache is refilled or the table dropped.
using table_node = table_list::node;
using column_node = column_list::node;
