// One column of a record set: its value and its binding.
#include "record_sets/query_field.h"

#include <algorithm>

#include "connection/column_types.h"

void query_field::reset() {
  std::fill(value.begin(), value.end(), 0);
  fetch_result = 0;
  fetched = false;
  bind_result = 0;
  modified = false;
  bind_indicator = 0;
}

bool query_field::binding(bool* fixed_size, uint32_t* size) const {
  return get_column_binding(type_code, fixed_size, size);
}

void delete_query_field(query_field* field) { delete field; }
