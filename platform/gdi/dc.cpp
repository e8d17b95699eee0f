// Device contexts: the screen and memory DCs, their targets and their attributes.
#include "gdi/dc.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include <hb_testing.h>

#include "gdi/window_services.h"

namespace hb::gdi {
namespace {

struct dc_profile {
  int bpp = 32;
  int logpixels = 96;
};
dc_profile& profile() {
  static dc_profile p;
  return p;
}

HGDIOBJ default_bitmap() {
  static HGDIOBJ h = [] {
    auto b = std::make_unique<bitmap_obj>();
    b->surf = surface::make(1, 1, 1, false);
    b->stock = true;
    return add(std::move(b));
  }();
  return h;
}

// The screen's size from the window manager; asked before the drawing lock
// is taken, as the window manager may draw while it holds its own lock.
SIZE screen_size() {
  int w = wm().GetSystemMetrics ? wm().GetSystemMetrics(SM_CXSCREEN) : 0;
  int h = wm().GetSystemMetrics ? wm().GetSystemMetrics(SM_CYSCREEN) : 0;
  if (w <= 0 || h <= 0) return SIZE{1280, 1024};
  return SIZE{w, h};
}

int g_screen_images = 0;  // made since the process started

// The screen surface follows the screen's size (drawing lock held).
std::shared_ptr<surface> screen_surface(SIZE size) {
  static std::shared_ptr<surface> s;
  if (!s || s->width != size.cx || s->height != size.cy) {
    s = std::shared_ptr<surface>(surface::make(size.cx, size.cy, 32, true).release());
    ++g_screen_images;
  }
  return s;
}

}  // namespace

int screen_bpp() { return profile().bpp; }
int screen_logpixels() { return profile().logpixels; }

RECT draw_target::to_surface(const RECT& r) const {
  POINT a = to_surface(r.left, r.top), b = to_surface(r.right, r.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

surface* dc_surface(dc_obj* d) {
  if (!d->window_surface && d->screen.cx > 0) d->window_surface = screen_surface(d->screen);
  if (d->window_surface) return d->window_surface.get();
  bitmap_obj* b = find_as<bitmap_obj>(d->st.bitmap, object_kind::Bitmap);
  return b ? b->surf.get() : nullptr;
}

SIZE dc_extent(dc_obj* d) {
  if (d->window_surface) return SIZE{d->window_surface->width, d->window_surface->height};
  if (d->screen.cx > 0) return d->screen;
  surface* s = dc_surface(d);
  return s ? SIZE{s->width, s->height} : SIZE{0, 0};
}

bool make_target(HDC hdc, draw_target& t) {
  dc_obj* d = dc(hdc);
  if (!d) return false;
  t.dc = d;
  t.surf = dc_surface(d);
  if (!t.surf) return false;
  t.org = d->origin;
  band_region vis(RECT{0, 0, t.surf->width, t.surf->height});
  if (d->sys_clip) vis = band_region::combine(vis, *d->sys_clip, RGN_AND);
  if (d->st.clip) {
    band_region c = *d->st.clip;
    c.offset(d->origin.x, d->origin.y);
    vis = band_region::combine(vis, c, RGN_AND);
  }
  t.clip = vis.rects();
  t.bounds = vis.box();
  return true;
}

brush_obj* current_brush(dc_obj* d) {
  brush_obj* b = find_as<brush_obj>(d->st.brush, object_kind::Brush);
  if (b && d->st.brush == stock(DC_BRUSH)) b->color = d->st.dc_brush;
  return b;
}

pen_obj* current_pen(dc_obj* d) {
  pen_obj* p = find_as<pen_obj>(d->st.pen, object_kind::Pen);
  if (p && d->st.pen == stock(DC_PEN)) p->color = d->st.dc_pen;
  return p;
}

std::unique_ptr<dc_obj> new_dc() {
  auto d = std::make_unique<dc_obj>();
  d->st.brush = stock(WHITE_BRUSH);
  d->st.pen = stock(BLACK_PEN);
  d->st.font = stock(SYSTEM_FONT);
  d->st.bitmap = default_bitmap();
  return d;
}

void free_dc(HDC h) {
  dc_obj* d = dc(h);
  if (!d) return;
  std::vector<HGDIOBJ> held;
  auto collect = [&held](const dc_state& s) {
    held.insert(held.end(), {s.bitmap, s.brush, s.pen, s.font});
  };
  collect(d->st);
  for (auto& s : d->saved) collect(s);
  if (bitmap_obj* b = find_as<bitmap_obj>(d->st.bitmap, object_kind::Bitmap))
    b->selected_in = nullptr;
  remove(h);
  for (HGDIOBJ o : held) unref(o);
}

HDC screen_dc(SIZE size) {
  auto d = new_dc();
  d->screen = size;
  return static_cast<HDC>(add(std::move(d)));
}

}  // namespace hb::gdi

using namespace hb::gdi;

WINBASEAPI void HbGdiSetScreenProfile(int bits_per_pixel, int logpixels) {
  gdi_guard g(lock());
  if (bits_per_pixel > 0) profile().bpp = bits_per_pixel;
  if (logpixels > 0) {
    profile().logpixels = logpixels;
    // The GUI font stays 8 points at any resolution.
    if (font_obj* f = font(stock(DEFAULT_GUI_FONT))) f->lf.lfHeight = -((8 * logpixels + 36) / 72);
  }
}

WINBASEAPI int HbGdiScreenImages(void) {
  gdi_guard g(lock());
  return g_screen_images;
}

WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc) {
  gdi_guard g(lock());
  if (hdc && !dc(hdc)) {
    set_last_error(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto d = new_dc();
  d->memory = true;
  return static_cast<HDC>(add(std::move(d)));
}

WINBASEAPI HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* pdm) {
  if (!driver || strcasecmp(driver, "DISPLAY") != 0) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SIZE size = screen_size();
  gdi_guard g(lock());
  return screen_dc(size);
}

WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || d->hwnd) {
    set_last_error(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  free_dc(hdc);
  return TRUE;
}

WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  gdi_object* o = find(h);
  if (!d || !o || o->delete_pending) {
    set_last_error(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case object_kind::Bitmap: {
      auto* b = static_cast<bitmap_obj*>(o);
      if (!d->memory) return nullptr;
      if (b->selected_in && b->selected_in != hdc) return nullptr;
      old = d->st.bitmap;
      if (bitmap_obj* ob = find_as<bitmap_obj>(old, object_kind::Bitmap)) ob->selected_in = nullptr;
      if (!b->stock) b->selected_in = hdc;
      d->st.bitmap = h;
      d->st.clip.reset();  // a new bitmap resets the clip to its bounds
      break;
    }
    case object_kind::Brush:
      old = d->st.brush;
      d->st.brush = h;
      break;
    case object_kind::Pen:
      old = d->st.pen;
      d->st.pen = h;
      break;
    case object_kind::Font:
      old = d->st.font;
      d->st.font = h;
      break;
    case object_kind::Region: {
      auto* r = static_cast<region_obj*>(o);
      d->st.clip = r->rgn;
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r->rgn.kind()));
    }
    default: set_last_error(ERROR_INVALID_HANDLE); return nullptr;
  }
  if (old != h) unref(old);
  return old;
}

WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_BITMAP: return d->st.bitmap;
    case OBJ_BRUSH: return d->st.brush;
    case OBJ_PEN: return d->st.pen;
    case OBJ_FONT: return d->st.font;
    default: return nullptr;
  }
}

WINBASEAPI int WINAPI SaveDC(HDC hdc) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return 0;
  d->saved.push_back(d->st);
  return static_cast<int>(d->saved.size());
}

WINBASEAPI BOOL WINAPI RestoreDC(HDC hdc, int n) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return FALSE;
  int count = static_cast<int>(d->saved.size());
  int index = n < 0 ? count + n : n - 1;  // -1 = the latest
  if (index < 0 || index >= count) return FALSE;
  dc_state old = d->st;
  d->st = d->saved[index];
  d->saved.resize(index);
  if (old.bitmap != d->st.bitmap) {
    if (bitmap_obj* b = find_as<bitmap_obj>(old.bitmap, object_kind::Bitmap))
      b->selected_in = nullptr;
    if (bitmap_obj* b = find_as<bitmap_obj>(d->st.bitmap, object_kind::Bitmap); b && !b->stock)
      b->selected_in = hdc;
  }
  for (HGDIOBJ h : {old.bitmap, old.brush, old.pen, old.font}) unref(h);
  return TRUE;
}

WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index) {
  SIZE screen_px = screen_size();
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return 0;
  bool screen = !d->memory;
  surface* s = screen ? nullptr : dc_surface(d);
  int bpp = screen ? screen_bpp() : (s ? s->bpp : 1);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return screen ? screen_px.cx : (s ? s->width : 1);
    case VERTRES: return screen ? screen_px.cy : (s ? s->height : 1);
    case DESKTOPHORZRES: return screen_px.cx;
    case DESKTOPVERTRES: return screen_px.cy;
    case HORZSIZE: return (GetDeviceCaps(hdc, HORZRES) * 254 + screen_logpixels() * 5) / (screen_logpixels() * 10);
    case VERTSIZE: return (GetDeviceCaps(hdc, VERTRES) * 254 + screen_logpixels() * 5) / (screen_logpixels() * 10);
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case NUMCOLORS: return bpp <= 8 ? (1 << bpp) : -1;
    case SIZEPALETTE: return bpp <= 8 ? (1 << bpp) : 0;
    case COLORRES: return bpp <= 8 ? 18 : 24;
    case LOGPIXELSX:
    case LOGPIXELSY: return screen_logpixels();
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
                            (bpp <= 8 ? RC_PALETTE : 0);
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    case VREFRESH: return 60;
    default: return 0;
  }
}

