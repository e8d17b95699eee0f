// The engine's column names.
#include "connection/column_types.h"

#include "base/string.h"

void format_column_name(char* buf, size_t size, int32_t field_id, uint32_t type_code) {
  snprintf_z(buf, size, column_name_format, static_cast<unsigned>(field_id), type_code);
}
