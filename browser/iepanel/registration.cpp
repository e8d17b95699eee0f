// The bar module's DllRegisterServer and DllUnregisterServer steps.
#include "registration.h"

#include <cstring>
#include <string>

#include "bar_width.h"
#include "base/com_module.h"
#include "interfaces/browser_transfer.h"
#include "launch_bar_layout.h"
#include "log_context.h"
#include "module_state.h"
#include "toolbar_button.h"

namespace {

// Registers and unregisters the bar's COM class, mostly by writing and deleting registry keys.
// Registration is a chain of counted steps: class_keys() writes the class, forget_category_enum()
// makes the browser read the category afresh, and both report through one registry_steps object,
// whose step number and error code are logged on failure. The toolbar button and the launch bar
// entry are reached only when the whole chain succeeds. Unregistration deletes the class's keys,
// calls the same two functions with false, skips a key it can't open and returns S_OK either way.
constexpr char kExplorerBarsKey[] = "Software\\Microsoft\\Internet Explorer\\Explorer Bars";
// The category of vertical Explorer bars.
constexpr char kBarCategory[] = "{00021493-0000-0000-C000-000000000046}";
constexpr DWORD kDefaultBarSize = 204;

std::string module_path() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(bar_instance(), path, sizeof path);
  // GetModuleFileNameA returns the buffer size when it cuts the path short, so a length of
  // MAX_PATH counts as a failure, like 0, and gives an empty string.
  return length && length < sizeof path ? std::string(path) : std::string();
}

// A missing string resource gives an empty result; one longer than 255 characters is cut to fit.
std::string module_string(UINT id) {
  char text[256] = {};
  return LoadStringA(bar_instance(), id, text, sizeof text) > 0 ? std::string(text) : std::string();
}

// The registry steps in order; the number of the first that fails, 0 when
// all went.
class registry_steps {
 public:
  // Creates key (below parent) and keeps it as the current key.
  bool create(HKEY parent, const char* name) {
    HKEY key = nullptr;
    const LONG created = RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) return fail(created);
    // Keys are numbered from 0 in the order of their creation, and class_keys() refers to them by
    // that number. The array has room for 8 and class_keys() fills 6 of them, so more than two
    // further keys need a larger array.
    keys_[count_++] = key;
    return next();
  }
  // A null name writes the key's default value. The size passed includes the terminating null,
  // which REG_SZ data must count.
  bool set(HKEY key, const char* name, const std::string& value) {
    const LONG written =
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    if (written != ERROR_SUCCESS) return fail(written);
    return next();
  }
  HKEY key(int index) const { return keys_[index]; }
  bool next() {
    ++step_;
    return true;
  }
  bool fail(LONG error) {
    error_ = static_cast<DWORD>(error);
    return false;
  }
  DWORD step() const { return step_; }
  DWORD error() const { return error_; }
  ~registry_steps() {
    for (int i = 0; i < count_; ++i) RegCloseKey(keys_[i]);
  }

 private:
  HKEY keys_[8] = {};
  int count_ = 0;
  // Moves on only after a success, so after a failure it is the number of the step that failed: if
  // InProcServer32 can't be created, four steps have gone before and step() gives 5.
  DWORD step_ = 1;
  DWORD error_ = 0;
};

// The indexes passed to key() are 0 the class, 1 Implemented Categories, 3 InProcServer32 and 4
// Instance; 2 is the category itself. Adding or moving a create() shifts the later indexes as well
// as the step numbers in the log.
bool class_keys(registry_steps& steps, const std::string& path) {
  const std::string clsid_key = std::string("CLSID\\") + browser_bar_class_id;
  if (!steps.create(HKEY_CLASSES_ROOT, clsid_key.c_str())) return false;      // 1
  if (!steps.set(steps.key(0), nullptr, band_name())) return false;           // 2
  if (!steps.create(steps.key(0), "Implemented Categories")) return false;    // 3
  if (!steps.create(steps.key(1), kBarCategory)) return false;                // 4
  if (!steps.create(steps.key(0), "InProcServer32")) return false;            // 5
  if (!steps.set(steps.key(3), nullptr, path)) return false;                  // 6
  if (!steps.set(steps.key(3), "ThreadingModel", "Apartment")) return false;  // 7
  if (!steps.create(steps.key(0), "Instance")) return false;                  // 8
  return steps.create(steps.key(4), "InitPropertyBag");                       // 9
}

// The browser enumerates the category again when its "Enum" is gone.
bool forget_category_enum(registry_steps& steps) {
  const std::string category = std::string("Component Categories\\") + kBarCategory;
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_CLASSES_ROOT, category.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (opened != ERROR_SUCCESS) return steps.fail(opened);
  const LONG deleted = delete_key_tree(key, "Enum");
  RegCloseKey(key);
  // A missing Enum key is already the wanted result, so it passes as success. After the nine class
  // steps a failure here is logged as step 10.
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return steps.fail(deleted);
  return steps.next();
}

}  // namespace

HRESULT register_bar_module() {
  log_context trace;
  trace.set_module(bar_instance());
  trace.open("iepanel_reg.log", false, true);
  trace.set_object("global");
  log_context::operation op(trace, "DllRegisterServer");
  const std::string path = module_path();
  registry_steps steps;
  bool ok = class_keys(steps, path);
  if (ok) {
    // Not a counted step: its outcome changes neither ok nor the step number.
    SetDefaultBarWidth(kDefaultBarSize, band_name(), trace);
    ok = forget_category_enum(steps);
  }
  if (!ok) {
    trace.trace_reason("Registry operations", nullptr, false, steps.step());
    trace.trace_reason("Last err", nullptr, false, steps.error());
    return SELFREG_E_CLASS;
  }
  RegisterExtension(true, module_string(170).c_str(), module_string(171).c_str(), path.c_str(),
                    trace);
  UpdateIELaunchBar(true, trace);
  return S_OK;
}

HRESULT unregister_bar_module() {
  log_context trace;
  trace.set_module(bar_instance());
  trace.open("iepanel_reg.log", false, true);
  trace.set_object("global");
  log_context::operation op(trace, "DllUnregisterServer");
  HKEY classes = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_ALL_ACCESS, &classes) == ERROR_SUCCESS) {
    delete_key_tree(classes, browser_bar_class_id);
    RegCloseKey(classes);
  }
  HKEY bars = nullptr;
  // This part is per user: only the current user's Explorer Bars entry for the class is removed.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kExplorerBarsKey, 0, KEY_ALL_ACCESS, &bars) ==
      ERROR_SUCCESS) {
    delete_key_tree(bars, browser_bar_class_id);
    RegCloseKey(bars);
  }
  RegisterExtension(false, nullptr, nullptr, nullptr, trace);
  UpdateIELaunchBar(false, trace);
  return S_OK;
}
