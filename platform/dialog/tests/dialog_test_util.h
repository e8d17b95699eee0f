// Helpers of the dialog tests: the test program's instance, and the test
// kit's recording dialog procedure kept open by OK and Cancel.
#pragma once

#include "hb_input.h"
#include "hb_recording.h"
#include "windows.h"
#include <hb_testing.h>
#include "win/controls.h"
#include "win/dialog.h"

namespace dtest {

using hbtest::modal_script;
using hbtest::recording;
using hbtest::recording_dialog_proc;

inline HINSTANCE self() { return GetModuleHandleA(nullptr); }

// OK and Cancel are recorded but no longer end the recording dialog.
inline void keep_open_on_ok() {
  recording().answer(WM_COMMAND, [](HWND, UINT, WPARAM, LPARAM, LRESULT* result) {
    *result = TRUE;
    return true;
  });
}

}  // namespace dtest
