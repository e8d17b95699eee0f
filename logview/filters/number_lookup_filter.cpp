// The number lookup filter: binding the plug-in's name list, names, saving and the condition.
#include "filters/number_lookup_filter.h"

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "module/log_module.h"
#include "module/plugin_modules.h"
#include "module/resource_ids.h"

namespace {

// Turns a column's numeric codes into names through a plug-in and builds the condition that
// selects the chosen codes. The constructor runs bind, which takes a module name out of the
// field's rule kind, loads that module and asks its entry point for an event_description. Value
// texts and names depend on that lookup, while loading, saving and build_sql work on the list of
// codes alone.
constexpr int32_t kNameSize = 1024;

// The text between the first "<" and the first ">" after it; empty
// without both.
std::string module_name_in(const char* token) {
  const std::string text = token;
  const size_t open = text.find('<');
  if (open == std::string::npos) return {};
  const size_t close = text.find('>', open + 1);
  if (close == std::string::npos) return {};
  return text.substr(open + 1, close - open - 1);
}

}  // namespace

number_lookup_filter::number_lookup_filter(filter_field_info* owner_field, HWND owner)
    : base_filter(owner_field) {
  bind(owner);
}

number_lookup_filter::~number_lookup_filter() {
  // The plug-in's code lives in the loaded module, so it must be released while the module is
  // still mapped; unloading first would leave release calling into freed code.
  if (plugin) plugin->release();
  if (plugin_module) FreeLibrary(plugin_module);
}

void number_lookup_filter::bind(HWND owner) {
  const char* token = field ? field->get_rule_kind().c_str() : "";
  const std::string name = module_name_in(token);
  // Loaded as converter modules are: only a bare name, from the Paths key's
  // absolute path or hb_log's folder.
  if (is_plain_module_name(name))
    plugin_module = LoadLibraryA(plugin_module_path(name).c_str());
  if (plugin_module) {
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void*>(GetProcAddress(plugin_module, get_harbelt_plugin_name)));
    if (entry) plugin = entry();
    if (plugin) lookup = static_cast<event_description*>(plugin->query_interface(IID_event_description));
  }
  // A failure at any earlier step leaves lookup null, so this one test covers a refused name, a
  // failed load, a missing entry point and a missing interface.
  if (lookup) return;
  const _string format = load_string_resource(IDS_INVALID_RULE_PARAMETERS);
  std::vector<char> message(format.length() + std::string(token).size() + std::string(column_name()).size() + 1);
  std::snprintf(message.data(), message.size(), format.c_str(), token, column_name());
  MessageBoxA(owner, message.data(), load_string_resource(IDS_ERROR).c_str(), MB_ICONERROR);
}

_string number_lookup_filter::name_of(int32_t value) const {
  if (!lookup) return _string("");
  const int32_t field_id = field ? field->get_field_id() : -1;
  std::vector<char> name(kNameSize);
  // A handle of 0 ends the walk. get_next fills the record for the current entry and returns the
  // following handle, so the record is compared before moving on; otherwise the last entry, whose
  // next handle is 0, would be missed.
  for (intptr_t at = lookup->get_first(field_id); at != 0;) {
    std::fill(name.begin(), name.end(), '\0');
    event_name_record record;
    record.name = name.data();
    record.name_size = kNameSize;
    const intptr_t next = lookup->get_next(field_id, at, &record);
    // A name that fills the buffer comes without its end.
    name[kNameSize - 1] = '\0';
    if (record.value == value) return _string(name.data());
    at = next;
  }
  return _string("");
}

_string number_lookup_filter::get_value_text() {
  if (!lookup || values.empty()) return _string(undefined_text.c_str());
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += name_of(values[i]).c_str();
  }
  return _string(out.c_str());
}

bool number_lookup_filter::load_values(const property_bag& bag) {
  values.clear();
  for (int i = 0;; ++i) {
    const std::string item = "Value" + std::to_string(i);
    const int32_t value = bag.get_int(item.c_str(), -1);
    // A missing item reads as -1 and ends the list, so the numbering must run without gaps:
    // Value0=5 and Value1=7 with no Value2 load as 5, 7.
    if (value == -1) break;
    values.push_back(value);
  }
  return true;
}

bool number_lookup_filter::save_values(property_bag& bag) {
  for (size_t i = 0; i < values.size(); ++i)
    bag.put_int(("Value" + std::to_string(i)).c_str(), values[i]);
  return true;
}

_string number_lookup_filter::build_sql() {
  std::string out;
  for (int32_t v : values) {
    // For a column c, the codes 5 and 7 give "c=5 or c=7"; an empty list gives an empty condition.
    if (!out.empty()) out += " or ";
    out.append(column_name()).append("=").append(std::to_string(v));
  }
  return _string(out.c_str());
}
