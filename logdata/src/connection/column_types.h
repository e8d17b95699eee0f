// The engine's columns by their field type codes (field_types.h): their SQL
// types, how a query binds them, and their names "fld_<id>_<type>".
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/field_types.h"

// The SQL type text ("INTEGER", "MEMO", ...), null for a code without a row.
const char* get_column_type_text(uint32_t type_code);
// False for a code without a row.
bool get_column_binding(uint32_t type_code, bool* fixed_size, uint32_t* bound_size);
// "fld_%u_%u" from the field id and the type code.
void format_column_name(char* buf, size_t size, int32_t field_id, uint32_t type_code);
