// The menu loop itself: its start and end as the owner is told of them,
// the steps every input takes (highlight, open, close, choose), and the
// test's menu handler, called whenever the loop is idle.
#include <mutex>

#include <hb_testing.h>

#include "menu/menu_loop.h"
#include "window/menu_services.h"

namespace hb::menu {
namespace {

// Handed out by reference so that run_loop can set this thread's entry and put the former one
// back.
menu_loop*& current() {
  thread_local menu_loop* loop = nullptr;
  return loop;
}

struct handler_slot {
  std::mutex m;
  HB_MENU_HANDLER handler = nullptr;
  void* ctx = nullptr;
};
// Made once and not deleted, so the lock still exists for calls made while statics are being
// destroyed.
handler_slot& slot() {
  static auto* s = new handler_slot;
  return *s;
}

bool queue_idle() {
  MSG m;
  return !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
}

UINT system_flag(const menu_loop& loop) {
  return loop.kind == loop_kind::system ? MF_SYSMENU : 0;
}

// The mouse stays with the first pop-up while one is open (so that a
// presenter grabs pointer and keys for it), else with the owner.
void hold_mouse(const menu_loop& loop) {
  // A bar's level 0 has no window and is passed over; with no pop-up open the owner remains the
  // holder.
  HWND holder = loop.owner;
  for (const menu_level& l : loop.levels)
    if (l.window) {
      holder = l.window;
      break;
    }
  if (GetCapture() != holder) SetCapture(holder);
}

// One rectangle for each item even when the bar does not show, so that an item's position stays a
// valid index; the zero rectangles contain no point.
std::vector<RECT> screen_titles(HWND owner, const std::vector<menu_item>& items) {
  RECT bar, w;
  if (!bar_rect(owner, &bar)) return std::vector<RECT>(items.size(), RECT{0, 0, 0, 0});
  GetWindowRect(owner, &w);
  std::vector<RECT> titles = measure_bar(owner, items, bar);
  for (RECT& r : titles) OffsetRect(&r, w.left, w.top);
  return titles;
}

// The first pop-up of a tracked menu or of the system menu, at its point.
void open_first_popup(menu_loop& loop, const loop_start& start) {
  menu_level& l = loop.levels[0];
  // Sent before the items are copied, so that changes the owner makes in answer are measured and
  // shown.
  tell(loop, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(l.menu),
       MAKELPARAM(0, loop.kind == loop_kind::system));
  l.items = items_of(l.menu);
  l.layout = measure_popup(l.items);
  show_popup_window(loop, l, place_at(start.at, loop.flags, l.layout.size));
  hold_mouse(loop);
  if (!start.mouse) select_item(loop, 0, next_selectable(l.items, -1, 1), false);
}

// The owner hears WM_ENTERMENULOOP, then WM_INITMENU, and only then are items read, so it can
// still alter the menu. A bar keeps its titles' screen rectangles from here on; the other kinds go
// straight to their first pop-up.
void begin(menu_loop& loop, const loop_start& start) {
  tell(loop, WM_ENTERMENULOOP, loop.kind == loop_kind::popup, 0);
  tell(loop, WM_INITMENU, reinterpret_cast<WPARAM>(loop.levels[0].menu), 0);
  if (loop.kind != loop_kind::bar) {
    if (loop.kind == loop_kind::system)
      tell(loop, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_HILITE | MF_SYSMENU),
           reinterpret_cast<LPARAM>(loop.levels[0].menu));
    open_first_popup(loop, start);
    return;
  }
  menu_level& bar = loop.levels[0];
  bar.items = items_of(bar.menu);
  bar.rects = screen_titles(loop.owner, bar.items);
  hold_mouse(loop);
  // With start.hot at -1 this does nothing, as a new level's hot is -1 already.
  select_item(loop, 0, start.hot, start.mouse);
  if (!start.open || start.hot < 0) return;
  const menu_item& title = loop.levels[0].items[static_cast<size_t>(start.hot)];
  // A title without a pop-up is a command of its own.
  if (!title.submenu)
    finish(loop, enabled(title) ? title.id : 0);
  else
    open_popup(loop, 0, !start.mouse);
}

void end(menu_loop& loop) {
  // A bar's loop keeps level 0 for the redraw below; the other kinds close all their levels.
  close_from(loop, loop.kind == loop_kind::bar ? 1 : 0);
  if (loop.kind == loop_kind::bar && !loop.levels.empty()) {
    loop.levels[0].hot = -1;
    if (IsWindow(loop.owner)) draw_bar(loop.owner, -1);
  }
  // For a bar, close_from has just moved the capture from the pop-up back to the owner, so it is
  // let go here.
  HWND capture = GetCapture();
  if (capture == loop.owner) ReleaseCapture();
  // Flags of 0xFFFF with a null menu are the signal to the owner that the menu has closed.
  tell(loop, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  tell(loop, WM_EXITMENULOOP, loop.kind == loop_kind::popup, 0);
}

UINT button_of(UINT msg) {
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK || msg == WM_NCRBUTTONDOWN ||
      msg == WM_NCRBUTTONDBLCLK)
    return VK_RBUTTON;
  if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK || msg == WM_NCMBUTTONDOWN ||
      msg == WM_NCMBUTTONDBLCLK)
    return VK_MBUTTON;
  return VK_LBUTTON;
}

