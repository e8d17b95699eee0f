// The snap-ins registered in the machine, looked up by name or class, and
// what their about objects tell.
#include "snapin_lookup.h"

#include <mmc.h>

#include <vector>

namespace hb::host {

namespace {
constexpr char kSnapIns[] = "SOFTWARE\\Microsoft\\MMC\\SnapIns";

// Returns a value only when it is of type REG_SZ and fits. The buffer starts zeroed and the query
// may fill all but its last byte, so the text is terminated even if the stored value is not.
std::optional<std::string> string_value(HKEY key, const char* name) {
  char value[512] = {};
  DWORD size = sizeof value - 1, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::string(value);
}

std::optional<CLSID> braced_class(const std::string& text) {
  // A braced class is 32 hex digits, 4 dashes and 2 braces, 38 characters. Checking this first
  // matters because CLSIDFromString also accepts program names.
  if (text.size() != 38 || text.front() != '{') return std::nullopt;
  std::u16string wide(text.begin(), text.end());
  CLSID clsid{};
  if (FAILED(CLSIDFromString(wide.c_str(), &clsid))) return std::nullopt;
  return clsid;
}

// Takes over the string and frees it with the COM allocator; null gives an empty text. Each unit
// outside ASCII becomes a question mark.
std::string wide_to_text(LPOLESTR text) {
  std::string out;
  for (LPOLESTR p = text; p && *p; ++p) out += *p < 0x80 ? char(*p) : '?';
  CoTaskMemFree(text);
  return out;
}
}  // namespace

// A class matches in any letter case, a name only exactly, and the first match ends the search. A
// key whose own name is not a class is passed over even if its NameString matches.
std::optional<snapin_entry> find_snapin(const std::string& name_or_class) {
  HKEY snapins = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSnapIns, 0, KEY_READ, &snapins) != ERROR_SUCCESS) return std::nullopt;
  std::optional<snapin_entry> found;
  char sub[256];
  for (DWORD i = 0; !found; ++i) {
    // The call overwrites size with the length of the name it found, so it is set anew each round;
    // otherwise a short name would leave too little room for the next.
    DWORD size = sizeof sub;
    if (RegEnumKeyExA(snapins, i, sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyExA(snapins, sub, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    auto name = string_value(key, "NameString");
    auto clsid = braced_class(sub);
    if (clsid && (_stricmp(sub, name_or_class.c_str()) == 0 || (name && *name == name_or_class))) {
      found = snapin_entry{*clsid, name.value_or(""), std::nullopt};
      // A missing or malformed About value does not spoil the match; the entry just has no about
      // class.
      if (auto about = string_value(key, "About")) found->about = braced_class(*about);
    }
    RegCloseKey(key);
  }
  RegCloseKey(snapins);
  return found;
}

// Needs COM to be initialized on the calling thread. Questions the object does not answer give an
// empty text or "no", not a failure.
std::vector<std::string> about_lines(REFCLSID about_class) {
  ISnapinAbout* about = nullptr;
  if (FAILED(CoCreateInstance(about_class, nullptr, CLSCTX_INPROC_SERVER, IID_ISnapinAbout,
                              reinterpret_cast<void**>(&about))))
    return {"about: none"};
  std::vector<std::string> lines;
  LPOLESTR text = nullptr;
  lines.push_back("description: " + (SUCCEEDED(about->GetSnapinDescription(&text)) ? wide_to_text(text) : ""));
  // wide_to_text() has freed the last string, so the pointer is cleared before the next call can
  // fail to set it.
  text = nullptr;
  lines.push_back("provider: " + (SUCCEEDED(about->GetProvider(&text)) ? wide_to_text(text) : ""));
  text = nullptr;
  lines.push_back("version: " + (SUCCEEDED(about->GetSnapinVersion(&text)) ? wide_to_text(text) : ""));
  HICON icon = nullptr;
  about->GetSnapinImage(&icon);
  // Results of the image calls are not checked; the handles start null, so a failed call reads as
  // "no".
  HBITMAP small_image = nullptr, small_open = nullptr, large = nullptr;
  COLORREF mask = 0;
  about->GetStaticFolderImage(&small_image, &small_open, &large, &mask);
  char images[128];
  std::snprintf(images, sizeof images, "images: icon %s small %s open %s large %s mask %06X", icon ? "yes" : "no",
                small_image ? "yes" : "no", small_open ? "yes" : "no", large ? "yes" : "no", unsigned(mask));
  lines.emplace_back(images);
  about->Release();
  return lines;
}

}  // namespace hb::host
