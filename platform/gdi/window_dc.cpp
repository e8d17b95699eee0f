// Device contexts of windows: GetDC, GetWindowDC, BeginPaint and EndPaint
// on each window's own surface, and scrolling a window's contents.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "gdi/dc.h"
#include "gdi/menu_bar_hook.h"
#include "gdi/surface_memory.h"
#include "gdi/window_services.h"
#include "gdi/window_surfaces.h"

namespace hb::gdi {
namespace {

std::map<HWND, std::shared_ptr<surface>>& surfaces() {
  static auto* m = new std::map<HWND, std::shared_ptr<surface>>;
  return *m;
}

// The child windows whose surfaces hold what lay under them at their first
// paint.
std::set<HWND>& seeded() {
  static auto* s = new std::set<HWND>;
  return *s;
}

void listen_for_destroy() {
  static bool done = [] {
    if (wm().add_window_destroy_listener)
      wm().add_window_destroy_listener([](HWND h) {
        gdi_guard g(lock());
        surfaces().erase(h);
        seeded().erase(h);
      });
    return true;
  }();
  (void)done;
}

bool have_window_manager() { return wm().GetWindowRect && wm().GetClientRect && wm().ClientToScreen; }

std::atomic<window_drawn_listener> g_drawn_listener{nullptr};
constexpr size_t kMaxDrawnRects = 16;

}  // namespace

void set_window_drawn_listener(window_drawn_listener listener) {
  g_drawn_listener.store(listener, std::memory_order_release);
}

window_rects window_geometry(HWND hwnd) {
  window_rects g;
  if (!hwnd || !have_window_manager()) return g;
  RECT wr, cr;
  if (!wm().GetWindowRect(hwnd, &wr) || !wm().GetClientRect(hwnd, &cr)) return g;
  POINT o{0, 0};
  wm().ClientToScreen(hwnd, &o);
  g.ok = true;
  g.window = wr;
  g.client = RECT{o.x - wr.left, o.y - wr.top, o.x - wr.left + cr.right, o.y - wr.top + cr.bottom};
  return g;
}

std::shared_ptr<surface> existing_window_surface(HWND hwnd) {
  auto it = surfaces().find(hwnd);
  return it == surfaces().end() ? nullptr : it->second;
}

namespace {

// Surfaces stop at a size no screen shows, whatever size a window claims.
SIZE surface_size(const window_rects& g) {
  const int kMaxSide = 8192;
  return SIZE{std::clamp<int>(g.window.right - g.window.left, 1, kMaxSide),
              std::clamp<int>(g.window.bottom - g.window.top, 1, kMaxSide)};
}

bool surface_fits(HWND hwnd, const window_rects& g) {
  gdi_guard hold(lock());
  const auto s = existing_window_surface(hwnd);
  const SIZE size = surface_size(g);
  return s && s->width == size.cx && s->height == size.cy;
}

// Copies a part of a child's surface from what lies under it on its
// parent's surface, where that has pixels (drawing lock held).
void copy_from_under(surface& to, const under_window& under, const RECT& part) {
  std::shared_ptr<surface> from = existing_window_surface(under.parent);
  if (!from) return;
  const int dx = under.at.x, dy = under.at.y;
  const int left = std::max<int>({0, static_cast<int>(part.left), -dx});
  const int right = std::min<int>({to.width, static_cast<int>(part.right), from->width - dx});
  if (right <= left) return;
  const int top = std::max<int>({0, static_cast<int>(part.top), -dy});
  const int bottom = std::min<int>({to.height, static_cast<int>(part.bottom), from->height - dy});
  for (int y = top; y < bottom; ++y)
    std::memcpy(to.row(y) + static_cast<size_t>(left) * 4, from->row(y + dy) + static_cast<size_t>(left + dx) * 4,
                static_cast<size_t>(right - left) * 4);
}

}  // namespace

under_window window_under(HWND hwnd, const window_rects& g) {
  under_window under;
  if (!wm().GetWindowLongPtrA || !wm().GetAncestor || !g.ok) return under;
  if (!(wm().GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)) return under;
  HWND parent = wm().GetAncestor(hwnd, GA_PARENT);
  const window_rects p = parent ? window_geometry(parent) : window_rects{};
  if (!p.ok) return under;
  under.parent = parent;
  under.at = POINT{g.window.left - p.window.left, g.window.top - p.window.top};
  return under;
}

std::shared_ptr<surface> window_surface(HWND hwnd, const window_rects& g, const under_window* under) {
  listen_for_destroy();
  const SIZE size = surface_size(g);
  const int w = size.cx, h = size.cy;
  auto& slot = surfaces()[hwnd];
  if (slot && slot->width == w && slot->height == h) return slot;
  std::shared_ptr<surface> s = make_window_surface(w, h);
  // A resized window keeps what it showed at the top left; what it did not
  // show before shows what lies under it, as on a screen shared by all
  // windows, until the window draws there.
  const int kept_w = slot ? std::min(w, slot->width) : 0, kept_h = slot ? std::min(h, slot->height) : 0;
  for (int y = 0; y < kept_h; ++y)
    std::memcpy(s->row(y), slot->row(y), static_cast<size_t>(kept_w) * 4);
  if (under && under->parent) {
    copy_from_under(*s, *under, RECT{kept_w, 0, w, h});
    copy_from_under(*s, *under, RECT{0, kept_h, kept_w, h});
  }
  slot = s;
  return s;
}

}  // namespace hb::gdi

