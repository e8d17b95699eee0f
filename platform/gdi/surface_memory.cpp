// Window surfaces in memory a source gives (a presenter's shared memory) or
// plain memory, and the split of a window's area into the pieces each of
// its windows' surfaces shows.
#include "gdi/surface_memory.h"

#include "gdi/objects.h"
#include "gdi/region.h"
#include "gdi/window_services.h"
#include "gdi/window_surfaces.h"

namespace hb::gdi {
namespace {

surface_memory_source g_source;  // guarded by the drawing lock

// Beyond these many pieces the area goes composed whole.
constexpr size_t kMostPieces = 64;

// A window and its visible children, topmost child first: the order in
// which they claim what shows.
struct shown_node {
  HWND hwnd = nullptr;
  window_rects geo;
  std::vector<shown_node> children;
};

bool visible(HWND h) { return (wm().GetWindowLongPtrA(h, GWL_STYLE) & WS_VISIBLE) != 0; }

// Children that lie outside the area (screen coordinates) are left out:
// they claim nothing there.
shown_node read_node(HWND h, const RECT& screen_area) {
  shown_node n;
  n.hwnd = h;
  n.geo = window_geometry(h);
  for (HWND c = wm().GetWindow(h, GW_CHILD); c; c = wm().GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    if (visible(c) && wm().GetWindowRect(c, &r) && !rect_empty(intersect(r, screen_area)))
      n.children.push_back(read_node(c, screen_area));
  }
  return n;
}

// What of the area no window above has claimed yet, as disjoint rectangles.
class unclaimed {
 public:
  explicit unclaimed(const RECT& area) : rects_{area} {}
  bool empty() const { return rects_.empty(); }
  // Takes a window's rectangle: the parts still free go to out.
  void claim(const RECT& r, std::vector<RECT>* out) {
    std::vector<RECT> next;
    for (const RECT& f : rects_) {
      RECT i = intersect(f, r);
      if (rect_empty(i)) {
        next.push_back(f);
        continue;
      }
      out->push_back(i);
      if (f.top < i.top) next.push_back(RECT{f.left, f.top, f.right, i.top});
      if (i.bottom < f.bottom) next.push_back(RECT{f.left, i.bottom, f.right, f.bottom});
      if (f.left < i.left) next.push_back(RECT{f.left, i.top, i.left, i.bottom});
      if (i.right < f.right) next.push_back(RECT{i.right, i.top, f.right, i.bottom});
    }
    rects_ = std::move(next);
  }
  size_t size() const { return rects_.size(); }

 private:
  std::vector<RECT> rects_;
};

struct split {
  unclaimed free;
  std::vector<shown_piece>* pieces;
  std::vector<std::shared_ptr<const void>>* keep;
  bool too_many = false;
};

// A node whose top-left lies at (ox, oy) of the top window, showing within
// clip: its children claim first, topmost first, then the node itself
// (drawing lock held).
void claim(const shown_node& n, int ox, int oy, const RECT& clip, split& s) {
  if (s.too_many || s.free.empty()) return;
  int w = n.geo.window.right - n.geo.window.left, h = n.geo.window.bottom - n.geo.window.top;
  RECT mine = intersect(clip, RECT{ox, oy, ox + w, oy + h});
  if (rect_empty(mine)) return;
  RECT client{ox + n.geo.client.left, oy + n.geo.client.top, ox + n.geo.client.right, oy + n.geo.client.bottom};
  RECT child_clip = intersect(mine, client);
  if (!rect_empty(child_clip))
    for (const shown_node& c : n.children)
      claim(c, ox + (c.geo.window.left - n.geo.window.left), oy + (c.geo.window.top - n.geo.window.top), child_clip, s);
  std::vector<RECT> got;
  s.free.claim(mine, &got);
  if (got.empty()) return;
  auto surf = existing_window_surface(n.hwnd);
  // Only a surface the window's size shows as it is; else the area is composed.
  bool whole = surf && surf->bpp == 32 && surf->top_down && surf->width == w && surf->height == h;
  if (whole) s.keep->push_back(surf);
  for (const RECT& r : got) {
    shown_piece p;
    p.area = r;
    if (whole) {
      p.bits = reinterpret_cast<const uint32_t*>(surf->bits);
      p.width = w;
      p.height = h;
      p.from = POINT{r.left - ox, r.top - oy};
    }
    s.pieces->push_back(p);
  }
  if (s.pieces->size() + s.free.size() > kMostPieces) s.too_many = true;
}

}  // namespace

void set_surface_memory_source(const surface_memory_source* source) {
  gdi_guard g(lock());
  g_source = source ? *source : surface_memory_source{};
}

std::shared_ptr<surface> make_window_surface(int width, int height) {
  void* bits = g_source.take ? g_source.take(width, height) : nullptr;
  if (!bits) return std::shared_ptr<surface>(surface::make(width, height, 32, true).release());
  auto s = std::make_unique<surface>();
  s->width = width;
  s->height = height;
  s->bpp = 32;
  s->top_down = true;
  s->stride = surface::stride_for(width, 32);
  s->bits = static_cast<uint8_t*>(bits);
  // The memory goes back to its source with the surface, even once the
  // source is no longer installed.
  auto give_back = g_source.give_back;
  return std::shared_ptr<surface>(s.release(), [give_back](surface* p) {
    if (give_back) give_back(p->bits);
    delete p;
  });
}

bool shown_pieces(HWND top, const RECT& area, std::vector<shown_piece>* pieces,
                  std::vector<std::shared_ptr<const void>>* keep) {
  pieces->clear();
  keep->clear();
  if (!wm().GetWindow || !wm().GetWindowLongPtrA || rect_empty(area)) return false;
  RECT top_rect{};
  if (!wm().GetWindowRect(top, &top_rect)) return false;
  RECT screen_area{area.left + top_rect.left, area.top + top_rect.top, area.right + top_rect.left,
                   area.bottom + top_rect.top};
  shown_node tree = read_node(top, screen_area);
  if (!tree.geo.ok) return false;
  split s{unclaimed(area), pieces, keep};
  {
    gdi_guard g(lock());
    claim(tree, 0, 0, area, s);
  }
  if (s.too_many) {
    pieces->clear();
    keep->clear();
    return false;
  }
  return true;
}

}  // namespace hb::gdi
