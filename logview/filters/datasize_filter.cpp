// The size, speed and time span filters: value texts, conditions, saving and loading.
#include "filters/datasize_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "module/log_module.h"

namespace {

// Bounds past the column's signed 32-bit range are written at its ends.
int32_t clamped(int64_t v) {
  // Clamped while still 64 bits wide: 3000000 entered gives 3000000000, which is written as
  // 2147483647 instead of wrapping to a negative bound.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}


}  // namespace

bool datasize_filter::has_values() {
  if (relation == size_relation::equal) return value != -1 && value2 != -1;
  return value != -1;
}

int32_t datasize_filter::band_percent() {
  const char* ini = get_log_ini_path();
  // The call returns an unsigned number; the cast lets the next line see a negative one. 20
  // applies when the key is absent as well as when there is no ini path.
  const int32_t p = ini ? static_cast<int32_t>(GetPrivateProfileIntA("Settings", "BytesAproxPercent", 20, ini)) : 20;
  return std::max(p, 0);
}

_string datasize_filter::get_value_text() {
  if (!has_values()) return _string(undefined_text.c_str());
  UINT id = 0;
  // The text ids come from virtual methods, so the speed and time span filters share this method
  // and replace the texts alone.
  switch (relation) {
    case size_relation::equal: id = get_equal_text_id(); break;
    case size_relation::greater: id = get_greater_text_id(); break;
    case size_relation::less: id = get_less_text_id(); break;
    case size_relation::between: id = get_between_text_id(); break;
    // Reached when a loaded "Relation" is outside 0 to 3, because load_values takes the number
    // unchecked. build_sql answers such a relation with an empty condition.
    default: return _string("");
  }
  const _string format = load_string_resource(id);
  char text[512];
  // Both values are passed for each relation; a format with one placeholder ignores the second.
  std::snprintf(text, sizeof text, format.c_str(), value, value2);
  return _string(text);
}

// Kilobytes of 1000 bytes; 64-bit arithmetic, since value x 1000 and the
// band overflow 32 bits for the larger values a user may enter.
_string datasize_filter::build_sql() {
  if (!has_values()) return _string("");
  const char* c = column_name();
  const int64_t v = int64_t{value} * 1000;
  const int64_t w = int64_t{value2} * 1000;
  // The column name appears at most twice; the 64 extra characters hold the operators and two
  // numbers of up to 11 characters.
  std::vector<char> text(2 * std::strlen(c) + 64);
  switch (relation) {
    case size_relation::equal: {
      // With 100 entered and 20 percent, v is 100000 and e is 20000, giving ">=80000" and "<=
      // 120000". Multiplying before dividing keeps the whole-number division from losing the
      // percentage.
      const int64_t e = int64_t{band_percent()} * v / 100;
      std::snprintf(text.data(), text.size(), "%s >=%d and %s <= %d", c, clamped(v - e), c,
                    clamped(v + e));
      break;
    }
    // The bound itself is included, here and for less.
    case size_relation::greater:
      std::snprintf(text.data(), text.size(), "%s >=%d", c, clamped(v));
      break;
    case size_relation::less:
      std::snprintf(text.data(), text.size(), "%s <=%d", c, clamped(v));
      break;
    case size_relation::between:
      std::snprintf(text.data(), text.size(), "%s >=%d and %s <= %d", c, clamped(v), c, clamped(w));
      break;
    default: return _string("");
  }
  return _string(text.data());
}

// Minutes to days.
_string timespan_filter::build_sql() {
  if (!has_values()) return _string("");
  const char* c = column_name();
  // 90 minutes are 0.0625 days. For equal with 20 percent the band is 0.0125 either way, written
  // as 0.050000 to 0.075000.
  const double d = value / 1440.0;
  const double d2 = value2 / 1440.0;
  std::vector<char> text(2 * std::strlen(c) + 128);
  switch (relation) {
    case size_relation::equal: {
      const double e = d * band_percent() * 0.01;
      std::snprintf(text.data(), text.size(), "%s >=%f and %s <= %f", c, d - e, c, d + e);
      break;
    }
    case size_relation::greater: std::snprintf(text.data(), text.size(), "%s >=%f", c, d); break;
    case size_relation::less: std::snprintf(text.data(), text.size(), "%s <=%f", c, d); break;
    case size_relation::between:
      std::snprintf(text.data(), text.size(), "%s >=%f and %s <= %f", c, d, c, d2);
      break;
    default: return _string("");
  }
  return _string(text.data());
}

// Each missing item resets its member, so nothing of the earlier values survives a load.
bool datasize_filter::load_values(const property_bag& bag) {
  value = bag.get_int("Value", -1);
  value2 = bag.get_int("Value2", -1);
  relation = bag.get_int("Relation", size_relation::equal);
  return true;
}

bool datasize_filter::save_values(property_bag& bag) {
  bag.put_int("Value", value);
  bag.put_int("Value2", value2);
  // The relation is stored as its number, so renumbering the size_relation constants would change
  // the meaning of saved filters.
  bag.put_int("Relation", relation);
  return true;
}
