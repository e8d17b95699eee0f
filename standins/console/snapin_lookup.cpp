// The snap-ins registered in the machine, looked up by name or class.
#include "snapin_lookup.h"

#include <mmc.h>

#include <vector>

namespace hb::host {

namespace {
constexpr char kSnapIns[] = "SOFTWARE\\Microsoft\\MMC\\SnapIns";

// The buffer is zeroed and the read is offered one byte less than its size, so the text ends in a
// null even if the stored data has none. A value over 511 bytes fails the query and counts as
// absent, as does any type but REG_SZ.
std::optional<std::string> string_value(HKEY key, const char* name) {
  char value[512] = {};
  DWORD size = sizeof value - 1, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::string(value);
}

// 38 characters are the 36 of the GUID and its two braces. The check matters because
// CLSIDFromString would also take a ProgID.
std::optional<CLSID> braced_class(const std::string& text) {
  if (text.size() != 38 || text.front() != '{') return std::nullopt;
  std::u16string wide(text.begin(), text.end());
  CLSID clsid{};
  if (FAILED(CLSIDFromString(wide.c_str(), &clsid))) return std::nullopt;
  return clsid;
}

}  // namespace

std::optional<snapin_entry> find_snapin(const std::string& name_or_class) {
  HKEY snapins = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSnapIns, 0, KEY_READ, &snapins) != ERROR_SUCCESS) return std::nullopt;
  std::optional<snapin_entry> found;
  char sub[256];
  for (DWORD i = 0; !found; ++i) {
    // The call overwrites the size with the name's length, so it is set anew each round.
    DWORD size = sizeof sub;
    if (RegEnumKeyExA(snapins, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyExA(snapins, sub, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    auto name = string_value(key, "NameString");
    auto clsid = braced_class(sub);
    // The class matches in any case, the name only exactly; a subkey that is no braced class never
    // matches.
    if (clsid && (_stricmp(sub, name_or_class.c_str()) == 0 || (name && *name == name_or_class))) {
      found = snapin_entry{*clsid, name.value_or(""), std::nullopt};
      if (auto about = string_value(key, "About")) found->about = braced_class(*about);
    }
    RegCloseKey(key);
  }
  RegCloseKey(snapins);
  return found;
}

}  // namespace hb::host
