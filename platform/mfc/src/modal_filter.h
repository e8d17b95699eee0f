// Pre-translation of input by window objects while the platform's modal
// loop (a dialog box) runs on the thread.
#pragma once

#include "mfc_internal.h"

namespace hb::mfc {

// Offers msg to the objects from its window up to dialog; a message one of
// them took becomes WM_NULL, which the loop passes over.
void filter_in_platform_modal_loop(MSG* msg, HWND dialog);

}  // namespace hb::mfc
