// The left pane's tab control: its two pages, switching, Ctrl+Tab and the trees' notifications.
#include "frame/main_frame.h"
#include "panes/panes.h"

// Each tab item carries its page window in lParam, and current_page() reads it back from the
// selected item, so the control itself holds the current page. Pages change along two paths:
// switch_to() for calls from code and Ctrl+Tab, and the TCN_SELCHANGING and TCN_SELCHANGE pair for
// the user's clicks. Both hide the old page, show and focus the new one, and fit it with layout().
void tab_ctrl::on_attach() {
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);
}

void tab_ctrl::add_page(HWND page, const char* text, int index) {
  TCITEMA item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = const_cast<char*>(text);
  item.lParam = reinterpret_cast<LPARAM>(page);
  SendMessageA(window, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
}

HWND tab_ctrl::current_page() const {
  const int selected = static_cast<int>(SendMessageA(window, TCM_GETCURSEL, 0, 0));
  if (selected < 0) return nullptr;
  TCITEMA item{};
  item.mask = TCIF_PARAM;
  if (!SendMessageA(window, TCM_GETITEMA, selected, reinterpret_cast<LPARAM>(&item)))
    return nullptr;
  return reinterpret_cast<HWND>(item.lParam);
}

void tab_ctrl::switch_to(int index) {
  // The old page must be hidden before the selection moves, since current_page() follows the
  // selection. TCM_SETCURSEL sends no change notifications, so the swap is done here.
  if (HWND old = current_page()) ShowWindow(old, SW_HIDE);
  SendMessageA(window, TCM_SETCURSEL, index, 0);
  if (HWND page = current_page()) {
    ShowWindow(page, SW_SHOW);
    SetFocus(page);
  }
  layout();
}

bool tab_ctrl::select_page(int index) {
  if (SendMessageA(window, TCM_GETCURSEL, 0, 0) != index) switch_to(index);
  return true;
}

bool tab_ctrl::layout() {
  HWND page = current_page();
  if (!page) return false;
  RECT area{};
  GetClientRect(window, &area);
  // Shrinks the client area to the part below or beside the tabs.
  SendMessageA(window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MoveWindow(page, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  return true;
}

bool tab_ctrl::filter_key(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_TAB) return false;
  if (!is_window_or_descendant(window, msg->hwnd) || !(GetKeyState(VK_CONTROL) & 0x8000))
    return false;
  const int current = static_cast<int>(SendMessageA(window, TCM_GETCURSEL, 0, 0));
  // Toggles between 0 and 1, so it relies on exactly two pages.
  switch_to(1 - current);
  return true;
}

// The frame sees notifications from the pages first; what it does not handle goes back to the
// child that sent it.
LRESULT tab_ctrl::on_notify(int control_id, NMHDR* header) {
  if (target_ && header) {
    bool handled = false;
    LRESULT result = target_->on_tree_notify(header, &handled);
    if (handled) return result;
  }
  if (destroyed_) return 0;
  return reflect_to_child();
}

LRESULT tab_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header) return 0;
  if (header->code == static_cast<UINT>(TCN_SELCHANGING)) {
    // The selection is still the old one at this point; returning 0 permits the change.
    if (HWND page = current_page()) ShowWindow(page, SW_HIDE);
    return 0;
  }
  if (header->code == static_cast<UINT>(TCN_SELCHANGE)) {
    if (HWND page = current_page()) {
      ShowWindow(page, SW_SHOW);
      SetFocus(page);
    }
    layout();
    *handled = 1;
  }
  return 0;
}

LRESULT tab_ctrl::on_set_focus(HWND losing) {
  if (HWND page = current_page()) {
    SetFocus(page);
    return 0;
  }
  return default_proc();
}

LRESULT tab_ctrl::on_size(int width, int height, UINT type) {
  LRESULT result = default_proc();
  layout();
  return result;
}

LRESULT tab_ctrl::on_destroy() {
  // Set before the default handling, so later notifications during teardown are no longer
  // reflected to a child.
  destroyed_ = true;
  return default_proc();
}
