// Rectangles, lines, polygons, pixels and regions on a DC.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi/raster.h"

using namespace hb::gdi;

namespace {

// Cosmetic dash patterns (on, off, ...) in pixels.
const std::vector<int>& dash_pattern(UINT style) {
  static const std::vector<int> solid{}, dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3},
      alternate{1, 1};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    case PS_ALTERNATE: return alternate;
    default: return solid;
  }
}

// Stamps a width-by-width square around the point. A width of 3 covers offsets -1 to 1 and a width
// of 4 covers -2 to 1, so an even pen reaches one pixel further left and up. Rectangle's inset for
// inside-frame pens relies on this.
void pen_point(const draw_target& t, const pen_obj* p, int x, int y, uint32_t c) {
  if (p->width <= 1) {
    plot(t, x, y, c);
    return;
  }
  int lo = -(p->width / 2), hi = lo + p->width;
  for (int dy = lo; dy < hi; ++dy)
    for (int dx = lo; dx < hi; ++dx) plot(t, x + dx, y + dy, c);
}

// Bresenham from a to b (surface points), the last point excluded.
void draw_line(const draw_target& t, const pen_obj* p, POINT a, POINT b) {
  if (!p || p->style == PS_NULL) return;
  // Lines that miss the visible area draw nothing; very long ones start
  // where they enter it (keeping their dash phase).
  int pad = p->width + 1;
  // The margin is wider than half the pen, so a thick line whose centre runs just outside the
  // bounds still paints the part that reaches in.
  RECT area{t.bounds.left - pad, t.bounds.top - pad, t.bounds.right + pad, t.bounds.bottom + pad};
  if (std::max(a.x, b.x) < area.left || std::min(a.x, b.x) >= area.right || std::max(a.y, b.y) < area.top ||
      std::min(a.y, b.y) >= area.bottom)
    return;
  // Widened to 64 bits because the difference of two far-apart LONG coordinates can overflow an
  // int. The int arithmetic further down is only reached with ends that are close together or
  // already clipped.
  long long steps = std::max(std::llabs(static_cast<long long>(b.x) - a.x), std::llabs(static_cast<long long>(b.y) - a.y));
  int skipped = 0;
  if (steps > 4 * (area.right - area.left + area.bottom - area.top)) {
    // Liang-Barsky: the part of a-b inside the area.
    double t0 = 0, t1 = 1, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // Keeps the values of t for which pp * t <= q. A negative pp raises the entry t0, a positive
    // one lowers the exit t1, and false means nothing is left. With pp == 0 the line runs parallel
    // to that edge, so q alone decides.
    auto edge = [&](double pp, double q) {
      if (pp == 0) return q >= 0;
      double r = q / pp;
      if (pp < 0) {
        if (r > t1) return false;
        if (r > t0) t0 = r;
      } else {
        if (r < t0) return false;
        if (r < t1) t1 = r;
      }
      return true;
    };
    if (!edge(-dx, a.x - area.left) || !edge(dx, area.right - a.x) || !edge(-dy, a.y - area.top) ||
        !edge(dy, area.bottom - a.y))
      return;
    POINT na{static_cast<LONG>(a.x + t0 * dx), static_cast<LONG>(a.y + t0 * dy)};
    POINT nb{static_cast<LONG>(a.x + t1 * dx), static_cast<LONG>(a.y + t1 * dy)};
    // Bresenham takes one step per pixel of the longer axis, so the larger distance is the number
    // of steps left out. Starting n from it continues the dash pattern instead of restarting it at
    // the edge.
    skipped = static_cast<int>(std::max(std::abs(na.x - a.x), std::abs(na.y - a.y)) % 1000000);
    a = na;
    b = nb;
  }
  uint32_t c = argb_from_colorref(p->color);
  uint32_t bk = argb_from_colorref(t.dc->st.bk);
  bool opaque_gaps = t.dc->st.bk_mode == OPAQUE;
  const std::vector<int>& pat = dash_pattern(p->style);
  // The solid pattern is empty and leaves period at 0, which the loop tests before taking n modulo
  // period.
  int period = 0;
  for (int v : pat) period += v;
  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  // dy is held negative, so err is the sum of both distances. From (0,0) to (3,1) it starts at 2,
  // and the loop draws (0,0), (1,0) and (2,1), then stops on reaching (3,1).
  int err = dx + dy;
  int x = a.x, y = a.y, n = skipped;
  while (!(x == b.x && y == b.y)) {
    bool on = true;
    if (period) {
      // Walks the pattern to the entry that holds this step; even entries are dashes and odd ones
      // gaps. With {9, 6, 3, 6} and n = 16, pos goes 16, 7, 1 and ends at i = 2, a dash.
      int pos = n % period, i = 0;
      while (pos >= pat[i]) pos -= pat[i++];
      on = (i % 2) == 0;
    }
    if (on)
      pen_point(t, p, x, y, c);
    else if (opaque_gaps)
      pen_point(t, p, x, y, bk);
    ++n;
    // e2 is taken before either test, because both must judge the same error. When both pass, the
    // line moves diagonally.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Turns the outline into rectangles and fills each one. Passing the target's top and bottom bounds
// keeps a very tall polygon from producing rows that cannot show. Fewer than three points enclose
// no area.
void fill_polygon(const draw_target& t, const std::vector<POINT>& surf_pts, const brush_obj* b,
                  int mode) {
  if (!b || b->style == BS_NULL || surf_pts.size() < 3) return;
  band_region r = band_region::polygon(surf_pts.data(), static_cast<int>(surf_pts.size()), mode,
                                       t.bounds.top, t.bounds.bottom);
  for (const RECT& rc : r.rects()) fill_surface_rect(t, rc, b);
}

}  // namespace

WINBASEAPI int WINAPI FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  gdi_guard g(lock());
  draw_target t;
  if (!rc || !make_target(hdc, t)) return 0;
  // A brush argument below 32 is a system colour index + 1.
  uintptr_t v = reinterpret_cast<uintptr_t>(hbr);
  // For example COLOR_WINDOW + 1 is 6, which gives colour index 5. Zero and values above 31 are
  // looked up as brush handles.
  brush_obj* b = v > 0 && v <= 31 ? brush(sys_color_brush(static_cast<int>(v - 1))) : brush(hbr);
  if (!b) return 0;
  fill_surface_rect(t, t.to_surface(*rc), b);
  return 1;
}

