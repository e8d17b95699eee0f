// A top-level window's menus as the default window procedure opens them:
// the menu bar (Alt, F10, Alt with a mnemonic, a press on a title) and the
// system menu (Alt+Space, a press on its place), the bar drawn in the paint
// cycle, and the menu part's set-up.
#include "attach/attach.h"
#include "gdi/menu_bar_hook.h"
#include "menu/menu_loop.h"
#include "window/menu_services.h"

namespace hb::menu {

void watch_system_menus();

namespace {

// The bar title under a screen point, or -1.
int title_at(HWND hwnd, const std::vector<menu_item>& items, POINT p) {
  RECT bar, w;
  if (!bar_rect(hwnd, &bar)) return -1;
  GetWindowRect(hwnd, &w);
  std::vector<RECT> titles = measure_bar(hwnd, items, bar);
  for (size_t i = 0; i < titles.size(); ++i) {
    RECT r = titles[i];
    OffsetRect(&r, w.left, w.top);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom && selectable(items[i]))
      return static_cast<int>(i);
  }
  return -1;
}

void post_choice(const menu_loop& loop) {
  if (!loop.chosen || !IsWindow(loop.owner)) return;
  if (loop.kind == loop_kind::system)
    PostMessageA(loop.owner, WM_SYSCOMMAND, loop.chosen, 0);
  else
    PostMessageA(loop.owner, WM_COMMAND, MAKEWPARAM(loop.chosen, 0), 0);
}

void run_system_menu(HWND hwnd, bool mouse) {
  HMENU sys = prepared_system_menu(hwnd);
  if (!sys) return;
  menu_loop loop;
  loop.owner = hwnd;
  loop.kind = loop_kind::system;
  loop.levels.push_back(menu_level{sys});
  RECT w, c;
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&c), 2);
  // Below the caption, at the window's left edge.
  RECT bar;
  int top = bar_rect(hwnd, &bar) ? w.top + bar.top : c.top;
  loop_start start;
  start.mouse = mouse;
  start.at = POINT{c.left, top};
  run_loop(loop, start);
  post_choice(loop);
}

void run_menu_bar(HWND hwnd, const loop_start& start) {
  menu_loop loop;
  loop.owner = hwnd;
  loop.kind = loop_kind::bar;
  loop.levels.push_back(menu_level{GetMenu(hwnd)});
  run_loop(loop, start);
  post_choice(loop);
}

void enter_menu(HWND hwnd, WPARAM command, LPARAM lparam) {
  if (active_loop() || (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) return;
  HMENU bar = GetMenu(hwnd);
  std::vector<menu_item> items = items_of(bar);
  loop_start start;
  if ((command & 0xFFF0) == SC_MOUSEMENU) {
    if ((command & 0x000F) == HTSYSMENU) return run_system_menu(hwnd, true);
    start.hot = title_at(hwnd, items, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    start.open = start.mouse = true;
    if (start.hot >= 0) run_menu_bar(hwnd, start);
    return;
  }
  if (lparam == ' ') return run_system_menu(hwnd, false);
  if (items.empty()) return;
  if (lparam == 0) {
    start.hot = next_selectable(items, -1, 1);
  } else {
    start.hot = mnemonic_item(items, static_cast<UINT>(lparam));
    start.open = true;
  }
  if (start.hot >= 0) run_menu_bar(hwnd, start);
}

void cancel_menu(HWND hwnd) {
  menu_loop* loop = active_loop();
  if (loop && loop->owner == hwnd) EndMenu();
}

// The paint cycle's bar: highlighted while its loop runs on this thread.
void paint_bar(HWND hwnd) {
  if (!GetMenu(hwnd)) return;
  menu_loop* loop = active_loop();
  int hot = loop && loop->owner == hwnd && loop->kind == loop_kind::bar ? loop->levels[0].hot : -1;
  draw_bar(hwnd, hot);
}

}  // namespace
}  // namespace hb::menu

namespace hb {

void menu_attach() {
  win::menu_services s;
  s.enter_menu = menu::enter_menu;
  s.cancel_menu = menu::cancel_menu;
  win::install_menu_services(s);
  gdi::set_menu_bar_painter(menu::paint_bar);
  menu::register_popup_class();
  menu::watch_system_menus();
}

}  // namespace hb
