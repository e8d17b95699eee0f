// The bar's entry in the browser's toolbar layout ("ITBarLayout"): the 16
// bytes at offset 532 name the Explorer bar the browser reopens. Used by the
// registration.
#pragma once

#include <vector>

#include <windows.h>

inline constexpr size_t launch_bar_offset = 532;
inline constexpr size_t launch_bar_min_size = launch_bar_offset + sizeof(GUID);

enum class launch_bar_change {
  written,    // the value changed (or already held what was asked)
  not_ours,   // clearing a layout that names another bar: left alone
  too_short,  // a layout without the entry: left alone
};

// Writes the bar's class id into the layout (set) or zeroes it when it is
// the bar's (clear).
launch_bar_change apply_launch_bar(std::vector<BYTE>& layout, const GUID& bar, bool set);

class log_context;

// The browser's layout value under HKCU "Software\Microsoft\Internet
// Explorer\Toolbar\WebBrowser": the bar's entry set or cleared. A missing
// or short value is left alone; false (with its step traced as the reason)
// when the key or the value cannot be read or written.
bool UpdateIELaunchBar(bool set, log_context& trace);