WINBASEAPI int WINAPI FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  gdi_guard g(lock());
  draw_target t;
  if (!rc || !make_target(hdc, t)) return 0;
  brush_obj* b = brush(hbr);
  if (!b) return 0;
  RECT r = t.to_surface(*rc);
  if (rect_empty(r)) return 1;
  fill_surface_rect(t, RECT{r.left, r.top, r.right, r.top + 1}, b);
  fill_surface_rect(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b);
  // The side strips start and end one row in, since the full-width top and bottom strips already
  // cover the corners.
  fill_surface_rect(t, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, b);
  fill_surface_rect(t, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, b);
  return 1;
}

WINBASEAPI BOOL WINAPI InvertRect(HDC hdc, const RECT* rc) {
  gdi_guard g(lock());
  draw_target t;
  if (!rc || !make_target(hdc, t)) return FALSE;
  // 0x55 is the raster operation that inverts the destination. Its result does not depend on the
  // brush, so the black one merely fills the argument, and a second call undoes the first.
  fill_surface_rect(t, t.to_surface(*rc), brush(stock(BLACK_BRUSH)), 0x55);
  return TRUE;
}

// A dotted frame drawn by inverting every other pixel: drawing it twice
// restores what was there.
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rc) {
  gdi_guard g(lock());
  draw_target t;
  if (!rc || !make_target(hdc, t)) return FALSE;
  RECT r = t.to_surface(*rc);
  if (rect_empty(r)) return TRUE;
  auto invert = [&](int x, int y) {
    // The parity comes from surface coordinates, not from the rectangle's corner, so the same
    // rectangle hits the same pixels each time.
    if (((x + y) & 1) == 0 && t.visible(x, y)) t.surf->set(x, y, ~t.surf->get(x, y) & 0xFFFFFF);
  };
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    // In a rectangle one row high the top and bottom edges are the same pixels, and inverting them
    // twice would leave no mark. The check on the right edge does the same for a width of one.
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  // The corner rows are left out because the loop above has already inverted them.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int l, int tp, int r, int b) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return FALSE;
  RECT s = t.to_surface(RECT{l, tp, r, b});
  pen_obj* p = current_pen(t.dc);
  bool has_pen = p && p->style != PS_NULL;
  int w = has_pen ? p->width : 0;
  // Moves the path inward so that the pen's square stays inside the rectangle. With w = 4 the left
  // edge moves by 2 and the right by 1, matching the offsets -2 to 1 that pen_point covers.
  if (has_pen && p->style == PS_INSIDEFRAME && w > 1) {
    s.left += w / 2;
    s.top += w / 2;
    s.right -= (w - 1) / 2;
    s.bottom -= (w - 1) / 2;
  }
  brush_obj* br = current_brush(t.dc);
  if (has_pen) {
    // The interior goes first, because a pen wider than one pixel also spreads inward and has to
    // end up on top.
    fill_surface_rect(t, RECT{s.left + 1, s.top + 1, s.right - 1, s.bottom - 1}, br);
    // Right and bottom are exclusive, hence the -1. Each side leaves out its last point and the
    // next side begins there, so the closed path has no missing corner.
    std::vector<POINT> pts{{s.left, s.top}, {s.right - 1, s.top}, {s.right - 1, s.bottom - 1}, {s.left, s.bottom - 1}, {s.left, s.top}};
    for (size_t i = 0; i + 1 < pts.size(); ++i) draw_line(t, p, pts[i], pts[i + 1]);
  } else {
    // Without a pen the platform fills one pixel less to the right and bottom.
    fill_surface_rect(t, RECT{s.left, s.top, s.right - 1, s.bottom - 1}, br);
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI RoundRect(HDC hdc, int l, int tp, int r, int b, int w, int h) {
  return Rectangle(hdc, l, tp, r, b);
}

WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int l, int tp, int r, int b) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return FALSE;
  RECT s = t.to_surface(RECT{l, tp, r, b});
  // The centre and radii are measured between the first and last pixel. For left 0 and right 10,
  // cx and rx are both 4.5, so the outline runs from 0 to 9.
  double cx = (s.left + s.right - 1) / 2.0, cy = (s.top + s.bottom - 1) / 2.0;
  double rx = (s.right - s.left - 1) / 2.0, ry = (s.bottom - s.top - 1) / 2.0;
  std::vector<POINT> pts;
  const int n = 64;
  // The curve is approximated by 64 straight edges. The same points serve the fill and the
  // outline, so the two agree; the modulo below closes the ring.
  for (int i = 0; i < n; ++i) {
    double a = 2 * 3.14159265358979 * i / n;
    pts.push_back(POINT{static_cast<LONG>(cx + rx * __builtin_cos(a) + 0.5), static_cast<LONG>(cy + ry * __builtin_sin(a) + 0.5)});
  }
  fill_polygon(t, pts, current_brush(t.dc), WINDING);
  pen_obj* p = current_pen(t.dc);
  for (int i = 0; i < n; ++i) draw_line(t, p, pts[i], pts[(i + 1) % n]);
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return FALSE;
  if (old) *old = d->st.pos;
  // The position is stored in logical coordinates. LineTo converts it when drawing, so a change of
  // origin in between also moves the start of the line.
  d->st.pos = POINT{x, y};
  return TRUE;
}

WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return FALSE;
  // The end point is not drawn, so in a chain of calls it is painted as the start of the next
  // line. The position advances even when nothing of the line shows.
  draw_line(t, current_pen(t.dc), t.to_surface(t.dc->st.pos.x, t.dc->st.pos.y), t.to_surface(x, y));
  t.dc->st.pos = POINT{x, y};
  return TRUE;
}

WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int n) {
  gdi_guard g(lock());
  draw_target t;
  if (!pts || n < 2 || !make_target(hdc, t)) return FALSE;
  pen_obj* p = current_pen(t.dc);
  // Neither reads nor moves the current position, unlike PolylineTo. The last point of the whole
  // chain stays unpainted.
  for (int i = 0; i + 1 < n; ++i) draw_line(t, p, t.to_surface(pts[i].x, pts[i].y), t.to_surface(pts[i + 1].x, pts[i + 1].y));
  return TRUE;
}

WINBASEAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT* pts, DWORD n) {
  gdi_guard g(lock());
  // LineTo takes the lock again while it is held here, so the lock must allow nesting on one
  // thread. Going through LineTo also leaves the current position at the last point reached. A
  // failure keeps the segments already drawn.
  for (DWORD i = 0; i < n; ++i)
    if (!LineTo(hdc, pts[i].x, pts[i].y)) return FALSE;
  return TRUE;
}

WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int n) {
  gdi_guard g(lock());
  draw_target t;
  if (!pts || n < 2 || !make_target(hdc, t)) return FALSE;
  std::vector<POINT> s;
  for (int i = 0; i < n; ++i) s.push_back(t.to_surface(pts[i].x, pts[i].y));
  fill_polygon(t, s, current_brush(t.dc), t.dc->st.poly_fill);
  pen_obj* p = current_pen(t.dc);
  // The modulo adds the closing edge from the last point to the first. With n = 2 nothing is
  // filled and the line is drawn there and back, which paints both ends.
  for (int i = 0; i < n; ++i) draw_line(t, p, s[i], s[(i + 1) % n]);
  return TRUE;
}

WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF c) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return CLR_INVALID;
  POINT p = t.to_surface(x, y);
  if (!t.visible(p.x, p.y)) return CLR_INVALID;
  t.surf->set(p.x, p.y, argb_from_colorref(c));
  // Read back because the surface may not hold the exact colour: at 16 bits a red of 100 is stored
  // as 12 and returns as 99.
  return colorref_from_argb(t.surf->get(p.x, p.y));
}

WINBASEAPI BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF c) { return SetPixel(hdc, x, y, c) != CLR_INVALID; }

WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return CLR_INVALID;
  POINT p = t.to_surface(x, y);
  if (!t.visible(p.x, p.y)) return CLR_INVALID;
  return colorref_from_argb(t.surf->get(p.x, p.y));
}

WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return FALSE;
  // The raster operation is the third byte of the code: PATCOPY, 0x00F00021, gives 0xF0.
  fill_surface_rect(t, t.to_surface(RECT{x, y, x + w, y + h}), current_brush(t.dc), static_cast<uint8_t>(rop >> 16));
  return TRUE;
}

// --- Regions -------------------------------------------------------------------

namespace {
// Callers hold the drawing lock. The object is handed over to the handle table, and the returned
// handle is the way to reach it from then on.
HRGN new_region(band_region r) {
  auto o = std::make_unique<region_obj>();
  o->rgn = std::move(r);
  return static_cast<HRGN>(add(std::move(o)));
}
}  // namespace

WINBASEAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  gdi_guard g(lock());
  return new_region(band_region(RECT{x1, y1, x2, y2}));
}

WINBASEAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

WINBASEAPI HRGN WINAPI CreatePolygonRgn(const POINT* pts, int n, int mode) {
  if (!pts || n < 0) return nullptr;
  gdi_guard g(lock());
  // Uses the default row limits, because a region is not tied to a target whose bounds could cut
  // it.
  return new_region(band_region::polygon(pts, n, mode));
}

WINBASEAPI BOOL WINAPI SetRectRgn(HRGN h, int l, int t, int r, int b) {
  gdi_guard g(lock());
  region_obj* o = region(h);
  if (!o) return FALSE;
  o->rgn.set_rect(RECT{l, t, r, b});
  return TRUE;
}

WINBASEAPI int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  gdi_guard g(lock());
  region_obj* d = region(dst);
  region_obj* a = region(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->rgn = a->rgn;
    return d->rgn.kind();
  }
  // Looked up only now, since RGN_COPY ignores the second source and callers may pass null for it.
  region_obj* b = region(src2);
  if (!b) return ERROR;
  // combine builds a separate result before the assignment, so dst may be the same region as
  // either source.
  d->rgn = band_region::combine(a->rgn, b->rgn, mode);
  return d->rgn.kind();
}

