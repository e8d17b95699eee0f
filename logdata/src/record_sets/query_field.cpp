// One column of a record set: its value.
#include "record_sets/query_field.h"

#include <algorithm>

void query_field::reset() {
  std::fill(value.begin(), value.end(), 0);
  fetch_result = 0;
  fetched = false;
  bind_result = 0;
  modified = false;
  bind_indicator = 0;
}

void delete_query_field(query_field* field) { delete field; }
