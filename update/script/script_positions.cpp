// Positions of the scripts' enumeration methods and their variables.
#include "update/script/script_positions.h"

namespace {
// An application index takes the high half of a component position.
constexpr size_t kMaxApps = 0x7FFF;
// Entry index + 1 must fit the low 16 bits of a component position.
constexpr size_t kMaxEntries = 0xFFFF;
}  // namespace

long app_position(size_t app_index, size_t app_count) {
  // Index + 1 keeps 0 free to mean no element.
  if (app_index >= app_count || app_index >= kMaxApps) return 0;
  return static_cast<long>(app_index + 1);
}

bool app_index_of(long position, size_t app_count, size_t* index) {
  if (position <= 0 || static_cast<size_t>(position) > app_count ||
      static_cast<size_t>(position) > kMaxApps)
    return false;
  *index = static_cast<size_t>(position) - 1;
  return true;
}

long comp_position(size_t app_index, size_t entry_index) {
  if (app_index >= kMaxApps || entry_index >= kMaxEntries) return 0;
  // Application index 2 with entry index 4 gives (3 << 16) | 5 = 196613. The limits above keep the
  // sign bit clear, so a valid position is positive.
  return static_cast<long>(((app_index + 1) << 16) | (entry_index + 1));
}

bool comp_index_of(long position, size_t* app_index, size_t* entry_index) {
  if (position <= 0) return false;
  const auto value = static_cast<unsigned long>(position);
  const size_t app = (value >> 16) & 0x7FFF, entry = value & 0xFFFF;
  // Both halves are stored plus one, so a zero half names nothing; 65536, for example, has no
  // entry.
  if (app == 0 || entry == 0) return false;
  *app_index = app - 1;
  *entry_index = entry - 1;
  return true;
}

long read_position(const VARIANT* variable) {
  if (!variable) return 0;
  VARIANT as_long;
  VariantInit(&as_long);
  // Text that is no number, or a value too large for a Long, fails to convert and reads as 0.
  if (FAILED(VariantChangeType(&as_long, variable, 0, VT_I4))) return 0;
  return as_long.lVal;
}

void write_position(VARIANT* variable, long position) {
  if (!variable) return;
  if (variable->vt == VT_BOOL) {
    variable->boolVal = position ? VARIANT_TRUE : VARIANT_FALSE;
    return;
  }
  // Releases a string or object held before the kind is overwritten.
  VariantClear(variable);
  variable->vt = VT_I4;
  variable->lVal = static_cast<LONG>(position);
}
