// Byte counts as the texts the progress pages show.
#include <cstdio>

#include <windows.h>

#include "base/module.h"
#include "update/core/text_helpers.h"

namespace {

constexpr UINT kBytesText = 177;
constexpr UINT kKbText = 178;
constexpr UINT kMbText = 179;
// Sizes from here on are shown in Mb.
constexpr uint64_t kMbFrom = 1024000;

void load(UINT id, char* text, int size) {
  ::module* owner = get_module();
  if (LoadStringA(owner ? owner->resource_instance : nullptr, id, text, size) <= 0) text[0] = 0;
}

}  // namespace

const char* format_size(uint64_t bytes) {
  static char result[300];
  // Loaded at each call: the language may change between runs of the wizard.
  char unit[256];
  if (bytes < 1000) {
    load(kBytesText, unit, sizeof unit);
    snprintf(result, sizeof result, "%d %s", static_cast<int>(bytes), unit);
  } else if (bytes >= kMbFrom) {
    load(kMbText, unit, sizeof unit);
    snprintf(result, sizeof result, "%0.1f %s", static_cast<double>(bytes) / 1048576.0, unit);
  } else {
    load(kKbText, unit, sizeof unit);
    snprintf(result, sizeof result, "%0.1f %s", static_cast<double>(bytes) / 1024.0, unit);
  }
  return result;
}
