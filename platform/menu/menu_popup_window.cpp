// Pop-up menus as windows: the "#32768" class, owned pop-ups that never
// take activation, placed within the screen and painted from the loop's
// state.
#include <algorithm>
#include <mutex>

#include "menu/menu_loop.h"

namespace hb::menu {
namespace {

// Places, creates and repaints the windows that show pop-up menus. The place functions turn an
// anchor and a size into a position on the screen, and show_popup_window creates the window at
// such a position. The window keeps no menu state: popup_proc finds its level in the active loop
// by window handle and paints from that. A changed level therefore shows only after a repaint,
// which repaint_level forces at once.
constexpr char kPopupClass[] = "#32768";

// The result points into loop->levels, so it must not be kept across a change to that list.
menu_level* level_of(HWND hwnd) {
  menu_loop* loop = active_loop();
  if (!loop) return nullptr;
  for (menu_level& l : loop->levels)
    if (l.window == hwnd) return &l;
  return nullptr;
}

LRESULT CALLBACK popup_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      // No level is found once the loop is gone, or while CreateWindowExA still runs, as
      // level.window is set from its result. BeginPaint and EndPaint run regardless, because they
      // clear the update region and WM_PAINT would otherwise come again.
      if (menu_level* l = level_of(hwnd); hdc && l) draw_popup(hdc, l->items, l->layout, l->hot);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CANCELMODE:
      if (level_of(hwnd)) finish(*active_loop(), 0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

SIZE screen() {
  return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

POINT within_screen(POINT p, SIZE size) {
  SIZE s = screen();
  // The lower bound is applied last, so a menu larger than the screen keeps its left edge visible:
  // 900 wide on a screen of 800, min gives -100 or less and max makes it 0.
  p.x = std::max<LONG>(0, std::min<LONG>(p.x, s.cx - size.cx));
  p.y = std::max<LONG>(0, std::min<LONG>(p.y, s.cy - size.cy));
  return p;
}

}  // namespace

void register_popup_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = popup_proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterClassExA(&wc);
  });
}

POINT place_below(const RECT& title, SIZE size) {
  POINT p{title.left, title.bottom};
  // No room below: above the title.
  if (p.y + size.cy > screen().cy) p.y = title.top - size.cy;
  return within_screen(p, size);
}

POINT place_beside(const RECT& item, SIZE size) {
  // The new menu overlaps the one it opens from by kPopupBorder, and starts higher than the item
  // by the same amount.
  POINT p{item.right - kPopupBorder, item.top - kPopupBorder};
  // No room on the right: on the left of the menu it opens from.
  if (p.x + size.cx > screen().cx) p.x = item.left + kPopupBorder - size.cx;
  return within_screen(p, size);
}

POINT place_at(POINT at, UINT flags, SIZE size) {
  POINT p = at;
  if (flags & TPM_RIGHTALIGN)
    p.x -= size.cx;
  else if (flags & TPM_CENTERALIGN)
    p.x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN)
    p.y -= size.cy;
  else if (flags & TPM_VCENTERALIGN)
    p.y -= size.cy / 2;
  // A menu that would leave the screen opens the other way from the point.
  SIZE s = screen();
  // Flips only if the menu fits on the other side; otherwise within_screen slides it. At x 780
  // with a width of 100 on a screen of 800, 880 is too far and 680 is free, so the menu opens at
  // 680.
  if (p.x + size.cx > s.cx && at.x - size.cx >= 0) p.x = at.x - size.cx;
  if (p.y + size.cy > s.cy && at.y - size.cy >= 0) p.y = at.y - size.cy;
  return within_screen(p, size);
}

void show_popup_window(menu_loop& loop, menu_level& level, POINT at) {
  register_popup_class();
  SIZE size = level.layout.size;
  level.window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass,
                                 "", WS_POPUP, at.x, at.y, size.cx, size.cy,
                                 GetAncestor(loop.owner, GA_ROOT), nullptr, nullptr, nullptr);
  // Moved to screen coordinates, which is what GetMenuItemRect hands out for an open menu.
  level.rects = level.layout.items;
  for (RECT& r : level.rects) OffsetRect(&r, at.x, at.y);
  if (!level.window) return;
  ShowWindow(level.window, SW_SHOWNOACTIVATE);
  // Paints before returning. popup_proc looks the level up by window, so the level must already be
  // in the loop's list for its items to appear.
  UpdateWindow(level.window);
}

void repaint_level(menu_loop& loop, size_t level) {
  menu_level& l = loop.levels[level];
  if (is_bar_level(loop, level)) {
    draw_bar(loop.owner, l.hot);
  } else if (l.window) {
    InvalidateRect(l.window, nullptr, FALSE);
    UpdateWindow(l.window);
  }
}

}  // namespace hb::menu
