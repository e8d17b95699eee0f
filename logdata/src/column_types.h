// Column type codes shared with the log viewer's field classes, their SQL
// types and how a query binds them; column names "fld_<id>_<type>".
#pragma once

#include <cstddef>
#include <cstdint>

namespace column_type {
constexpr uint32_t key = 1;
constexpr uint32_t string = 9;
constexpr uint32_t date_time = 11;
constexpr uint32_t record_size = 13;
}  // namespace column_type

// The SQL type text ("INTEGER", "MEMO", ...), null for a code without a row.
const char* get_column_type_text(uint32_t type_code);
// False for a code without a row.
bool get_column_binding(uint32_t type_code, bool* fixed_size, uint32_t* bound_size);
// "fld_%u_%u" from the field id and the type code.
void format_column_name(char* buf, size_t size, int32_t field_id, uint32_t type_code);
