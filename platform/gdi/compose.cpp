// A window composed with its visible children into caller memory, row by
// row, for an area of it: what a presenter pushes to a display. Pixels
// come out as the window's picture has them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/objects.h"
#include "gdi/region.h"
#include "gdi/window_services.h"
#include "gdi/window_surfaces.h"

namespace hb::gdi {
namespace {

struct node {
  HWND hwnd = nullptr;
  window_rects geo;
  std::vector<node> children;  // bottom of the z-order first
};

bool shown(HWND h) { return !wm().GetWindowLongPtrA || (wm().GetWindowLongPtrA(h, GWL_STYLE) & WS_VISIBLE) != 0; }

node read_tree(HWND h) {
  node n;
  n.hwnd = h;
  n.geo = window_geometry(h);
  if (!wm().GetWindow) return n;
  std::vector<HWND> kids;
  for (HWND c = wm().GetWindow(h, GW_CHILD); c; c = wm().GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (shown(*it)) n.children.push_back(read_tree(*it));
  return n;
}

struct canvas {
  uint32_t* pixels;
  size_t stride;  // bytes
  RECT area;      // of the top window, in its coordinates
  uint32_t* at(int x, int y) const {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(y - area.top) * stride) +
           (x - area.left);
  }
};

// Draws a node whose top-left lies at (ox, oy) of the top window, within
// the clip; children within its client area. Where a window's surface has
// no pixels (a window never drawn, or grown since it last drew), a child
// shows what lies under it and the top window black.
void compose(const node& n, const canvas& dst, int ox, int oy, const RECT& clip, bool top) {
  auto s = existing_window_surface(n.hwnd);
  int w = n.geo.window.right - n.geo.window.left, h = n.geo.window.bottom - n.geo.window.top;
  RECT r = intersect(clip, RECT{ox, oy, ox + w, oy + h});
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* out = dst.at(r.left, y);
    int sy = y - oy, from = r.left - ox, to = r.right - ox;
    int covered = s && sy < s->height ? std::clamp(s->width, from, to) : from;
    if (covered > from) std::memcpy(out, s->row(sy) + static_cast<size_t>(from) * 4, static_cast<size_t>(covered - from) * 4);
    if (top) std::fill(out + (covered - from), out + (to - from), 0u);
  }
  RECT client{ox + n.geo.client.left, oy + n.geo.client.top, ox + n.geo.client.right, oy + n.geo.client.bottom};
  RECT child_clip = intersect(clip, client);
  if (rect_empty(child_clip)) return;
  for (const node& c : n.children)
    compose(c, dst, ox + (c.geo.window.left - n.geo.window.left), oy + (c.geo.window.top - n.geo.window.top), child_clip,
            false);
}

}  // namespace

bool compose_window_area(HWND hwnd, RECT area, uint32_t* pixels, size_t stride) {
  node tree = read_tree(hwnd);
  if (!tree.geo.ok || rect_empty(area)) return false;
  gdi_guard g(lock());
  compose(tree, canvas{pixels, stride, area}, 0, 0, area, true);
  return true;
}

}  // namespace hb::gdi
