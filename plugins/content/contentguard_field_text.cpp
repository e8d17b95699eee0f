// The module's export GetFieldText: the "Action" column of "web_log" as item names.
#include <cstring>

#include <windows.h>

#include "base/module.h"
#include "interfaces/harbelt_log.h"
#include "item_tables.h"

namespace {

constexpr uint32_t kActionField = 25002;
constexpr char kUnknown[] = "???";

}  // namespace

HB_EXPORT int32_t GetFieldText(harbelt_log* record, int32_t field_id, char* text, int32_t text_size) {
  if (!text) return static_cast<int32_t>(E_POINTER);
  if (field_id != static_cast<int32_t>(kActionField)) return 1;
  if (!record) return static_cast<int32_t>(E_POINTER);
  int32_t item = -1;
  uint32_t size = sizeof item;
  if (const int32_t rc = record->get_field(kActionField, &item, &size)) return rc;
  if (text_size <= 0) return 0;
  if (item < 0 || item >= kItemCount) {
    const size_t length = strnlen(kUnknown, static_cast<size_t>(text_size) - 1);
    std::memcpy(text, kUnknown, length);
    text[length] = '\0';
    return 0;
  }
  ::module* m = get_module();
  if (LoadStringA(m ? m->resource_instance : nullptr, item_table(true)[item].name_id, text, text_size) <= 0)
    text[0] = '\0';
  return 0;
}
