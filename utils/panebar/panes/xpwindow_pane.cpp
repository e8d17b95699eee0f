// The window pane: placing the hosted window, clicks passed on to it.
#include "panes/xpwindow_pane.h"

#include "draw/draw_manager.h"

xpwindow_pane::~xpwindow_pane() {
  if (hosted && IsWindow(hosted)) DestroyWindow(hosted);
}

int xpwindow_pane::set_info(const panebar_pane_info* info) {
  if (!info || info->type != 3) return 0;
  apply_info(info);
  return 1;
}

int xpwindow_pane::draw(draw_manager* manager, const paint_context& ctx) {
  return manager ? manager->draw_window_pane(*this, ctx) : 0;
}

void xpwindow_pane::set_rect(const RECT& r, int scroll) {
  scroll_ = scroll;
  const int c = get_height();
  const int H = expanded_height;
  const int body = H - c;
  const int y = r.top + c - scroll;
  const int h = r.bottom - r.top, w = r.right - r.left;
  if (hosted) {
    RECT was{};
    GetWindowRect(hosted, &was);
    // Placed without redrawing, a hosted window that changed its size would
    // show its new part unpainted: it is painted whole at the next paint.
    const bool resized = was.right - was.left != w || was.bottom - was.top != body;
    if (h == H) {
      UINT flags = SWP_SHOWWINDOW;
      if (keep_visible) flags |= SWP_NOCOPYBITS | SWP_NOREDRAW;
      SetWindowPos(hosted, HWND_TOP, r.left, y, w, body, flags);
      if (keep_visible && resized) InvalidateRect(hosted, nullptr, TRUE);
    } else if (c < h && h < H) {
      if (keep_visible) {
        SetWindowPos(hosted, HWND_BOTTOM, r.left, y, w, body, SWP_SHOWWINDOW | SWP_NOREDRAW);
        if (resized) InvalidateRect(hosted, nullptr, TRUE);
      } else {
        ShowWindow(hosted, SW_HIDE);
      }
      hidden_for_animation = 1;
    } else {
      SetWindowPos(hosted, HWND_BOTTOM, r.left, y, w, 0,
                   SWP_DEFERERASE | SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOREDRAW);
    }
  }
  panebar_pane::set_rect(r, scroll);
}

int xpwindow_pane::on_lbutton_up(const event_lbuttonup& e) {
  POINT p = e.get_point();
  if (in_caption(p)) {
    flip_expanded();
    panebar_caption::set_focus(true);
    set_animating(true);
    return RELAYOUT_ANIMATE;
  }
  if (hosted) {
    // Content point -> the side bar's client area -> the hosted window's.
    POINT at{p.x, p.y - scroll_};
    if (owner_window) MapWindowPoints(owner_window, hosted, &at, 1);
    SendMessageA(hosted, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  return 0;
}

int xpwindow_pane::on_press_space(const event_press_space&) {
  if (!has_focus()) return 0;
  flip_expanded();
  set_animating(true);
  return RELAYOUT_ANIMATE;
}
