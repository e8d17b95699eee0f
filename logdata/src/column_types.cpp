#include "column_types.h"

#include "base/string.h"

namespace {

struct column_type_row {
  uint32_t code;
  const char* sql_type;
  bool fixed_size;
  uint32_t bound_size;
};

constexpr column_type_row type_table[] = {
    {1, "AUTOINCREMENT NOT NULL", true, 4},  // key
    {2, "BYTE", true, 1},                    // byte
    {3, "BYTE", true, 1},                    // char
    {4, "SMALLINT", true, 2},                // word
    {5, "SMALLINT", true, 2},                // short
    {6, "INTEGER", true, 4},                 // dword
    {7, "INTEGER", true, 4},                 // long
    {8, "INTEGER", true, 4},                 // IP address
    {9, "MEMO", false, 0},                   // string
    {10, "LONGBINARY", false, 0},            // binary
    {11, "TIMESTAMP", true, 8},              // date-time
    {12, "GUID", true, 16},                  // GUID
    {13, "INTEGER", true, 4},                // record size
};

const column_type_row* find_row(uint32_t code) {
  for (const auto& row : type_table)
    if (row.code == code) return &row;
  return nullptr;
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
  snprintf_z(buf, size, "fld_%u_%u", static_cast<unsigned>(field_id), type_code);
}
