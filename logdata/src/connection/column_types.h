// The engine's columns by their field type codes (field_types.h): their SQL
// types, how a query binds them, and their names "fld_<id>_<type>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "interfaces/field_types.h"

namespace column_types {

struct column_type_row {
  uint32_t code;
  const char* sql_type;
  bool fixed_size;
  uint32_t bound_size;
};

inline constexpr column_type_row type_table[] = {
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

constexpr const column_type_row* find_row(uint32_t code) {
  if (code == 0 || code > std::size(type_table)) return nullptr;
  return &type_table[code - 1];
}

}  // namespace column_types

// The SQL type text ("INTEGER", "MEMO", ...), null for a code without a row.
inline const char* get_column_type_text(uint32_t type_code) {
  const column_types::column_type_row* row = column_types::find_row(type_code);
  return row ? row->sql_type : nullptr;
}

// False for a code without a row.
inline bool get_column_binding(uint32_t type_code, bool* fixed_size, uint32_t* bound_size) {
  const column_types::column_type_row* row = column_types::find_row(type_code);
  if (!row) return false;
  if (fixed_size) *fixed_size = row->fixed_size;
  if (bound_size) *bound_size = row->bound_size;
  return true;
}

// "fld_%u_%u" from the field id and the type code.
void format_column_name(char* buf, size_t size, int32_t field_id, uint32_t type_code);
