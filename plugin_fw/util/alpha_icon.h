// Icons with their alpha channel from a module's resources, for the
// framework's buttons and panes.
#pragma once

#include <windows.h>

// The icon resource name of module at width x height (0 stands for 32):
// the group's entry of exactly that size with the most bits per pixel (the
// first entry when none has that size); 32-bit images keep their alpha. On
// screens of 8 bits per pixel or less, the system's own choice. Null when
// the resource is missing or unreadable.
HICON load_alpha_icon(HINSTANCE module, const char* name, int width, int height);
