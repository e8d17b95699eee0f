// The module's export GetFieldText: the "Blocking Reason" column of "ads_log" as text.
#include <cstring>

#include <windows.h>

#include "bannerguard_ids.h"
#include "base/module.h"
#include "interfaces/harbelt_log.h"

namespace {

// Turns the reason number stored in a log record into a text from the module's string table.
// GetFieldText reads the number, picks a string id for 12 to 15 and loads it into the caller's
// buffer; other numbers become "?".
constexpr int32_t kReasonField = 20002;
constexpr char kUnknown[] = "?";

// Needs a size of at least 1, since size - 1 is taken as unsigned; the caller has returned before
// this for less. Size 4 cuts "abcdef" to "abc" and its NUL.
void copy_cut(char* out, int32_t size, const char* text) {
  const size_t length = strnlen(text, static_cast<size_t>(size) - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace

HB_EXPORT int32_t GetFieldText(harbelt_log* record, int32_t field_id, char* text,
                               int32_t text_size) {
  if (!text) return static_cast<int32_t>(E_POINTER);
  // Other fields are answered with 1 before the record is touched, so they may come with a null
  // record.
  if (field_id != kReasonField) return 1;
  if (!record) return static_cast<int32_t>(E_POINTER);
  int32_t reason = -1;
  uint32_t size = sizeof reason;
  if (const int32_t rc = record->get_field(kReasonField, &reason, &size)) return rc;
  if (text_size <= 0) return 0;
  UINT id = 0;
  switch (reason) {
    case 12: id = IDS_REASON_IMAGE; break;
    case 13: id = IDS_REASON_REQUEST; break;
    case 14: id = IDS_REASON_URL; break;
    case 15: id = IDS_REASON_SIZE; break;
    default: copy_cut(text, text_size, kUnknown); return 0;
  }
  ::module* m = get_module();
  // LoadStringA cuts the text to the buffer and closes it with a NUL. When it finds no string the
  // result is an empty text, still with 0 returned.
  if (LoadStringA(m ? m->resource_instance : nullptr, id, text, text_size) <= 0) text[0] = '\0';
  return 0;
}
