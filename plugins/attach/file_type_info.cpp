// The registry's description and icons of a file type (HKEY_CLASSES_ROOT
// ".ext", its class, the class's "DefaultIcon").
#include "file_type_info.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "attachguard_ids.h"
#include "plugin_fw/rules/rule_base.h"

namespace {

constexpr DWORD kValueSize = 256;
constexpr DWORD kIconValueSize = 271;
constexpr int kDescriptionLimit = 250;  // what a rule's description holds, with the NUL
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// The default value of a key of HKEY_CLASSES_ROOT as text; false when the
// key or its value is missing or is no text.
bool read_default(const std::string& key, char* value, DWORD size) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  DWORD type = 0, length = size - 1;
  const LSTATUS status = RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &length);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // A value stored with its own NUL is ended there, not one byte later.
  if (length > 0 && value[length - 1] == '\0') --length;
  value[length] = '\0';
  return true;
}

// Only a plain extension names a key of its own under HKEY_CLASSES_ROOT.
bool is_plain_extension(const char* ext) {
  if (!*ext) return false;
  for (const char* c = ext; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("\\/.*?\"<>|:", *c)) return false;
  return true;
}

// "path[,index]": the icons of that file, the index 1 when none is given.
// A path that names environment variables is not extracted.
void extract_icons(const char* icon_value, HICON* large, HICON* small) {
  std::string path = icon_value;
  int index = 1;
  if (const size_t comma = path.rfind(','); comma != std::string::npos) {
    std::sscanf(path.c_str() + comma + 1, "%d", &index);
    path.resize(comma);
  }
  if (path.find('%') != std::string::npos) return;
  ExtractIconExA(path.c_str(), index, large, small, 1);
  // One size stands for the other, as a copy of its own.
  if (large && small && *large && !*small) *small = CopyIcon(*large);
  if (large && small && *small && !*large) *large = CopyIcon(*small);
}

HICON plain_icon(HINSTANCE strings, int size) {
  return static_cast<HICON>(
      LoadImageA(strings, MAKEINTRESOURCEA(IDI_FILE_TYPE), IMAGE_ICON, size, size, 0));
}

}  // namespace

void get_file_type_info(HINSTANCE strings, const char* ext, char* description, HICON* large, HICON* small) {
  if (large) *large = nullptr;
  if (small) *small = nullptr;
  if (!ext) ext = "";
  bool described = false;
  char file_class[kValueSize] = {};
  if (is_plain_extension(ext) && read_default(std::string(".") + ext, file_class, sizeof file_class) &&
      file_class[0]) {
    // Read whole, kept as far as a rule's description field holds.
    char found[kValueSize] = {};
    described = read_default(file_class, found, sizeof found);
    if (described) safe_mbsnbcpy(description, found, kDescriptionLimit);
    char icon_value[kIconValueSize] = {};
    if ((large || small) && read_default(std::string(file_class) + "\\DefaultIcon", icon_value, sizeof icon_value))
      extract_icons(icon_value, large, small);
  }
  if (large && !*large) *large = plain_icon(strings, kLargeIcon);
  if (small && !*small) *small = plain_icon(strings, kSmallIcon);
  if (!described) {
    char loaded[64] = {};
    std::string text = LoadStringA(strings, IDS_FILE_TYPE_FORMAT, loaded, sizeof loaded) > 0 ? loaded : "'%s' file";
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, ext);
    safe_mbsnbcpy(description, text.c_str(), kDescriptionLimit);
  }
}
