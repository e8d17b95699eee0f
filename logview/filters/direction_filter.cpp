// The direction and state filters: value texts, conditions, saving and loading.
#include "filters/direction_filter.h"

#include <string>

#include "module/log_module.h"
#include "module/resource_ids.h"

UINT direction_filter::first_text_id() const {
  return IDS_DIRECTION_UNDEFINED;
}

UINT state_filter::first_text_id() const {
  return IDS_STATE_UNDEFINED;
}

_string direction_filter::get_value_text() {
  if (!has_values()) return _string(undefined_text.c_str());
  const bool chosen[] = {value0, value1, value2};
  std::string out;
  for (UINT i = 0; i < 3; ++i) {
    if (!chosen[i]) continue;
    if (!out.empty()) out += ", ";
    out += load_string_resource(first_text_id() + i).c_str();
  }
  return _string(out.c_str());
}

// "Undefined" selects the remainder 0 like the other two select theirs;
// adding nothing for it would let every row pass while the rule shows
// "undefined".
_string direction_filter::build_sql() {
  const bool chosen[] = {value0, value1, value2};
  std::string out;
  for (int r = 0; r < 3; ++r) {
    if (!chosen[r]) continue;
    if (!out.empty()) out += " or ";
    out.append(column_name()).append(" mod 4 = ").append(std::to_string(r));
  }
  return _string(out.c_str());
}

bool direction_filter::load_values(const property_bag& bag) {
  value0 = bag.get_bool("Value0", false);
  value1 = bag.get_bool("Value1", false);
  value2 = bag.get_bool("Value2", false);
  return true;
}

bool direction_filter::save_values(property_bag& bag) {
  bag.put_bool("Value0", value0);
  bag.put_bool("Value1", value1);
  bag.put_bool("Value2", value2);
  return true;
}
