// The module's export GetFieldText: the "Action" column of "email_log" as
// the action's text.
#include <cstring>

#include <windows.h>

#include "base/module.h"
#include "interfaces/harbelt_log.h"
#include "mail_event.h"

namespace {

// Reads the action byte from the log record, loads its text into a local buffer and copies it out
// only if it fits whole, passing on the record's own error code.
constexpr uint32_t kActionField = 23007;
constexpr int kMaxText = 256;

}  // namespace

HB_EXPORT int32_t GetFieldText(harbelt_log* record, int32_t field_id, char* text, int32_t text_size) {
  if (!text) return static_cast<int32_t>(E_POINTER);
  if (field_id != static_cast<int32_t>(kActionField)) return 1;
  if (!record) return static_cast<int32_t>(E_POINTER);
  uint8_t actions = 0;
  uint32_t size = sizeof actions;
  if (const int32_t rc = record->get_field(kActionField, &actions, &size)) return rc;
  char loaded[kMaxText] = {};
  ::module* m = get_module();
  if (LoadStringA(m ? m->resource_instance : nullptr, action_text_id(actions), loaded, sizeof loaded) <= 0)
    loaded[0] = '\0';
  const size_t length = std::strlen(loaded);
  // A text of 9 characters needs a text_size of 10 for the terminator; testing for <= 0 first
  // keeps a negative size from becoming huge in the cast.
  if (text_size <= 0 || length >= static_cast<size_t>(text_size)) return static_cast<int32_t>(E_OUTOFMEMORY);
  std::memcpy(text, loaded, length + 1);
  return 0;
}
