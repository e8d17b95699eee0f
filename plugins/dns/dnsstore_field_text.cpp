// The module's export GetFieldText: the "Event" column of "dns_log" as the
// event type's text.
#include <cstring>

#include <windows.h>

#include "base/module.h"
#include "dns_event.h"
#include "interfaces/harbelt_log.h"

namespace {

// Turns the numeric event type stored in a log record into display text: the number is read from
// the record, mapped by dns_event_text_id to a string resource, and the loaded string is copied
// out. Any other column is declined with 1 before the record is looked at.
constexpr uint32_t kEventTypeField = 22002;
constexpr int kMaxText = 256;

}  // namespace

HB_EXPORT int32_t GetFieldText(harbelt_log* record, int32_t field_id, char* text, int32_t text_size) {
  if (!text) return static_cast<int32_t>(E_POINTER);
  if (field_id != static_cast<int32_t>(kEventTypeField)) return 1;
  if (!record) return static_cast<int32_t>(E_POINTER);
  uint32_t type = 0;
  uint32_t size = sizeof type;
  if (const int32_t rc = record->get_field(kEventTypeField, &type, &size)) return rc;
  char loaded[kMaxText] = {};
  ::module* m = get_module();
  const UINT id = dns_event_text_id(type);
  if (!id || LoadStringA(m ? m->resource_instance : nullptr, id, loaded, sizeof loaded) <= 0) loaded[0] = '\0';
  const size_t length = std::strlen(loaded);
  // The terminator needs room as well: with text_size 8, seven characters fit and eight fail,
  // leaving the caller's buffer unwritten.
  if (text_size <= 0 || length >= static_cast<size_t>(text_size)) return static_cast<int32_t>(E_OUTOFMEMORY);
  std::memcpy(text, loaded, length + 1);
  return 0;
}