namespace {

// One attribute of a DC's state: the setter returns the old value, the
// getter the current one; a handle that is no DC gives `none`.
template <class T>
T set_attribute(HDC hdc, T dc_state::*field, T value, T none) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return none;
  T old = d->st.*field;
  d->st.*field = value;
  return old;
}

template <class T>
T get_attribute(HDC hdc, T dc_state::*field, T none) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  return d ? d->st.*field : none;
}

}  // namespace

// stored: the value kept for the argument v (colours keep their RGB bits).
#define HB_DC_ATTR(type, Set, Get, field, none, stored)              \
  WINBASEAPI type WINAPI Set(HDC hdc, type v) {                      \
    return set_attribute<type>(hdc, &dc_state::field, stored, none); \
  }                                                                  \
  WINBASEAPI type WINAPI Get(HDC hdc) {                              \
    return get_attribute<type>(hdc, &dc_state::field, none);         \
  }

HB_DC_ATTR(COLORREF, SetTextColor, GetTextColor, text, CLR_INVALID, v & 0xFFFFFF)
HB_DC_ATTR(COLORREF, SetBkColor, GetBkColor, bk, CLR_INVALID, v & 0xFFFFFF)
HB_DC_ATTR(int, SetBkMode, GetBkMode, bk_mode, 0, v)
HB_DC_ATTR(int, SetROP2, GetROP2, rop2, 0, v)
HB_DC_ATTR(int, SetStretchBltMode, GetStretchBltMode, stretch_mode, 0, v)
HB_DC_ATTR(UINT, SetTextAlign, GetTextAlign, text_align, 0, v)
HB_DC_ATTR(int, SetGraphicsMode, GetGraphicsMode, graphics_mode, 0, v)

WINBASEAPI int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = d->st.poly_fill;
  d->st.poly_fill = mode;
  return old;
}

WINBASEAPI int WINAPI SetMapMode(HDC hdc, int mode) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  // Only MM_TEXT: the system draws in pixels.
  if (!d || mode != MM_TEXT) return 0;
  return MM_TEXT;
}
WINBASEAPI int WINAPI GetMapMode(HDC hdc) { return dc(hdc) ? MM_TEXT : 0; }

WINBASEAPI COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF c) {
  return set_attribute<COLORREF>(hdc, &dc_state::dc_brush, c & 0xFFFFFF, CLR_INVALID);
}
WINBASEAPI COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF c) {
  return set_attribute<COLORREF>(hdc, &dc_state::dc_pen, c & 0xFFFFFF, CLR_INVALID);
}

WINBASEAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return FALSE;
  if (lppt) *lppt = d->st.brush_org;
  d->st.brush_org = POINT{x, y};
  return TRUE;
}

namespace {
BOOL set_point(HDC hdc, POINT dc_state::*field, int x, int y, LPPOINT old, bool relative) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return FALSE;
  POINT& p = d->st.*field;
  if (old) *old = p;
  if (relative) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return TRUE;
}
BOOL get_point(HDC hdc, POINT dc_state::*field, LPPOINT out) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || !out) return FALSE;
  *out = d->st.*field;
  return TRUE;
}
}  // namespace

WINBASEAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT p) {
  return set_point(hdc, &dc_state::window_org, x, y, p, false);
}
WINBASEAPI BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT p) {
  return set_point(hdc, &dc_state::window_org, x, y, p, true);
}
WINBASEAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT p) {
  return get_point(hdc, &dc_state::window_org, p);
}
WINBASEAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT p) {
  return set_point(hdc, &dc_state::viewport_org, x, y, p, false);
}
WINBASEAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT p) {
  return set_point(hdc, &dc_state::viewport_org, x, y, p, true);
}
WINBASEAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT p) {
  return get_point(hdc, &dc_state::viewport_org, p);
}
WINBASEAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT p) {
  return get_point(hdc, &dc_state::pos, p);
}

