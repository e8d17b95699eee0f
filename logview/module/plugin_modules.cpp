// The paths of the plug-in modules hb_log's columns load.
#include "module/plugin_modules.h"

#include <cctype>

#include "module/log_module.h"

namespace {

bool is_absolute_path(const std::string& path) {
  return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
         (path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

}  // namespace

bool is_plain_module_name(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
         name.find("..") == std::string::npos;
}

// A folder in the Paths key has the name appended (read_paths_value); a
// relative value would send the load back to the system's search.
std::string plugin_module_path(const std::string& name) {
  const std::string listed = read_paths_value(name.c_str()).c_str();
  if (is_absolute_path(listed)) return listed;
  return std::string(get_log_module_folder()) + name;
}
