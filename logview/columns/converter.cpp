// Converter modules: a column whose display type names a module in angle
// brackets takes its cell texts from the module's GetFieldText.
#include <cstdio>
#include <cstring>
#include <string>

#include "columns/field_info.h"
#include "module/log_module.h"
#include "module/plugin_modules.h"
#include "module/resource_ids.h"

namespace {

// The module name between the first "<" and the first ">"; empty when the
// ">" does not come at least two characters after the "<".
std::string module_name_of(const char* display_type) {
  const char* open = std::strchr(display_type, '<');
  const char* close = std::strchr(display_type, '>');
  if (!open || !close || close < open + 2) return {};
  return std::string(open + 1, close);
}

}  // namespace

void field_info::load_converter() {
  const std::string name = module_name_of(display_type.c_str());
  std::string path = name;
  if (is_plain_module_name(name)) {
    path = plugin_module_path(name);
    converter_module = LoadLibraryA(path.c_str());
    if (converter_module)
      get_field_text_fn_ = reinterpret_cast<get_field_text_fn>(
          reinterpret_cast<void*>(GetProcAddress(converter_module, get_field_text_name)));
  }
  if (get_field_text_fn_ || !owner_window) return;
  const _string format = load_string_resource(IDS_CANNOT_LOAD_CONVERTER);
  char message[1024];
  std::snprintf(message, sizeof message, format.c_str(), path.c_str(), display_type.c_str(),
                alias.c_str());
  MessageBoxA(owner_window, message, load_string_resource(IDS_ERROR).c_str(), MB_ICONERROR);
}
