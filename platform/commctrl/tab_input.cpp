// The tab control's input: a click on a tab and Left or Right while it has
// the focus choose another tab, as the parent allows.
#include "commctrl/tabctrl.h"

namespace hb::cc::tab {

void on_button_down(tab_state& s, POINT p) {
  int i = hit_test(s, p);
  if (!(style(s) & TCS_FOCUSNEVER) && GetFocus() != s.hwnd) SetFocus(s.hwnd);
  if (i >= 0) user_select(s, i);
}

void on_key_down(tab_state& s, WPARAM key) {
  if (key == VK_LEFT) user_select(s, s.current - 1);
  else if (key == VK_RIGHT) user_select(s, s.current + 1);
}

}  // namespace hb::cc::tab
