// What the browser stand-in reads of the machine's registry to find its
// Explorer bars (the vertical bar category, the toolbar buttons, the bar
// its toolbar layout reopens, a bar's first width), and what it writes when
// it is installed or registers a bar's module.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace hb::host {

// A class filed under the vertical Explorer bars' category.
struct bar_entry {
  CLSID clsid{};
  std::string name;    // the class key's default value
  std::string module;  // its InProcServer32
};

// A toolbar button that shows an Explorer bar.
struct bar_button {
  std::string id;  // the button's key name
  CLSID band{};    // its "BandClsID"
  std::string text;  // its "ButtonText"
};

// The keys of the browser's own settings.
extern const char kExplorerBarsKey[];   // HKCU
extern const char kExtensionsKey[];     // HKLM
extern const char kToolbarLayoutKey[];  // HKCU, value "ITBarLayout"
// Where the toolbar layout keeps the class id of the bar to reopen.
constexpr size_t kLayoutBarOffset = 532;
constexpr size_t kLayoutSize = 548;
// The width of a bar that has none of its own.
constexpr int kDefaultBarWidth = 200;

// Every HKCR class whose "Implemented Categories" hold the category.
std::vector<bar_entry> registered_bars();
// The bar registered under a class id, when it is one of them.
std::optional<bar_entry> bar_of_class(REFCLSID clsid);
// Every button of the browser's button handler that names a bar.
std::vector<bar_button> bar_buttons();
// The bar the toolbar layout reopens; none when the value is missing,
// short or holds zeros there.
std::optional<CLSID> layout_bar();
// "BarSize" of the bar's key (its first u32), else the default.
int first_bar_width(REFCLSID clsid);
// A bar by its braced class id, its class name or its button's text.
std::optional<bar_entry> find_bar(const std::string& spec);

// What a browser's installation holds: the category's key with its
// "Enum", the Explorer bars' key, a toolbar layout of the full size.
bool install_browser();
// Loads the module and calls its DllRegisterServer or DllUnregisterServer;
// E_FAIL when it has none.
HRESULT register_module(const std::string& path, bool unregister);

}  // namespace hb::host
