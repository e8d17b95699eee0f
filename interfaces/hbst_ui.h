// The product's shared text library "hbst_ui.dll": the log password check
// the viewer asks at start-up, its strings and the icons that log nodes name.
#pragma once

#include <windows.h>

inline constexpr char hbst_ui_module_name[] = "hbst_ui.dll";

// QueryLogPassword: nonzero when the user may see the logs.
using query_log_password_fn = BYTE (*)();

// String 353: the caption of the host's Options sheet.
constexpr UINT hbst_options_string = 353;
// The icon of the plug-ins' folder in the log tree: the 33rd group icon,
// which also has this id.
constexpr int hbst_plugins_icon = 32;
