// The .ini helpers: booleans, section lists, version stamps, child lists.
#include "base/ini.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <windows.h>

namespace {

constexpr DWORD section_buffer = 16 * 1024;
// Growth stops here; no settings file of the system comes near it.
constexpr DWORD section_buffer_limit = 64u * 1024 * 1024;

// Reads a NUL-separated block (a section or the section names), growing the
// buffer until the block fits: a cut block would lose entries, and a later
// write of the section would lose them for good.
template <class Read>
std::vector<char> read_block(Read read, DWORD first_size = section_buffer) {
  for (DWORD size = first_size;; size *= 2) {
    std::vector<char> buf(size, '\0');
    DWORD n = read(buf.data(), size);
    if (n + 2 < size || size >= section_buffer_limit) {
      buf.resize(std::min<DWORD>(n + 2, size));
      buf[buf.size() - 1] = '\0';
      if (buf.size() > 1) buf[buf.size() - 2] = '\0';
      return buf;
    }
  }
}

// A value however long (the profile call reports size - 1 when it cut).
_string read_value(const char* section, const char* key, const char* def, const char* file, DWORD size) {
  for (;; size *= 2) {
    std::vector<char> buf(size, '\0');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    if (n + 1 < size || size >= section_buffer_limit) return _string(buf.data());
  }
}

void add_pairs(const std::vector<char>& block, ini_value_list& list) {
  for (const char* line = block.data(); *line; line += std::strlen(line) + 1) {
    const char* eq = std::strchr(line, '=');
    if (!eq || *line == ';') continue;
    auto* row = new ini_value();
    row->name.assign(line, static_cast<int32_t>(eq - line) + 1);
    row->value.assign(eq + 1);
    list.add(row);
  }
}

// A section's block is never longer than its file: a large file is read
// once, not once per doubling.
DWORD first_block_size(const char* file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!file || !GetFileAttributesExA(file, GetFileExInfoStandard, &data) || data.nFileSizeHigh) return section_buffer;
  return std::clamp<DWORD>(data.nFileSizeLow + 2, section_buffer, section_buffer_limit);
}

std::vector<char> read_section_block(const char* section, const char* file) {
  return read_block([&](char* buf, DWORD size) { return GetPrivateProfileSectionA(section, buf, size, file); },
                    first_block_size(file));
}

}  // namespace

void ini_value_row_free_func(void* row) { delete static_cast<ini_value*>(row); }

bool ini_read_bool(const char* section, const char* key, bool def, const char* file) {
  char value[20] = {};
  GetPrivateProfileStringA(section, key, "", value, sizeof value, file);
  int parsed = ini_text::parse_bool(value);
  return parsed < 0 ? def : parsed == 1;
}

bool ini_write_bool(const char* section, const char* key, bool value, const char* file) {
  char current[20] = {};
  GetPrivateProfileStringA(section, key, "", current, sizeof current, file);
  const char* text = ini_text::spell_bool(ini_text::family_of(current), value);
  return WritePrivateProfileStringA(section, key, text, file) != FALSE;
}

bool ini_read_section_version(const char* section, ini_section_version* out, const char* file) {
  if (!file || !out) return false;
  char value[100] = {};
  GetPrivateProfileStringA(section ? section : "IniVersion", "IniSectionVer", "", value, sizeof value, file);
  ini_text::parse_version(value, *out);
  return true;
}

bool ini_write_section_version(const char* section, const ini_section_version* in, const char* file) {
  if (!file || !in) return false;
  char value[100];
  snprintf_z(value, sizeof value, "%d, %08X", in->version, static_cast<unsigned>(in->stamp));
  return WritePrivateProfileStringA(section ? section : "IniVersion", "IniSectionVer", value, file) != FALSE;
}

bool ini_read_section(const char* section, const char* file, ini_value_list& list) {
  if (!section || !file) return false;
  add_pairs(read_section_block(section, file), list);
  return true;
}

std::vector<char> ini_read_section_text(const char* section, const char* file) {
  if (!section || !file) return std::vector<char>(2, '\0');
  return read_section_block(section, file);
}

bool ini_write_section_values(const char* section, const char* file, const ini_value_list& list) {
  if (!section || !file) return false;
  bool ok = true;
  for (auto* n = list.first; n; n = n->next)
    if (!WritePrivateProfileStringA(section, n->data->name.c_str(), n->data->value.c_str(), file)) ok = false;
  return ok;
}

bool ini_write_section(const char* section, const char* data, const char* file, bool replace) {
  if (!section || !data || !file) return false;
  if (replace) {
    WritePrivateProfileStringA(section, nullptr, nullptr, file);
  } else {
    char existing[2048] = {};
    GetPrivateProfileSectionA(section, existing, sizeof existing, file);
    if (existing[0]) return true;
  }
  return WritePrivateProfileSectionA(section, data, file) != FALSE;
}

bool ini_read_section_names(const char* file, string_list& names) {
  if (!file) return false;
  auto block = read_block([&](char* buf, DWORD size) { return GetPrivateProfileSectionNamesA(buf, size, file); });
  for (const char* name = block.data(); *name; name += std::strlen(name) + 1) names.add(_string(name));
  return true;
}

bool ini_add_child(const char* section, const char* file, const char* child) {
  if (!section || !file || !child) return false;
  _string list = read_value(section, "Childs", "", file, 1024);
  if (ini_text::list_has_name(list.c_str(), child)) return true;
  if (!list.empty()) list.append(",");
  list.append(child);
  return WritePrivateProfileStringA(section, "Childs", list.c_str(), file) != FALSE;
}

bool file_exists(const char* path) {
  if (!path) return false;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path, &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

_string reg_read_string(HKEY root, const char* subkey, const char* def) {
  _string result(def ? def : "");
  if (!root || !subkey) return result;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return result;
  char value[256] = {};
  DWORD type = 0, size = sizeof value - 1;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    result.assign(value);
  RegCloseKey(key);
  return result;
}

bool simple_parser::load(const char* file) {
  values.clear();
  if (!file) return true;
  string_list sections;
  ini_read_section_names(file, sections);
  for (auto* n = sections.first; n; n = n->next) add_pairs(read_section_block(n->data.c_str(), file), values);
  return true;
}

_string simple_parser::expand(const char* text) const {
  if (!text) return _string("");
  if (std::strlen(text) > 1024) return _string(text);
  for (auto* n = values.first; n; n = n->next) {
    const char* name = n->data->name.c_str();
    if (!*name) continue;
    const char* at = std::strstr(text, name);
    if (!at) continue;
    _string result;
    result.assign(text, static_cast<int32_t>(at - text) + 1);
    result.append(n->data->value.c_str());
    result.append(at + std::strlen(name));
    return result;
  }
  return _string(text);
}
