// The drop targets that windows of this process registered, for the drag
// loop (drag_loop.cpp) that looks up the target under the cursor.
#pragma once

#include <windows.h>

namespace hb::ole {

// The registered target of the window nearest hwnd among it and its
// ancestors, with a reference for the caller (null when none); *owner is
// that window.
IDropTarget* drop_target_at(HWND hwnd, HWND* owner);

}  // namespace hb::ole
