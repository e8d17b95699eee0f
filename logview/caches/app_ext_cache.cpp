// The application extension cache: the shell's description and small icon of
// a file extension, from the file classes under HKEY_CLASSES_ROOT.
#include "caches/app_ext_cache.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fields/field_options.h"
#include "fields/shell_icons.h"

namespace {

// The default value of a key under HKEY_CLASSES_ROOT; empty when the key or
// its text is missing.
std::string class_text(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return {};
  char value[1024] = {};
  DWORD type = 0;
  DWORD size = sizeof value - 1;
  const LSTATUS read =
      RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  value[size < sizeof value ? size : sizeof value - 1] = '\0';
  return value;
}

// The small icon that "path,index" names; the large one is not kept.
HICON small_icon_of(const std::string& location) {
  const size_t comma = location.find(',');
  const std::string path = location.substr(0, comma);
  const int index = comma == std::string::npos ? 0 : std::atoi(location.c_str() + comma + 1);
  return extract_small_icon(path.c_str(), index);
}

bool show_raw_extension() {
  return read_option_flag("ShowRawAppExtesion", false);
}

}  // namespace

app_ext_item::~app_ext_item() {
  if (icon) DestroyIcon(icon);
}

void app_ext_item_free_func(app_ext_item* item) {
  delete item;
}

app_ext_item* app_ext_cache::load(const _string& extension) {
  auto* item = new app_ext_item;
  item->extension = extension;
  const std::string file_class = class_text(extension.c_str());
  if (!file_class.empty()) {
    item->description = class_text(file_class).c_str();
    const std::string location = class_text(file_class + "\\DefaultIcon");
    if (!location.empty()) item->icon = small_icon_of(location);
  }
  if (item->description.empty()) item->description = item->extension;
  items.add(item);
  by_extension.insert(item, item->extension.c_str());
  // A description another extension shares names the newest of them.
  by_description.remove(item->description.c_str());
  by_description.insert(item, item->description.c_str());
  return item;
}

_string app_ext_cache::get_text(const char* extension, HICON* icon) {
  const bool raw = show_raw_extension();
  if (!extension || !*extension) return _string();
  std::string key = extension[0] == '.' ? extension : std::string(".") + extension;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto* node = by_extension.find(key.c_str());
  app_ext_item* item = node ? node->value : load(_string(key.c_str()));
  if (icon) *icon = item->icon;
  return raw ? item->extension : item->description;
}

_string app_ext_cache::find_key(const char* text, HICON* icon) {
  const bool raw = show_raw_extension();
  if (!text) return _string();
  auto* node = raw ? by_extension.find(text) : by_description.find(text);
  if (!node) return _string();
  if (icon) *icon = node->value->icon;
  return node->value->extension;
}

void app_ext_cache::clear() {
  by_extension.clear();
  by_description.clear();
  items.clear();
}
