// One column of a record set: where it comes from, its value in the current
// record or the value a caller set, and its binding for add and update.
#pragma once

#include <cstdint>
#include <vector>

#include "connection/column_types.h"
#include "connection/odbc_defs.h"
#include "connection/table_cache.h"
#include "interfaces/field_types.h"

class query_field : public raw_column_info {
 public:
  char table[128] = {};
  char label[128] = {};
  int32_t column = -1;
  std::vector<uint8_t> value;  // its size is the value length
  SQLRETURN fetch_result = 0;
  bool fetched = false;
  SQLRETURN bind_result = 0;
  bool modified = false;
  SQLLEN bind_indicator = 0;

  // Zero-fills the value (keeping its length) and forgets what was read,
  // bound or set.
  void reset();
  // The type table's answer: false for a code without a row.
  bool binding(bool* fixed_size, uint32_t* size) const { return get_column_binding(type_code, fixed_size, size); }
};

void delete_query_field(query_field* field);