WINBASEAPI int WINAPI OffsetRgn(HRGN h, int x, int y) {
  gdi_guard g(lock());
  region_obj* o = region(h);
  if (!o) return ERROR;
  o->rgn.offset(x, y);
  return o->rgn.kind();
}

WINBASEAPI int WINAPI GetRgnBox(HRGN h, LPRECT rc) {
  gdi_guard g(lock());
  region_obj* o = region(h);
  if (!o || !rc) return ERROR;
  *rc = o->rgn.box();
  return o->rgn.kind();
}

WINBASEAPI BOOL WINAPI PtInRegion(HRGN h, int x, int y) {
  gdi_guard g(lock());
  region_obj* o = region(h);
  return o && o->rgn.contains(x, y);
}

WINBASEAPI BOOL WINAPI RectInRegion(HRGN h, const RECT* rc) {
  gdi_guard g(lock());
  region_obj* o = region(h);
  return o && rc && o->rgn.intersects(*rc);
}

WINBASEAPI BOOL WINAPI EqualRgn(HRGN h1, HRGN h2) {
  gdi_guard g(lock());
  region_obj* a = region(h1);
  region_obj* b = region(h2);
  if (!a || !b) return ERROR;
  // The exclusive-or is empty exactly when both cover the same points, however each one is divided
  // into rectangles.
  return band_region::combine(a->rgn, b->rgn, RGN_XOR).empty();
}

namespace {
// Region rectangles from logical to device coordinates.
band_region region_to_device(const draw_target& t, const band_region& r) {
  // Works on a copy so the caller's region object stays in logical coordinates. With a viewport
  // origin of 10 and a window origin of 4, x shifts by 6.
  band_region d = r;
  d.offset(t.dc->st.viewport_org.x - t.dc->st.window_org.x, t.dc->st.viewport_org.y - t.dc->st.window_org.y);
  return d;
}
}  // namespace

WINBASEAPI BOOL WINAPI FillRgn(HDC hdc, HRGN h, HBRUSH hbr) {
  gdi_guard g(lock());
  draw_target t;
  region_obj* o = region(h);
  brush_obj* b = brush(hbr);
  if (!o || !b || !make_target(hdc, t)) return FALSE;
  fill_device_region(t, region_to_device(t, o->rgn), b);
  return TRUE;
}

WINBASEAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN h) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  // FillRgn does the remaining checks and takes the lock a second time.
  return d && FillRgn(hdc, h, static_cast<HBRUSH>(d->st.brush));
}

WINBASEAPI BOOL WINAPI InvertRgn(HDC hdc, HRGN h) {
  gdi_guard g(lock());
  draw_target t;
  region_obj* o = region(h);
  if (!o || !make_target(hdc, t)) return FALSE;
  fill_device_region(t, region_to_device(t, o->rgn), brush(stock(BLACK_BRUSH)), 0x55);
  return TRUE;
}

// The frame is the region less the region shrunk by w and h on every side.
WINBASEAPI BOOL WINAPI FrameRgn(HDC hdc, HRGN h, HBRUSH hbr, int w, int hh) {
  gdi_guard g(lock());
  draw_target t;
  region_obj* o = region(h);
  brush_obj* b = brush(hbr);
  if (!o || !b || !make_target(hdc, t)) return FALSE;
  // A point stays in inner only if the points w to its left and right and hh above and below are
  // also in the region. For 0 to 100 and w = 2, the copies span -2 to 98 and 2 to 102, leaving 2
  // to 98. Each copy starts from the original region, so the shifts do not add up.
  band_region inner = o->rgn;
  for (int dx : {-w, w}) {
    band_region moved = o->rgn;
    moved.offset(dx, 0);
    inner = band_region::combine(inner, moved, RGN_AND);
  }
  for (int dy : {-hh, hh}) {
    band_region moved = o->rgn;
    moved.offset(0, dy);
    inner = band_region::combine(inner, moved, RGN_AND);
  }
  fill_device_region(t, region_to_device(t, band_region::combine(o->rgn, inner, RGN_DIFF)), b);
  return TRUE;
}
