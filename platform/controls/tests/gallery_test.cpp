// Every standard control in its classic look, compared with its reference
// picture.
#include <gtest/gtest.h>

#include <string>
#include <hb_testing.h>
#include "control_test_util.h"
#include "hb_pictures.h"

using namespace ctest;

namespace {

// Builds one window holding the standard controls in fixed places and states, then compares the
// whole of it with a stored picture. The add helper creates a control and gives it the GUI stock
// font, so text doesn't depend on the default font. States such as checked, disabled, selected or
// scrolled are set before the comparison, since only what is visible then counts. Moving, resizing
// or rewording a control changes the picture, so the reference has to change with it.
TEST(Pictures, ControlsGallery) {
  HWND p = make_parent();
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  auto add = [&](LPCSTR cls, LPCSTR text, DWORD style, int id, int x, int y, int w, int h) {
    HWND c = make_control(p, cls, text, style, id, x, y, w, h);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  };
  add(WC_STATICA, "Static &label", SS_LEFT, 1, 10, 10, 120, 18);
  add(WC_STATICA, "", SS_ETCHEDHORZ, 2, 10, 32, 220, 2);
  add(WC_BUTTONA, "Push", BS_PUSHBUTTON, 3, 10, 42, 80, 24);
  add(WC_BUTTONA, "Default", BS_DEFPUSHBUTTON, 4, 100, 42, 80, 24);
  HWND off = add(WC_BUTTONA, "Disabled", BS_PUSHBUTTON, 5, 190, 42, 80, 24);
  EnableWindow(off, FALSE);
  HWND check = add(WC_BUTTONA, "Check box", BS_AUTOCHECKBOX, 6, 10, 74, 110, 20);
  SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
  HWND three = add(WC_BUTTONA, "Three-state", BS_AUTO3STATE, 7, 130, 74, 110, 20);
  SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  HWND radio = add(WC_BUTTONA, "Radio", BS_AUTORADIOBUTTON, 8, 250, 74, 80, 20);
  SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
  HWND edit = add(WC_EDITA, "Edit text", WS_BORDER | ES_AUTOHSCROLL, 9, 10, 102, 150, 22);
  // An edit normally hides its selection without the focus, so the focus is needed for "Edit" to
  // show as selected.
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, 4);
  add(WC_EDITA, "secret", WS_BORDER | ES_PASSWORD, 10, 170, 102, 100, 22);
  add(WC_EDITA, "Read-only", WS_BORDER | ES_READONLY, 11, 280, 102, 100, 22);
  HWND list = add(WC_LISTBOXA, "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 12, 10, 134, 150, 80);
  for (const char* s : {"One", "Two", "Three", "Four", "Five", "Six", "Seven"})
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  // The height of 120 covers the dropped list too; closed, only the field shows, which leaves room
  // for the next combo 30 pixels lower.
  HWND combo = add(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 13, 170, 134, 150, 120);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Drop-down list"));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  HWND dd = add(WC_COMBOBOXA, "", CBS_DROPDOWN | CBS_HASSTRINGS, 14, 170, 164, 150, 120);
  SetWindowTextA(dd, "Drop-down");
  add(WC_BUTTONA, "Group", BS_GROUPBOX, 15, 330, 134, 140, 80);
  HWND bar = add(WC_SCROLLBARA, "", SBS_HORZ, 16, 10, 224, 200, 17);
  SendMessageA(bar, SBM_SETRANGE, 0, 100);
  // Puts the thumb at 30 of 100, away from the end.
  SendMessageA(bar, SBM_SETPOS, 30, TRUE);
  HWND vbar = add(WC_SCROLLBARA, "", SBS_VERT, 17, 470, 10, 17, 200);
  SendMessageA(vbar, SBM_SETRANGE, 0, 10);
  EXPECT_TRUE(hbtest::matches_reference(p, "gallery"));
  DestroyWindow(p);
}

}  // namespace
