// The module's entry under the product's Paths key, written by a plug-in
// module's start-up.
#pragma once

#include <windows.h>

// Sets the value named after the module's file name under HKLM
// "Software\Quellor\Harbelt Firewall\Paths" to its long path; nothing when
// the key can be neither opened nor created.
void register_module_path(HINSTANCE instance);
