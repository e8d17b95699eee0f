// The bar's default width in the browser's Explorer-bar settings.
#include "bar_width.h"

#include <cstring>

#include "interfaces/browser_transfer.h"
#include "log_context.h"

namespace {

bool fail_step(log_context& trace, DWORD step) {
  trace.trace_reason("Registry operations", nullptr, false, step);
  return false;
}

}  // namespace

bool SetDefaultBarWidth(DWORD width, const char* band_name, log_context& trace) {
  log_context::operation op(trace, "SetDefaultBarWidth");
  HKEY bars = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Explorer Bars", 0,
                    KEY_WRITE, &bars) != ERROR_SUCCESS)
    return fail_step(trace, 1);
  HKEY bar = nullptr;
  const LONG created = RegCreateKeyExA(bars, browser_bar_class_id, 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &bar, nullptr);
  RegCloseKey(bars);
  if (created != ERROR_SUCCESS) return fail_step(trace, 2);
  const char* name = band_name ? band_name : "";
  if (RegSetValueExA(bar, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                     static_cast<DWORD>(std::strlen(name) + 1)) != ERROR_SUCCESS) {
    RegCloseKey(bar);
    return fail_step(trace, 3);
  }
  const DWORD size[2] = {width, 0};
  const LONG set = RegSetValueExA(bar, "BarSize", 0, REG_BINARY,
                                  reinterpret_cast<const BYTE*>(size), sizeof size);
  RegCloseKey(bar);
  return set == ERROR_SUCCESS || fail_step(trace, 4);
}
