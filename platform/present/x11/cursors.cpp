// The pointer: the layer's cursors as X cursors on the window under the
// pointer (the standard ones from the cursor font, a module's from its
// image and mask), and the grabs that hold the pointer and keyboard while
// a window has the mouse captured.
#include <X11/cursorfont.h>

#include <algorithm>
#include <vector>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

struct standard {
  LPCSTR id;
  unsigned shape;
};

const standard kStandard[] = {
    {IDC_ARROW, XC_left_ptr},           {IDC_IBEAM, XC_xterm},
    {IDC_WAIT, XC_watch},               {IDC_APPSTARTING, XC_watch},
    {IDC_CROSS, XC_crosshair},          {IDC_UPARROW, XC_sb_up_arrow},
    {IDC_SIZEWE, XC_sb_h_double_arrow}, {IDC_SIZENS, XC_sb_v_double_arrow},
    {IDC_SIZENWSE, XC_bottom_right_corner}, {IDC_SIZENESW, XC_bottom_left_corner},
    {IDC_SIZEALL, XC_fleur},            {IDC_SIZE, XC_fleur},
    {IDC_NO, XC_X_cursor},              {IDC_HAND, XC_hand2},
    {IDC_HELP, XC_question_arrow},
};

// The pixels of a bitmap as 32-bit rows, top down.
std::vector<uint32_t> bitmap_pixels(HBITMAP bm, int* width, int* height) {
  BITMAP info{};
  if (!bm || !GetObjectA(bm, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = info.bmWidth;
  bi.bmiHeader.biHeight = -info.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> px(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  int rows = GetDIBits(dc, bm, 0, static_cast<UINT>(info.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (rows != info.bmHeight) return {};
  *width = info.bmWidth;
  *height = info.bmHeight;
  return px;
}

// A cursor made from a module's image: dark pixels black, light ones white,
// where the mask (or the image's alpha) lets them show.
Cursor image_cursor(presenter& p, HCURSOR cursor) {
  ICONINFO ii{};
  if (!GetIconInfo(cursor, &ii)) return 0;
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> color = bitmap_pixels(ii.hbmColor, &w, &h);
  std::vector<uint32_t> mask = bitmap_pixels(ii.hbmMask, &mw, &mh);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  if (color.empty() || mw != w || mh < h) return 0;
  bool alpha = false;
  for (uint32_t c : color) alpha |= (c >> 24) != 0;
  int row = (w + 7) / 8;
  std::vector<char> source(static_cast<size_t>(row) * h), shape(static_cast<size_t>(row) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = color[static_cast<size_t>(y) * w + x];
      bool transparent = (mask[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != 0;
      bool shows = alpha ? (c >> 24) >= 0x80 : (!transparent || (c & 0xFFFFFF) != 0);
      int luma = ((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF);
      // A pixel that inverts the screen (mask and image both set) shows black.
      bool dark = luma < 1280 || (transparent && !alpha);
      size_t at = static_cast<size_t>(y) * row + x / 8;
      if (shows) shape[at] = static_cast<char>(shape[at] | (1 << (x % 8)));
      if (shows && dark) source[at] = static_cast<char>(source[at] | (1 << (x % 8)));
    }
  Pixmap src = XCreateBitmapFromData(p.display, p.root, source.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  Pixmap msk = XCreateBitmapFromData(p.display, p.root, shape.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  XColor black{}, white{};
  white.red = white.green = white.blue = 0xFFFF;
  Cursor made = XCreatePixmapCursor(p.display, src, msk, &black, &white, std::min<unsigned>(ii.xHotspot, w - 1),
                                    std::min<unsigned>(ii.yHotspot, h - 1));
  XFreePixmap(p.display, src);
  XFreePixmap(p.display, msk);
  return made;
}

// No cursor (SetCursor(NULL)): an empty one.
Cursor blank_cursor(presenter& p) {
  char none = 0;
  Pixmap empty = XCreateBitmapFromData(p.display, p.root, &none, 1, 1);
  XColor black{};
  Cursor made = XCreatePixmapCursor(p.display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(p.display, empty);
  return made;
}

Cursor make_cursor(presenter& p, HCURSOR cursor) {
  if (!cursor) return blank_cursor(p);
  for (const standard& s : kStandard)
    if (LoadCursorA(nullptr, s.id) == cursor) return XCreateFontCursor(p.display, s.shape);
  if (Cursor c = image_cursor(p, cursor)) return c;
  return XCreateFontCursor(p.display, XC_left_ptr);
}

Cursor x_cursor(presenter& p, HCURSOR cursor) {
  {
    std::lock_guard<std::mutex> g(p.m);
    auto it = p.cursors.find(cursor);
    if (it != p.cursors.end()) return it->second;
  }
  // Made outside the lock: reading a module's cursor calls the layer. The
  // cursor library asks the display what it can show.
  Cursor made = make_cursor(p, cursor);
  wake_reader_for_read_events();
  std::lock_guard<std::mutex> g(p.m);
  auto [it, fresh] = p.cursors.emplace(cursor, made);
  if (!fresh) XFreeCursor(p.display, made);
  return it->second;
}

// Defines the cursor on the window under the pointer, unless a later
// SetCursor (on another thread) chose another while it was being made.
void show_cursor(presenter& p, HCURSOR cursor) {
  Cursor c = x_cursor(p, cursor);
  std::lock_guard<std::mutex> g(p.m);
  if (p.cursor_now != cursor) return;
  auto it = p.by_xid.find(p.pointer_in);
  if (it == p.by_xid.end() || it->second->cursor == c) return;
  it->second->cursor = c;
  XDefineCursor(p.display, p.pointer_in, c);
  XFlush(p.display);
}

void grab(presenter& p, shown_window& w) {
  unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  p.pointer_grabbed =
      XGrabPointer(p.display, w.xid, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  // A pop-up that has the mouse (a menu, a drop-down) has the keys too.
  if (w.popup)
    p.keyboard_grabbed = XGrabKeyboard(p.display, w.xid, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  p.pending_grab = 0;
}

void ungrab(presenter& p) {
  if (p.pointer_grabbed) XUngrabPointer(p.display, CurrentTime);
  if (p.keyboard_grabbed) XUngrabKeyboard(p.display, CurrentTime);
  p.pointer_grabbed = p.keyboard_grabbed = false;
  p.pending_grab = 0;
}

}  // namespace

void cursor_set(HCURSOR cursor) {
  presenter& p = the_presenter();
  if (!p.running) return;
  {
    std::lock_guard<std::mutex> g(p.m);
    p.cursor_now = cursor;
  }
  show_cursor(p, cursor);
}

void pointer_entered(const shown_ptr& w) {
  presenter& p = the_presenter();
  HCURSOR now;
  {
    std::lock_guard<std::mutex> g(p.m);
    p.pointer_in = w->xid;
    w->cursor = 0;  // defined anew below
    now = p.cursor_now;
  }
  show_cursor(p, now);
}

void capture_changed(HWND capture) {
  presenter& p = the_presenter();
  if (!p.running) return;
  shown_ptr w = capture ? shown_of(GetAncestor(capture, GA_ROOT)) : nullptr;
  {
    std::lock_guard<std::mutex> g(p.m);
    ungrab(p);
    if (w && w->viewable) grab(p, *w);
    else if (w) p.pending_grab = w->xid;
    XFlush(p.display);
  }
  wake_reader();
}

void window_now_viewable(const shown_ptr& w) {
  presenter& p = the_presenter();
  if (p.pending_focus == w->xid) focus_window(p, *w);
  if (p.pending_grab == w->xid) grab(p, *w);
}

void forget_cursors() {
  presenter& p = the_presenter();
  for (auto& [h, c] : p.cursors) XFreeCursor(p.display, c);
  p.cursors.clear();
}

}  // namespace hb::present::x11
