// The SQL type and the binding of each field type the engine stores.
#include "connection/column_types.h"

#include <iterator>

#include "base/string.h"

namespace {

struct column_type_row {
  uint32_t code;
  const char* sql_type;
  bool fixed_size;
  uint32_t bound_size;
};

constexpr column_type_row type_table[] = {
    {field_type::key, "AUTOINCREMENT NOT NULL", true, 4},
    {field_type::byte, "BYTE", true, 1},
    {field_type::character, "BYTE", true, 1},
    {field_type::word, "SMALLINT", true, 2},
    {field_type::short_int, "SMALLINT", true, 2},
    {field_type::dword, "INTEGER", true, 4},
    {field_type::long_int, "INTEGER", true, 4},
    {field_type::ip_address, "INTEGER", true, 4},
    {field_type::string, "MEMO", false, 0},
    {field_type::binary, "LONGBINARY", false, 0},
    {field_type::date_time, "TIMESTAMP", true, 8},
    {field_type::guid, "GUID", true, 16},
    {field_type::record_size, "INTEGER", true, 4},
};

// The rows stand in code order from 1, so a code is its own index: this
// look-up runs for every column of every record written.
constexpr bool in_code_order() {
  for (size_t i = 0; i < std::size(type_table); ++i)
    if (type_table[i].code != i + 1) return false;
  return true;
}
static_assert(in_code_order());

const column_type_row* find_row(uint32_t code) {
  if (code == 0 || code > std::size(type_table)) return nullptr;
  return &type_table[code - 1];
}

}  // namespace

const char* get_column_type_text(uint32_t type_code) {
  const column_type_row* row = find_row(type_code);
  return row ? row->sql_type : nullptr;
}

bool get_column_binding(uint32_t type_code, bool* fixed_size, uint32_t* bound_size) {
  const column_type_row* row = find_row(type_code);
  if (!row) return false;
  if (fixed_size) *fixed_size = row->fixed_size;
  if (bound_size) *bound_size = row->bound_size;
  return true;
}

void format_column_name(char* buf, size_t size, int32_t field_id, uint32_t type_code) {
  snprintf_z(buf, size, column_name_format, static_cast<unsigned>(field_id), type_code);
}
