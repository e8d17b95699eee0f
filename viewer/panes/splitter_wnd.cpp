// The splitter: the draggable bar between the tree pane and the view side, and their layout.
#include "panes/panes.h"

// Keeps one bar position and derives every child rectangle from it in layout(), which runs after a
// resize, an accepted move, or the showing or hiding of a pane. A position must lie strictly more
// than 10 pixels from either side: a client width of 400 allows 11 to 389. Dragging goes from
// button down through captured mouse moves to set_bar_position(), and ends at button up.
bool splitter_wnd::position_fits(int x) const {
  RECT client{};
  GetClientRect(window, &client);
  return x > 10 && x < client.right - 10;
}

// A position that does not fit is refused, not clamped, so the bar stays at the last accepted
// place.
bool splitter_wnd::set_bar_position(int x) {
  if (!position_fits(x)) return false;
  position_ = x;
  layout();
  return true;
}

void splitter_wnd::show_caption(bool show) {
  caption_shown_ = show;
  if (window) layout();
}

// position_ is left untouched, so showing the pane again restores the former width.
void splitter_wnd::show_left_pane(bool show) {
  left_shown_ = show;
  if (left_pane_) ShowWindow(left_pane_, show ? SW_SHOW : SW_HIDE);
  if (window) layout();
}

RECT splitter_wnd::bar_rect() const {
  // The empty rectangle makes layout() give the left pane no width and start the view at 0.
  if (!left_shown_) return RECT{0, 0, 0, 0};
  RECT client{};
  GetClientRect(window, &client);
  return RECT{position_, 0, position_ + bar_width, client.bottom};
}

bool splitter_wnd::layout() {
  // The caption is optional, but nothing is placed until both panes are set.
  if (!left_pane_ || !view_) return false;
  RECT client{};
  GetClientRect(window, &client);
  RECT bar = bar_rect();
  MoveWindow(left_pane_, 0, 0, bar.left, client.bottom, TRUE);
  int caption_height = 0;
  if (caption_ && caption_shown_) {
    // The height of the system font, which a fresh DC of the caption carries.
    HDC dc = GetDC(caption_);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(caption_, dc);
    caption_height = metrics.tmHeight;
    MoveWindow(caption_, bar.right, 0, client.right - bar.right, caption_height, TRUE);
  } else if (caption_) {
    MoveWindow(caption_, 0, 0, 0, 0, TRUE);
  }
  if (caption_) ShowWindow(caption_, caption_shown_ ? SW_SHOW : SW_HIDE);
  // With a client of 800 by 600, the bar at 200 and a caption 16 high, the view starts at (207,
  // 16) and measures 593 by 584.
  MoveWindow(view_, bar.right, caption_height, client.right - bar.right,
             client.bottom - caption_height, TRUE);
  InvalidateRect(window, &bar, TRUE);
  return true;
}

void splitter_wnd::on_attach() {
  // Lets dialog keyboard navigation descend into the child panes.
  set_window_style_bits(window, GWL_EXSTYLE, WS_EX_CONTROLPARENT, 0);
}

LRESULT splitter_wnd::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT bar = bar_rect();
  if (bar.right > bar.left) {
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &bar, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
  }
  EndPaint(window, &ps);
  return 0;
}

LRESULT splitter_wnd::on_size(int width, int height, UINT type) {
  LRESULT result = default_proc();
  layout();
  return result;
}

LRESULT splitter_wnd::on_lbutton_down(POINT* pt) {
  RECT bar = bar_rect();
  if (!PtInRect(&bar, *pt)) return default_proc();
  anchor_ = pt->x;
  drag_start_ = position_;
  dragging_ = true;
  SetCapture(window);
  return 0;
}

LRESULT splitter_wnd::on_lbutton_up(POINT* pt) {
  if (!dragging_) return default_proc();
  dragging_ = false;
  ReleaseCapture();
  return 0;
}

LRESULT splitter_wnd::on_mouse_move(POINT* pt) {
  if (!dragging_) return default_proc();
  // Measured from the start of the drag, so refused moves add no drift: start 200, anchor 203 and
  // mouse at 253 give 250.
  set_bar_position(drag_start_ + (pt->x - anchor_));
  return 0;
}

LRESULT splitter_wnd::on_set_cursor(UINT mouse_message, UINT hit_test) {
  // The message carries no coordinates, so the cursor position is fetched.
  POINT pt{};
  GetCursorPos(&pt);
  ScreenToClient(window, &pt);
  RECT bar = bar_rect();
  if (dragging_ || (hit_test == HTCLIENT && PtInRect(&bar, pt))) {
    SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return default_proc();
}
