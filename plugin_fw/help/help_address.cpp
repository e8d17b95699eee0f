// The address of a help topic in a module's compiled help file.
#include <cctype>
#include <cstring>
#include <string>

#include "plugin_fw/help/show_help.h"

namespace {

// The index after the last separator of path (0 when it has none).
size_t name_start(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The separator the path uses, for the folders added to it.
char separator_of(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? '\\' : path[slash];
}

bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool make_help_address(const char* executable, const char* module_path, const char* topic, char* out,
                       size_t size) {
  if (!executable || !module_path || !out || size == 0) return false;
  const std::string host = executable;
  std::string folder = host.substr(0, name_start(host));
  const std::string help = folder + "help";
  if (exists(help)) folder = help + separator_of(host);
  const std::string module = module_path;
  std::string file = module.substr(name_start(module));
  // Only a dot in the file name starts its extension.
  const size_t dot = file.rfind('.');
  if (dot != std::string::npos) file.erase(dot);
  std::string address = folder + file + ".chm::/" + (topic ? topic : "");
  if (!topic || !std::strchr(topic, '.')) address += ".htm";
  // Refused rather than cut: a cut address names another file.
  if (address.size() >= MAX_PATH || address.size() >= size) return false;
  for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::memcpy(out, address.c_str(), address.size() + 1);
  return true;
}