using namespace hb::gdi;

namespace {

HDC make_window_dc(HWND hwnd, bool whole, const RECT* clip_client) {
  if (!hwnd) {
    gdi_guard g(lock());
    return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  }
  window_rects geo = window_geometry(hwnd);
  if (!geo.ok) {
    set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // What lies under the window is looked up only when its surface is made or resized.
  const under_window under = surface_fits(hwnd, geo) ? under_window{} : window_under(hwnd, geo);
  gdi_guard g(lock());
  auto d = new_dc();
  d->hwnd = hwnd;
  d->whole_window = whole;
  d->window_surface = window_surface(hwnd, geo, &under);
  if (whole) {
    d->origin = POINT{0, 0};
    d->sys_clip = band_region(RECT{0, 0, d->window_surface->width, d->window_surface->height});
  } else {
    d->origin = POINT{geo.client.left, geo.client.top};
    band_region vis(geo.client);
    if (clip_client) {
      RECT c = *clip_client;
      c.left += geo.client.left;
      c.right += geo.client.left;
      c.top += geo.client.top;
      c.bottom += geo.client.top;
      vis = band_region::combine(vis, band_region(c), RGN_AND);
    }
    d->sys_clip = vis;
  }
  return static_cast<HDC>(add(std::move(d)));
}

}  // namespace

WINBASEAPI HDC WINAPI GetDC(HWND hwnd) { return make_window_dc(hwnd, false, nullptr); }
WINBASEAPI HDC WINAPI GetWindowDC(HWND hwnd) { return make_window_dc(hwnd, true, nullptr); }

WINBASEAPI HDC WINAPI GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  HDC hdc = make_window_dc(hwnd, (flags & DCX_WINDOW) != 0, nullptr);
  if (hdc && clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    gdi_guard g(lock());
    dc_obj* d = dc(hdc);
    region_obj* r = region(clip);
    if (d && r && d->sys_clip) {
      band_region rg = r->rgn;
      rg.offset(d->origin.x, d->origin.y);
      d->sys_clip =
          band_region::combine(*d->sys_clip, rg, (flags & DCX_INTERSECTRGN) ? RGN_AND : RGN_DIFF);
    }
  }
  return hdc;
}

WINBASEAPI int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
  window_drawn_listener listener = g_drawn_listener.load(std::memory_order_acquire);
  HWND drawn = nullptr;
  std::vector<RECT> rects;
  {
    gdi_guard g(lock());
    dc_obj* d = dc(hdc);
    if (!d || d->memory) return 0;
    if (listener && d->hwnd && d->window_surface) {
      drawn = d->hwnd;
      RECT all{0, 0, d->window_surface->width, d->window_surface->height};
      if (d->sys_clip) rects = d->sys_clip->rects();
      else rects.push_back(all);
      // A ragged area is told as its bounds.
      if (rects.size() > kMaxDrawnRects) rects.assign(1, d->sys_clip->box());
    }
    free_dc(hdc);
  }
  if (drawn && !rects.empty()) listener(drawn, rects.data(), static_cast<int>(rects.size()));
  return 1;
}

WINBASEAPI HWND WINAPI WindowFromDC(HDC hdc) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  return d ? d->hwnd : nullptr;
}

