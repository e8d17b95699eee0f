// One image of a group icon as an icon of its own, for dialogs' caption
// bands and the side bar's mark lists.
#pragma once

#include <windows.h>

// The icon group name of module, reduced to one image: among the group's
// images of width x height (a 0 matches any size), the one with the most
// bits per pixel, the first on a tie, made into an icon of that size (the
// image's own size for a 0). Null when the group is missing, unreadable or
// has no image of the size.
HICON load_icon_image(HINSTANCE module, const char* name, int width, int height);
