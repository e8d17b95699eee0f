// The engine's picture of the log database: every table with its cleanup
// limits and description and its columns with field ids, type codes,
// captions and flags; and the two records through which clients describe
// and read tables.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "base/string.h"

// Column flags.
namespace column_flag {
constexpr uint32_t age_column = 1;  // the date-time column the cleaner ages records by
constexpr uint32_t indexed = 2;     // the column gets an index "%s_%d"
}  // namespace column_flag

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

void delete_raw_column(raw_column_info* column);
using column_list = _list_t<raw_column_info*, delete_raw_column>;

class raw_table_info {
 public:
  virtual ~raw_table_info() = default;
  char name[128] = {};
  char description[256] = {};
  int32_t first_limit = 0;
  int32_t second_limit = 0;
  column_list columns;
};

void delete_raw_table(raw_table_info* table);
using table_list = _list_t<raw_table_info*, delete_raw_table>;
// A position in the table cache as clients hold it.
using table_node = table_list::node;
using column_node = column_list::node;
using index_name_list = _list_t<_string>;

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

// Case-insensitive lookups; null when absent.
raw_table_info* find_table(const table_list& tables, const char* name, table_node** node = nullptr);
raw_column_info* find_column(const raw_table_info* table, const char* name, column_node** node = nullptr);
raw_column_info* find_column_by_id(const raw_table_info* table, int32_t field_id, column_node** node = nullptr);
// Fills the descriptor as its flags ask; false without table or descriptor.
bool fill_table_descriptor(const raw_table_info* table, table_descriptor* descriptor, uint32_t flags);

// Settings entries: [PurgeTable] <table> and [ColumnInfo] <column>.
void read_purge_entry(raw_table_info* table);
void read_column_entry(raw_column_info* column);
// The field id and type code from a name "fld_<id>_<type>"; unchanged when
// the name has fewer than three parts.
void parse_column_name(raw_column_info* column);
// The table a statement reads: the word after " from " of a select, or the
// whole text; "" when there is none.
_string table_of_statement(const char* statement);