// Only the identity transform: the system never rotates or scales.
WINBASEAPI BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* x) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || !x || d->st.graphics_mode != GM_ADVANCED) return FALSE;
  return x->eM11 == 1 && x->eM22 == 1 && x->eM12 == 0 && x->eM21 == 0 && x->eDx == 0 && x->eDy == 0;
}
WINBASEAPI BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM x) {
  if (!dc(hdc) || !x) return FALSE;
  *x = XFORM{1, 0, 0, 1, 0, 0};
  return TRUE;
}
WINBASEAPI BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* x, DWORD mode) {
  if (mode == MWT_IDENTITY) return dc(hdc) ? TRUE : FALSE;
  return SetWorldTransform(hdc, x);
}

WINBASEAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int c) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || (c && !pts)) return FALSE;
  for (int i = 0; i < c; ++i) {
    pts[i].x += d->st.viewport_org.x - d->st.window_org.x;
    pts[i].y += d->st.viewport_org.y - d->st.window_org.y;
  }
  return TRUE;
}
WINBASEAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int c) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || (c && !pts)) return FALSE;
  for (int i = 0; i < c; ++i) {
    pts[i].x -= d->st.viewport_org.x - d->st.window_org.x;
    pts[i].y -= d->st.viewport_org.y - d->st.window_org.y;
  }
  return TRUE;
}

// --- Clipping (the clip region is kept in device coordinates) ---------------

namespace {
RECT logical_to_device(dc_obj* d, int l, int t, int r, int b) {
  int dx = d->st.viewport_org.x - d->st.window_org.x, dy = d->st.viewport_org.y - d->st.window_org.y;
  return RECT{std::min(l, r) + dx, std::min(t, b) + dy, std::max(l, r) + dx, std::max(t, b) + dy};
}
// The area drawing can reach, in device coordinates, before any clip region.
band_region device_area(dc_obj* d) {
  SIZE extent = dc_extent(d);
  band_region r(RECT{0, 0, extent.cx, extent.cy});
  if (d->sys_clip) r = band_region::combine(r, *d->sys_clip, RGN_AND);
  r.offset(-d->origin.x, -d->origin.y);
  return r;
}
int clip_result(dc_obj* d) {
  band_region vis = device_area(d);
  if (d->st.clip) vis = band_region::combine(vis, *d->st.clip, RGN_AND);
  return vis.kind();
}
}  // namespace

WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return ERROR;
  band_region rect(logical_to_device(d, l, t, r, b));
  d->st.clip = band_region::combine(d->st.clip ? *d->st.clip : device_area(d), rect, RGN_AND);
  return clip_result(d);
}

WINBASEAPI int WINAPI ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return ERROR;
  band_region rect(logical_to_device(d, l, t, r, b));
  d->st.clip = band_region::combine(d->st.clip ? *d->st.clip : device_area(d), rect, RGN_DIFF);
  return clip_result(d);
}

WINBASEAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return ERROR;
  region_obj* r = region(hrgn);
  if (!r) {
    if (mode != RGN_COPY || hrgn) return ERROR;
    d->st.clip.reset();
    return clip_result(d);
  }
  if (mode == RGN_COPY)
    d->st.clip = r->rgn;
  else
    d->st.clip = band_region::combine(d->st.clip ? *d->st.clip : device_area(d), r->rgn, mode);
  return clip_result(d);
}

WINBASEAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

WINBASEAPI int WINAPI OffsetClipRgn(HDC hdc, int x, int y) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return ERROR;
  if (d->st.clip) d->st.clip->offset(x, y);
  return clip_result(d);
}

WINBASEAPI int WINAPI GetClipBox(HDC hdc, LPRECT rc) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || !rc) return ERROR;
  band_region vis = device_area(d);
  if (d->st.clip) vis = band_region::combine(vis, *d->st.clip, RGN_AND);
  *rc = vis.box();
  int dx = d->st.viewport_org.x - d->st.window_org.x, dy = d->st.viewport_org.y - d->st.window_org.y;
  rc->left -= dx;
  rc->right -= dx;
  rc->top -= dy;
  rc->bottom -= dy;
  return vis.kind();
}

WINBASEAPI int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  region_obj* r = region(hrgn);
  if (!d || !r) return -1;
  if (!d->st.clip) return 0;
  r->rgn = *d->st.clip;
  return 1;
}

WINBASEAPI BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return FALSE;
  POINT p = t.to_surface(x, y);
  return t.visible(p.x, p.y);
}

WINBASEAPI BOOL WINAPI RectVisible(HDC hdc, const RECT* rc) {
  gdi_guard g(lock());
  draw_target t;
  if (!rc || !make_target(hdc, t)) return FALSE;
  RECT s = t.to_surface(*rc);
  for (auto& c : t.clip)
    if (!rect_empty(intersect(c, s))) return TRUE;
  return FALSE;
}
