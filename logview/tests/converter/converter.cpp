// A converter module for the column tests: field 1 reads as "value <n>",
// field 2 fills the whole buffer without a terminating NUL, any other
// field is not converted. Built without GetFieldText it stands for a
// module that lacks the export.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "interfaces/harbelt_log.h"

#ifdef WITH_GET_FIELD_TEXT
// Four arguments, as the product's modules declare it; callers pass five.
extern "C" __attribute__((visibility("default"))) int32_t GetFieldText(harbelt_log* record,
                                                                       int32_t field_id, char* text,
                                                                       int32_t text_size) {
  if (!text) return static_cast<int32_t>(0x80004003);  // E_POINTER
  if (field_id == 2) {
    std::memset(text, 'x', static_cast<size_t>(text_size));
    return 0;
  }
  if (field_id != 1) return 1;
  int32_t value = 0;
  uint32_t size = sizeof value;
  if (int32_t rc = record->get_field(1, &value, &size)) return rc;
  std::snprintf(text, static_cast<size_t>(text_size), "value %d", value);
  return 0;
}
#endif

extern "C" __attribute__((visibility("default"))) int converter_test_marker() {
  return 1;
}
