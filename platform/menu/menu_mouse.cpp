// The mouse in the menu loop: moving over the bar and the pop-ups
// highlights (and opens submenus), a release on an enabled item chooses it,
// a press outside every menu ends the loop and goes on to the window under
// it.
#include "menu/menu_loop.h"

namespace hb::menu {
namespace {

struct hit {
  bool inside = false;
  size_t level = 0;
  int pos = -1;
};

bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int item_at(const menu_level& l, POINT p) {
  for (size_t i = 0; i < l.rects.size(); ++i)
    if (contains(l.rects[i], p)) return static_cast<int>(i);
  return -1;
}

// The deepest open menu under a screen point, and its item there.
hit hit_test(const menu_loop& loop, POINT p) {
  for (size_t k = loop.levels.size(); k-- > 0;) {
    const menu_level& l = loop.levels[k];
    RECT area;
    if (l.window) {
      GetWindowRect(l.window, &area);
    } else {
      RECT bar, w;
      if (!bar_rect(loop.owner, &bar)) continue;
      GetWindowRect(loop.owner, &w);
      area = bar;
      OffsetRect(&area, w.left, w.top);
    }
    if (contains(area, p)) return hit{true, k, item_at(l, p)};
  }
  return hit{};
}

bool is_press(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
         msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

bool is_release(UINT msg) {
  return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
}

void moved(menu_loop& loop, const hit& h) {
  if (!h.inside || h.pos < 0) return;
  const menu_level& l = loop.levels[h.level];
  if (!selectable(l.items[static_cast<size_t>(h.pos)])) return;
  if (is_bar_level(loop, h.level)) {
    // Over the bar, the titles follow the mouse only while a pop-up is open.
    if (loop.levels.size() > 1 && l.hot != h.pos) {
      select_item(loop, 0, h.pos, true);
      open_popup(loop, 0, false);
    }
    return;
  }
  select_item(loop, h.level, h.pos, true);
  if (l.items[static_cast<size_t>(h.pos)].submenu) open_popup(loop, h.level, false);
}

// The release of a press, when it is already queued (for whichever window
// held the mouse), taken out to go on with the press.
std::optional<MSG> queued_release(UINT press) {
  UINT client = press >= WM_NCMOUSEMOVE && press <= WM_NCMBUTTONDBLCLK
                    ? press - WM_NCMOUSEMOVE + WM_MOUSEMOVE
                    : press;
  UINT up = client == WM_RBUTTONDOWN || client == WM_RBUTTONDBLCLK   ? WM_RBUTTONUP
            : client == WM_MBUTTONDOWN || client == WM_MBUTTONDBLCLK ? WM_MBUTTONUP
                                                                     : WM_LBUTTONUP;
  MSG m;
  if (PeekMessageA(&m, nullptr, up, up, PM_REMOVE)) return m;
  UINT nc_up = up - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
  if (PeekMessageA(&m, nullptr, nc_up, nc_up, PM_REMOVE)) return m;
  return std::nullopt;
}

// A second left press on the icon whose press opened the system menu,
// within the double-click time: a double click on the icon, which closes
// the window.
bool closes_from_icon(const menu_loop& loop, const MSG& m) {
  if (loop.kind != loop_kind::system || (m.message != WM_NCLBUTTONDOWN && m.message != WM_NCLBUTTONDBLCLK))
    return false;
  if (m.time - loop.started_at > GetDoubleClickTime()) return false;
  return SendMessageA(loop.owner, WM_NCHITTEST, 0, MAKELPARAM(m.pt.x, m.pt.y)) == HTSYSMENU;
}

void pressed(menu_loop& loop, const hit& h, const MSG& m) {
  if (!h.inside && closes_from_icon(loop, m)) {
    queued_release(m.message);
    finish(loop, 0);
    PostMessageA(loop.owner, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(m.pt.x, m.pt.y));
    return;
  }
  if (!h.inside) {
    loop.outside_press = m;
    loop.outside_release = queued_release(m.message);
    finish(loop, 0);
    return;
  }
  if (h.pos < 0) return;
  const menu_level& l = loop.levels[h.level];
  if (is_bar_level(loop, h.level)) {
    // A press on the open title closes its menu.
    if (loop.levels.size() > 1 && l.hot == h.pos) {
      finish(loop, 0);
      return;
    }
    select_item(loop, 0, h.pos, true);
    const menu_item& title = loop.levels[0].items[static_cast<size_t>(h.pos)];
    if (title.submenu) open_popup(loop, 0, false);
    return;
  }
  select_item(loop, h.level, h.pos, true);
  if (l.items[static_cast<size_t>(h.pos)].submenu) open_popup(loop, h.level, false);
}

void released(menu_loop& loop, const hit& h, UINT msg) {
  if (!h.inside || h.pos < 0) return;
  const menu_item& it = loop.levels[h.level].items[static_cast<size_t>(h.pos)];
  if (is_bar_level(loop, h.level)) {
    if (!it.submenu && enabled(it)) finish(loop, it.id);
    return;
  }
  // A tracked pop-up takes the right button only when asked to.
  if (msg == WM_RBUTTONUP && loop.kind == loop_kind::popup && !(loop.flags & TPM_RIGHTBUTTON))
    return;
  if (msg == WM_MBUTTONUP) return;
  if (!it.submenu && enabled(it)) finish(loop, it.id);
}

}  // namespace

bool loop_mouse(menu_loop& loop, const MSG& m) {
  UINT msg = m.message;
  if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK)
    msg = msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  else if (msg < WM_MOUSEFIRST || msg > WM_MOUSELAST)
    return false;
  hit h = hit_test(loop, m.pt);
  if (msg == WM_MOUSEMOVE)
    moved(loop, h);
  else if (is_press(msg))
    pressed(loop, h, m);
  else if (is_release(msg))
    released(loop, h, msg);
  return true;
}

}  // namespace hb::menu
