// The bar's entry in the browser's toolbar layout, read and written in the
// registry.
#include <vector>

#include "interfaces/browser_transfer.h"
#include "launch_bar_layout.h"
#include "log_context.h"

namespace {

// Traces the number of the failed step as the reason and returns false, so that callers can return
// its result directly. The steps are 1 for opening the key, 2 for asking the value's size, 3 for
// reading it and 4 for writing it back.
bool fail_step(log_context& trace, DWORD step) {
  trace.trace_reason("Registry operations", nullptr, false, step);
  return false;
}

}  // namespace

bool UpdateIELaunchBar(bool set, log_context& trace) {
  log_context::operation op(trace, "UpdateIELaunchBar");
  trace.trace(set ? "Setting IE launch bar info\n" : "Clearing IE launch bar info\n", nullptr,
              true);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Internet Explorer\\Toolbar\\WebBrowser", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return fail_step(trace, 1);
  DWORD type = 0, size = 0;
  // A null buffer makes this call report only the size; a missing value ends here as step 2.
  if (RegQueryValueExA(key, "ITBarLayout", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return fail_step(trace, 2);
  }
  std::vector<BYTE> layout(size);
  if (RegQueryValueExA(key, "ITBarLayout", nullptr, &type, layout.data(), &size) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return fail_step(trace, 3);
  }
  // The value may have shrunk between the two calls, so the bytes really read set the length that
  // is checked and written back.
  layout.resize(size);
  const launch_bar_change change = apply_launch_bar(layout, browser_bar_clsid, set);
  if (change == launch_bar_change::not_ours)
    trace.trace("Not an IE bar panel. Don't perform clearing", nullptr, true);
  // Leaving the layout alone counts as success: a value of 500 bytes, below the needed 532 + 16 =
  // 548, returns true without a write.
  if (change != launch_bar_change::written) {
    RegCloseKey(key);
    return true;
  }
  const bool written = RegSetValueExA(key, "ITBarLayout", 0, REG_BINARY, layout.data(),
                                      static_cast<DWORD>(layout.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written || fail_step(trace, 4);
}