namespace {

// A child that paints for the first time finds on its surface what the
// screen shows there: its parent's pixels. A control that leaves its
// background unerased shows its parent through it, as on a screen shared
// by all windows.
void seed_from_parent(HWND hwnd) {
  if (!wm().GetWindowLongPtrA || !(wm().GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)) return;
  {
    gdi_guard g(lock());
    if (seeded().count(hwnd)) return;
  }
  const window_rects child = window_geometry(hwnd);
  const under_window under = window_under(hwnd, child);
  if (!under.parent) return;
  gdi_guard g(lock());
  if (!seeded().insert(hwnd).second) return;
  surface& to = *window_surface(hwnd, child, &under);
  copy_from_under(to, under, RECT{0, 0, to.width, to.height});
}

}  // namespace

WINBASEAPI HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps || !wm().GetUpdateRect) return nullptr;
  *ps = PAINTSTRUCT{};
  RECT update{0, 0, 0, 0};
  wm().GetUpdateRect(hwnd, &update, FALSE);
  bool erase = wm().window_needs_erase && wm().window_needs_erase(hwnd);
  seed_from_parent(hwnd);
  paint_nonclient(hwnd, window_geometry(hwnd));
  paint_menu_bar(hwnd);
  HDC hdc = make_window_dc(hwnd, false, &update);
  if (!hdc) return nullptr;
  {
    gdi_guard g(lock());
    if (dc_obj* d = dc(hdc)) d->paint = true;
  }
  // The update area is valid from here on; the background is erased first.
  if (wm().ValidateRect) wm().ValidateRect(hwnd, nullptr);
  if (erase) {
    if (wm().window_erased) wm().window_erased(hwnd);
    ps->fErase = wm().SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  }
  ps->hdc = hdc;
  ps->rcPaint = update;
  return hdc;
}

WINBASEAPI BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  dump_after_paint(hwnd);
  return TRUE;
}

namespace {

// Moves the child windows that lie in the scrolled area (all without one).
void scroll_children(HWND hwnd, int dx, int dy, const RECT* scroll) {
  if (!wm().GetWindow || !wm().SetWindowPos || !wm().MapWindowPoints) return;
  std::vector<HWND> kids;
  for (HWND c = wm().GetWindow(hwnd, GW_CHILD); c; c = wm().GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
  for (HWND c : kids) {
    RECT r;
    if (!wm().GetWindowRect(c, &r)) continue;
    wm().MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    if (scroll && rect_empty(intersect(r, *scroll))) continue;
    wm().SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The part of a window's pending update that lies in the scrolled area
// moves with the pixels: scrolled twice before a paint, the area the first
// scroll uncovered is still repainted where its pixels went.
void scroll_pending_update(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  RECT pending{}, area{};
  if (!wm().GetUpdateRect || !wm().InvalidateRect || !wm().GetClientRect) return;
  if (!wm().GetUpdateRect(hwnd, &pending, FALSE)) return;
  if (scroll) area = *scroll;
  else wm().GetClientRect(hwnd, &area);
  if (clip) area = intersect(area, *clip);
  RECT moved = intersect(pending, area);
  if (rect_empty(moved)) return;
  moved = intersect(RECT{moved.left + dx, moved.top + dy, moved.right + dx, moved.bottom + dy}, area);
  if (rect_empty(moved)) return;
  const bool erase = wm().window_needs_erase && wm().window_needs_erase(hwnd);
  wm().InvalidateRect(hwnd, &moved, erase ? TRUE : FALSE);
}

}  // namespace

WINBASEAPI int WINAPI ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                                     LPRECT update_rect, UINT flags) {
  if (flags & SW_SCROLLCHILDREN) scroll_children(hwnd, dx, dy, scroll);
  scroll_pending_update(hwnd, dx, dy, scroll, clip);
  HDC hdc = GetDC(hwnd);
  if (!hdc) return ERROR;
  RECT uncovered{0, 0, 0, 0};
  ScrollDC(hdc, dx, dy, scroll, clip, update, &uncovered);
  ReleaseDC(hwnd, hdc);
  if (update_rect) *update_rect = uncovered;
  if ((flags & SW_INVALIDATE) && wm().InvalidateRect && !rect_empty(uncovered))
    wm().InvalidateRect(hwnd, &uncovered, (flags & SW_ERASE) ? TRUE : FALSE);
  return rect_empty(uncovered) ? NULLREGION : SIMPLEREGION;
}

WINBASEAPI BOOL WINAPI ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
  // Without a rectangle the children move with the contents.
  UINT flags = SW_INVALIDATE | SW_ERASE | (rect ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, rect, clip, nullptr, nullptr, flags) != ERROR;
}
