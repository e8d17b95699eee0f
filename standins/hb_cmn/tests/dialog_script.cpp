// What the dialog tests do as a person would.
#include "dialog_script.h"

#include <hb_testing.h>

#include <commctrl.h>

#include "hb_input.h"
#include "hb_recording.h"

namespace cmntest {

std::string control_text(HWND dialog, int id) {
  return hbtest::text_of(GetDlgItem(dialog, id));
}

void press(HWND dialog, int id) {
  HbInputClickWindow(GetDlgItem(dialog, id), VK_LBUTTON);
}

void type_over(HWND dialog, int id, const std::string& text) {
  // Focus and selection now, the keys queued after them.
  HWND edit = GetDlgItem(dialog, id);
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  if (text.empty())
    HbInputKeyPress(VK_DELETE);
  else
    HbInputText(text.c_str());
}

void click_row(HWND list, int row) {
  RECT r{};
  r.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT p = hbtest::screen_point(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  HbInputClick(VK_LBUTTON, p.x, p.y);
}

std::string caption(HWND dialog) {
  return hbtest::text_of(dialog);
}

}  // namespace cmntest
