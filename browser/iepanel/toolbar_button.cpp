// The browser toolbar button that shows and hides the bar.
#include "toolbar_button.h"

#include <cstring>
#include <string>

#include <windows.h>

#include "interfaces/browser_transfer.h"
#include "log_context.h"

namespace {

// Writes or deletes the registry key that describes the browser's toolbar button.
// RegisterExtension creates the key and fills it from a table through set_text, or deletes it when
// asked to clear. The first failure ends the call, and fail_step traces its number: 1 for creating
// the key, 2 to 8 for the values in table order, 9 and 10 for clearing.
constexpr const char* extensions_key = "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions";
// The browser's handler of buttons that show an Explorer bar.
constexpr const char* explorer_bar_button_handler = "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}";

bool fail_step(log_context& trace, DWORD step) {
  trace.trace_reason("Registry operations", nullptr, false, step);
  return false;
}

// A null text is stored as an empty one. The length includes the NUL, as REG_SZ data requires.
bool set_text(HKEY key, const char* name, const char* text) {
  const char* value = text ? text : "";
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                        static_cast<DWORD>(std::strlen(value) + 1)) == ERROR_SUCCESS;
}

}  // namespace

bool RegisterExtension(bool set, const char* button_text, const char* menu_text,
                       const char* module_path, log_context& trace) {
  log_context::operation op(trace, "RegisterExtension");
  if (!set) {
    HKEY extensions = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, extensions_key, 0, KEY_WRITE, &extensions) !=
        ERROR_SUCCESS)
      return fail_step(trace, 9);
    // The button key holds values only.
    const LONG deleted = RegDeleteKeyA(extensions, browser_bar_button_id);
    RegCloseKey(extensions);
    // Clearing a button that was never set fails with step 10, because deleting a missing key is
    // an error.
    return deleted == ERROR_SUCCESS || fail_step(trace, 10);
  }
  const std::string key_name = std::string(extensions_key) + "\\" + browser_bar_button_id;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return fail_step(trace, 1);
  // The table below keeps pointers into this string, so it must live until the last value is
  // written.
  const std::string icon = std::string(module_path ? module_path : "") + ",121";
  const struct {
    const char* name;
    const char* text;
  } values[] = {
      {"BandClsID", browser_bar_class_id},
      {"CLSID", explorer_bar_button_handler},
      {"Default Visible", "Yes"},
      {"ButtonText", button_text},
      {"MenuStatusBar", menu_text},
      {"HotIcon", icon.c_str()},
      {"Icon", icon.c_str()},
  };
  // The count follows the table: ButtonText, the fourth value, fails as step 5. Reordering the
  // rows changes what the traced numbers mean.
  DWORD step = 2;
  for (const auto& v : values) {
    if (!set_text(key, v.name, v.text)) {
      RegCloseKey(key);
      return fail_step(trace, step);
    }
    ++step;
  }
  RegCloseKey(key);
  return true;
}
