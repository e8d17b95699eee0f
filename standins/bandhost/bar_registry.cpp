// The browser stand-in's registry: its bars by category, button and
// toolbar layout, their widths, its installation and the registration of a
// bar's module.
#include "bar_registry.h"

#include <shlobj.h>

#include <cstring>
#include <strings.h>

#include "call_log.h"
#include "com_text.h"

namespace hb::host {

const char kExplorerBarsKey[] = "Software\\Microsoft\\Internet Explorer\\Explorer Bars";
const char kExtensionsKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions";
const char kToolbarLayoutKey[] = "Software\\Microsoft\\Internet Explorer\\Toolbar\\WebBrowser";

namespace {

// The browser's handler of buttons that show an Explorer bar.
const char kBarButtonHandler[] = "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}";

// One open key, closed on the way out.
class key {
 public:
  key(HKEY root, const std::string& path, REGSAM access = KEY_READ) {
    if (RegOpenKeyExA(root, path.c_str(), 0, access, &h_) != ERROR_SUCCESS) h_ = nullptr;
  }
  ~key() {
    if (h_) RegCloseKey(h_);
  }
  key(const key&) = delete;
  key& operator=(const key&) = delete;
  explicit operator bool() const { return h_ != nullptr; }
  HKEY get() const { return h_; }

  std::vector<std::string> subkeys() const {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0; h_; ++i) {
      DWORD length = sizeof name;
      if (RegEnumKeyExA(h_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    return names;
  }
  // A value's bytes; none when it is missing.
  std::optional<std::string> value(const char* name, DWORD* type = nullptr) const {
    DWORD size = 0, kind = 0;
    if (!h_ || RegQueryValueExA(h_, name, nullptr, &kind, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::string bytes(size, '\0');
    if (RegQueryValueExA(h_, name, nullptr, &kind, reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS)
      return std::nullopt;
    bytes.resize(size);
    if (type) *type = kind;
    return bytes;
  }
  std::string text(const char* name) const {
    DWORD type = 0;
    auto bytes = value(name, &type);
    if (!bytes || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    return bytes->substr(0, bytes->find('\0'));
  }

 private:
  HKEY h_ = nullptr;
};

bool create_key(HKEY root, const std::string& path) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(h);
  return true;
}

std::string class_key(const std::string& braced_id) { return "CLSID\\" + braced_id; }

}  // namespace

std::optional<bar_entry> bar_of_class(REFCLSID clsid) {
  std::string id = braced(clsid);
  key category(HKEY_CLASSES_ROOT, class_key(id) + "\\Implemented Categories\\" + braced(CATID_InfoBand));
  if (!category) return std::nullopt;
  key cls(HKEY_CLASSES_ROOT, class_key(id));
  key server(HKEY_CLASSES_ROOT, class_key(id) + "\\InProcServer32");
  return bar_entry{clsid, cls.text(nullptr), server.text(nullptr)};
}

std::vector<bar_entry> registered_bars() {
  std::vector<bar_entry> bars;
  key classes(HKEY_CLASSES_ROOT, "CLSID");
  for (const std::string& name : classes.subkeys()) {
    CLSID clsid;
    if (!parse_braced(name, &clsid)) continue;
    if (auto bar = bar_of_class(clsid)) bars.push_back(*bar);
  }
  return bars;
}

std::vector<bar_button> bar_buttons() {
  std::vector<bar_button> buttons;
  key extensions(HKEY_LOCAL_MACHINE, kExtensionsKey);
  for (const std::string& name : extensions.subkeys()) {
    key button(HKEY_LOCAL_MACHINE, std::string(kExtensionsKey) + "\\" + name);
    bar_button b;
    if (strcasecmp(button.text("CLSID").c_str(), kBarButtonHandler) != 0) continue;
    if (!parse_braced(button.text("BandClsID"), &b.band)) continue;
    b.id = name;
    b.text = button.text("ButtonText");
    buttons.push_back(b);
  }
  return buttons;
}

std::optional<CLSID> layout_bar() {
  key layout(HKEY_CURRENT_USER, kToolbarLayoutKey);
  DWORD type = 0;
  auto bytes = layout.value("ITBarLayout", &type);
  if (!bytes || type != REG_BINARY || bytes->size() < kLayoutBarOffset + sizeof(CLSID)) return std::nullopt;
  CLSID clsid;
  std::memcpy(&clsid, bytes->data() + kLayoutBarOffset, sizeof clsid);
  if (clsid == CLSID_NULL) return std::nullopt;
  return clsid;
}

int first_bar_width(REFCLSID clsid) {
  key bar(HKEY_CURRENT_USER, std::string(kExplorerBarsKey) + "\\" + braced(clsid));
  DWORD type = 0;
  auto bytes = bar.value("BarSize", &type);
  if (!bytes || bytes->size() < sizeof(uint32_t)) return kDefaultBarWidth;
  uint32_t width = 0;
  std::memcpy(&width, bytes->data(), sizeof width);
  // A width no screen holds is a damaged value.
  return width > 0 && width <= 4096 ? static_cast<int>(width) : kDefaultBarWidth;
}

std::optional<bar_entry> find_bar(const std::string& spec) {
  CLSID clsid;
  if (parse_braced(spec, &clsid)) return bar_of_class(clsid);
  for (const bar_entry& bar : registered_bars())
    if (bar.name == spec) return bar;
  for (const bar_button& button : bar_buttons())
    if (button.text == spec) return bar_of_class(button.band);
  return std::nullopt;
}

bool install_browser() {
  std::string category = "Component Categories\\" + braced(CATID_InfoBand);
  bool ok = create_key(HKEY_CLASSES_ROOT, category + "\\Enum") && create_key(HKEY_CURRENT_USER, kExplorerBarsKey) &&
            create_key(HKEY_CURRENT_USER, kToolbarLayoutKey);
  if (ok) {
    key layout(HKEY_CURRENT_USER, kToolbarLayoutKey, KEY_ALL_ACCESS);
    auto bytes = layout.value("ITBarLayout");
    if (!bytes || bytes->size() < kLayoutSize) {  // a layout of its own stays
      std::string fresh(kLayoutSize, '\0');
      ok = RegSetValueExA(layout.get(), "ITBarLayout", 0, REG_BINARY, reinterpret_cast<const BYTE*>(fresh.data()),
                          static_cast<DWORD>(fresh.size())) == ERROR_SUCCESS;
    }
  }
  log_callf("bandhost.log", "install -> %d", ok ? 1 : 0);
  return ok;
}

HRESULT register_module(const std::string& path, bool unregister) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  using registration = HRESULT (*)();
  auto call = reinterpret_cast<registration>(reinterpret_cast<void*>(GetProcAddress(module, entry)));
  HRESULT hr = call ? call() : E_FAIL;
  FreeLibrary(module);
  log_callf("bandhost.log", "%s %s -> 0x%08x", entry, path.c_str(), static_cast<unsigned>(hr));
  return hr;
}

}  // namespace hb::host
