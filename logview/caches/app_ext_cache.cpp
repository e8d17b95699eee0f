// The application extension cache: the shell's description and small icon of
// a file extension, from the file classes under HKEY_CLASSES_ROOT.
#include "caches/app_ext_cache.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <hb_platform_ext.h>

#include "fields/field_options.h"
#include "fields/shell_icons.h"
#include "module/log_module.h"
#include "module/log_state.h"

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

// The extension in lower case with its leading "." (in small when it fits,
// else in large; NUL-terminated either way), and a hash of it.
std::string_view lower_key(const char* extension, char (&small)[64], std::string& large,
                           uint32_t& hash) {
  const bool dot = extension[0] == '.';
  const size_t length = std::strlen(extension) + (dot ? 0 : 1);
  char* out = small;
  if (length >= sizeof small) {
    large.resize(length);
    out = large.data();
  }
  const size_t shift = dot ? 0 : 1;  // the "." put before the text
  hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    char c = i < shift ? '.' : extension[i - shift];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out[i] = c;
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  out[length] = '\0';
  return std::string_view(out, length);
}

}  // namespace

bool app_ext_cache::show_raw_extension() {
  // The count is taken before the read, so that a write during it is not missed.
  const DWORD64 writes = HbProfileWriteCount();
  const log_module_state& module = log_state();
  if (raw_setting_known && writes == raw_setting_writes && module.ini_path_made &&
      module.ini_path_serial == raw_setting_ini)
    return raw_setting;
  raw_setting = read_option_flag("ShowRawAppExtesion", false);
  raw_setting_known = true;
  raw_setting_writes = writes;
  raw_setting_ini = module.ini_path_serial;  // the read made the path
  return raw_setting;
}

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
  char small[64];
  std::string large;
  uint32_t hash = 0;
  const std::string_view key = lower_key(extension, small, large, hash);
  app_ext_item*& recent = recent_items[hash % recent_items.size()];
  app_ext_item* item = recent;
  // A _string's size counts its NUL.
  if (!item || item->extension.size != static_cast<int32_t>(key.size() + 1) ||
      std::memcmp(item->extension.c_str(), key.data(), key.size()) != 0) {
    auto* node = by_extension.find(key.data());
    item = recent = node ? node->value : load(_string(key.data()));
  }
  if (icon) *icon = item->icon;
  const _string& shown = raw ? item->extension : item->description;
  _string text;
  text.assign(shown.c_str(), shown.size > 0 ? shown.size : -1);
  return text;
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
  raw_setting_known = false;
  recent_items.fill(nullptr);
  by_extension.clear();
  by_description.clear();
  items.clear();
}
