// The filter of a column whose codes a firewall plug-in names: the module
// named in the column's rule token between "<" and ">" is loaded for the
// filter's life, and its event_description turns codes into names.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "filters/base_filter.h"
#include "interfaces/event_description.h"
#include "interfaces/harbelt_plugin.h"

class number_lookup_filter : public base_filter {
 public:
  // Binds the plug-in; when no name list comes of it, says so once over
  // owner (message 203).
  number_lookup_filter(filter_field_info* field, HWND owner);
  ~number_lookup_filter() override;

  const char* get_type_name() override { return "Number Lookup Filter"; }
  // A name list and at least one value: without values the filter would
  // let every row pass.
  bool has_values() override { return lookup && !values.empty(); }
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

  event_description* get_lookup() const { return lookup; }
  // The name the plug-in gives a code; empty when it gives none.
  _string name_of(int32_t value) const;

  std::vector<int32_t> values;

 private:
  void bind(HWND owner);

  HMODULE plugin_module = nullptr;
  harbelt_plugin* plugin = nullptr;
  event_description* lookup = nullptr;
};