// The window under a press that ended the loop gets it (and its release),
// as the person gave it.
void hand_on_press(const menu_loop& loop) {
  // Needs outside_press to be set, which run_loop checks. The release is replayed only if it was
  // taken off the queue along with the press.
  UINT button = button_of(loop.outside_press->message);
  HbInputMouseButton(button, TRUE, loop.outside_press->pt.x, loop.outside_press->pt.y);
  if (loop.outside_release)
    HbInputMouseButton(button, FALSE, loop.outside_release->pt.x, loop.outside_release->pt.y);
}

}  // namespace

menu_loop* active_loop() {
  return current();
}

// SendMessage runs the owner's procedure before it returns, and that code may finish the loop or
// change menus, so callers must check again what they rely on afterwards.
LRESULT tell(const menu_loop& loop, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (!loop.notify || !IsWindow(loop.owner)) return 0;
  return SendMessageA(loop.owner, msg, wparam, lparam);
}

bool is_bar_level(const menu_loop& loop, size_t level) {
  return loop.kind == loop_kind::bar && level == 0;
}

// The double modulo keeps the index in range in both directions: with 3 items, position 2 and step
// 1 give 0, and position 0 and step -1 give 2. The last try is pos itself, so a lone selectable
// item is found again; an empty list gives -1.
int next_selectable(const std::vector<menu_item>& items, int pos, int step) {
  int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((pos + step * k) % n + n) % n;
    if (selectable(items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// Choosing the item that is already hot changes nothing, so its submenu stays open and the owner
// is not told twice. Otherwise the deeper pop-ups close first, since they belong to the old item.
void select_item(menu_loop& loop, size_t level, int pos, bool mouse) {
  if (level >= loop.levels.size() || loop.levels[level].hot == pos) return;
  close_from(loop, level + 1);
  // Taken only after close_from, which removes levels and runs the owner's code.
  menu_level& l = loop.levels[level];
  l.hot = pos;
  repaint_level(loop, level);
  if (pos < 0 || static_cast<size_t>(pos) >= l.items.size()) return;
  const menu_item& it = l.items[static_cast<size_t>(pos)];
  UINT flags = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
               (it.type & (MF_BITMAP | MF_OWNERDRAW)) | MF_HILITE | (it.submenu ? MF_POPUP : 0) |
               (mouse ? MF_MOUSESELECT : 0) | system_flag(loop);
  // WM_MENUSELECT carries the position of an item that opens a pop-up and the command of any
  // other: a submenu in third place is reported as 2.
  UINT id = it.submenu ? static_cast<UINT>(pos) : it.id;
  tell(loop, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(l.menu));
}

bool open_popup(menu_loop& loop, size_t level, bool first_hot) {
  if (level >= loop.levels.size()) return false;
  // True means a pop-up is open below this level, whoever opened it; first_hot is not applied in
  // that case.
  if (loop.levels.size() > level + 1) return true;  // already open
  int hot = loop.levels[level].hot;
  if (hot < 0) return false;
  // A copy, because the owner's procedure runs in the next call and the list of levels grows
  // further down.
  const menu_item it = loop.levels[level].items[static_cast<size_t>(hot)];
  if (!it.submenu || !enabled(it)) return false;
  tell(loop, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.submenu),
       MAKELPARAM(hot, loop.kind == loop_kind::system));
  // The owner's answer may have ended the loop or changed the pop-up.
  if (loop.done || !IsMenu(it.submenu)) return false;
  menu_level sub;
  sub.menu = it.submenu;
  sub.items = items_of(sub.menu);
  if (sub.items.empty()) return false;  // an empty pop-up does not show
  sub.layout = measure_popup(sub.items);
  // Copied before push_back, which may move the levels in memory; after it the new level is
  // reached through back().
  RECT from = loop.levels[level].rects[static_cast<size_t>(hot)];
  POINT at = is_bar_level(loop, level) ? place_below(from, sub.layout.size)
                                       : place_beside(from, sub.layout.size);
  loop.levels.push_back(std::move(sub));
  show_popup_window(loop, loop.levels.back(), at);
  hold_mouse(loop);
  if (first_hot)
    select_item(loop, level + 1, next_selectable(loop.levels.back().items, -1, 1), false);
  return true;
}

// Goes from the deepest pop-up upwards and stops at a bar, which is never removed. Each level
// leaves the list before its window is destroyed and the owner is told, so code run by those calls
// no longer finds it.
void close_from(menu_loop& loop, size_t level) {
  while (loop.levels.size() > level && !(is_bar_level(loop, loop.levels.size() - 1))) {
    menu_level gone = std::move(loop.levels.back());
    loop.levels.pop_back();
    if (gone.window) DestroyWindow(gone.window);
    tell(loop, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(gone.menu),
         MAKELPARAM(0, system_flag(loop)));
  }
  if (!loop.levels.empty() && loop.levels.size() == level) hold_mouse(loop);
}

// Only the first call counts. It merely marks the loop; run_loop sees the mark on its next pass
// and does the closing.
void finish(menu_loop& loop, UINT command) {
  if (loop.done) return;
  loop.done = true;
  loop.chosen = command;
}

void run_loop(menu_loop& loop, const loop_start& start) {
  // Kept so that a loop started inside another one puts the outer loop back when it ends.
  menu_loop* outer = current();
  current() = &loop;
  // The time of the message last retrieved, which closes_from_icon compares with a second press.
  loop.started_at = static_cast<DWORD>(GetMessageTime());
  begin(loop, start);
  int step = 0, quit = -1;
  bool driving = true;
  while (!loop.done) {
    if (!IsWindow(loop.owner)) break;
    if (queue_idle()) {
      HB_MENU_HANDLER handler;
      void* ctx;
      {
        // Copied under the lock but called outside it, so the handler can itself call
        // HbSetMenuHandler without a deadlock.
        std::lock_guard<std::mutex> g(slot().m);
        handler = slot().handler;
        ctx = slot().ctx;
      }
      if (handler && driving) {
        // Once the handler returns FALSE it is not called again in this loop. The next pass looks
        // at done, the owner and the queue afresh, since the handler may have changed them.
        driving = handler(ctx, loop.owner, step++) != FALSE;
        continue;
      }
      // Nobody sees the menu: it closes at once.
      if (!HbPresenting()) break;
    }
    MSG m;
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    // Zero is WM_QUIT, whose exit code is kept; -1 is an error. Both end the loop.
    if (got <= 0) {
      if (got == 0) quit = static_cast<int>(m.wParam);
      break;
    }
    // This posts the WM_CHAR or WM_SYSCHAR that loop_key matches against mnemonics. It must come
    // first, because loop_key consumes the key message.
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) TranslateMessage(&m);
    if (loop_key(loop, m) || loop_mouse(loop, m)) continue;
    DispatchMessageA(&m);
  }
  if (!loop.done) finish(loop, 0);
  end(loop);
  win::forget_alt_press();
  // Restored after end, so the owner still finds the loop active while told of its closing, and
  // before the press is handed on, so that press can start a new menu.
  current() = outer;
  if (loop.outside_press) hand_on_press(loop);
  // WM_QUIT ends the loop and goes on to the caller's own loop.
  if (quit >= 0) PostQuitMessage(quit);
}

}  // namespace hb::menu

// Both values change under one lock, so a loop never pairs a handler with another's ctx. A null
// handler turns the calls off.
void HbSetMenuHandler(HB_MENU_HANDLER handler, void* ctx) {
  auto& s = hb::menu::slot();
  std::lock_guard<std::mutex> g(s.m);
  s.handler = handler;
  s.ctx = ctx;
}
