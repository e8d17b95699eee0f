// The entry points of the active-content settings dialogs: the three-page
// sheet and the per-site "Policy Settings" dialog. Used by the plug-in
// object, its service interface and its rule assistants.
#pragma once

#include <windows.h>

class active_content;
class host_config;

// The sheet's pages, as the callers name the one to open on.
inline constexpr int kWebPage = 0;
inline constexpr int kSiteListPage = 2;

// The sheet over copies of the plug-in's settings, opened on start_page;
// true when the user pressed OK (the changes then taken over, stored and
// pushed).
bool run_properties(active_content& plugin, HWND parent, int start_page);
// The site dialog on a copy of config, with default_reference shown for the
// items that use it; true and the copy written back on OK.
bool edit_site(HWND parent, host_config& config, const host_config* default_reference);
