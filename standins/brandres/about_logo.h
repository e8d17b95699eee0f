// The About box's logo of the brand library.
#pragma once

#include <windows.h>

namespace hb::host {

// A new bitmap each call; the caller deletes it.
HBITMAP make_about_logo();

}  // namespace hb::host
