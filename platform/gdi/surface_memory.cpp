// Top-level window surfaces in memory a source gives (a presenter's shared
// memory) or plain memory, and the reading of a window's own pixels there.
#include "gdi/surface_memory.h"

#include "gdi/objects.h"
#include "gdi/region.h"
#include "gdi/window_services.h"
#include "gdi/window_surfaces.h"

namespace hb::gdi {
namespace {

surface_memory_source g_source;  // guarded by the drawing lock

// Where the window's visible children show within the area (window
// coordinates); children show only within the client area.
void children_within(HWND top, const window_rects& geo, const RECT& area, std::vector<RECT>* covered) {
  covered->clear();
  if (!wm().GetWindow || !wm().GetWindowLongPtrA) return;
  RECT open = intersect(area, geo.client);
  if (rect_empty(open)) return;
  for (HWND c = wm().GetWindow(top, GW_CHILD); c; c = wm().GetWindow(c, GW_HWNDNEXT)) {
    if (!(wm().GetWindowLongPtrA(c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r{};
    if (!wm().GetWindowRect(c, &r)) continue;
    RECT in = intersect(open, RECT{r.left - geo.window.left, r.top - geo.window.top, r.right - geo.window.left,
                                   r.bottom - geo.window.top});
    if (!rect_empty(in)) covered->push_back(in);
  }
}

}  // namespace

void set_surface_memory_source(const surface_memory_source* source) {
  gdi_guard g(lock());
  g_source = source ? *source : surface_memory_source{};
}

std::shared_ptr<surface> make_top_level_surface(int width, int height) {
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

const uint32_t* own_pixels(HWND top, const RECT& area, int* width, int* height, std::vector<RECT>* covered,
                           std::shared_ptr<const void>* keep) {
  window_rects geo = window_geometry(top);
  if (!geo.ok) return nullptr;
  children_within(top, geo, area, covered);
  gdi_guard g(lock());
  auto s = existing_window_surface(top);
  if (!s || s->bpp != 32 || !s->top_down || s->width != geo.window.right - geo.window.left ||
      s->height != geo.window.bottom - geo.window.top)
    return nullptr;
  *width = s->width;
  *height = s->height;
  *keep = s;
  return reinterpret_cast<const uint32_t*>(s->bits);
}

}  // namespace hb::gdi
