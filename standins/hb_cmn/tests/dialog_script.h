// Driving hb_cmn's dialogs in tests: what a person sees and does inside a
// modal loop (the loop dispatches what is queued here).
#pragma once

#include <string>

#include <windows.h>

namespace cmntest {

// A control's text.
std::string control_text(HWND dialog, int id);
// Clicks a button (queued).
void press(HWND dialog, int id);
// Types over an edit's text: selects it all and types the new text (queued).
void type_over(HWND dialog, int id, const std::string& text);
// Clicks the label of a list view's row (queued).
void click_row(HWND list, int row);
// The caption of a dialog.
std::string caption(HWND dialog);

}  // namespace cmntest
