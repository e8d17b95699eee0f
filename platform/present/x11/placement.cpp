// Where a shown window goes, with a window manager and without one: the
// gravity of its size hints, the place asked of the display, and the frame
// the manager draws round it, told by the manager or measured.
#include <algorithm>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

int width_of(const RECT& r) { return std::max<int>(1, r.right - r.left); }
int height_of(const RECT& r) { return std::max<int>(1, r.bottom - r.top); }

// The frame round a window that a window manager took into a window of its
// own: where the window lies within the manager's outermost window, whose
// border belongs to the frame. A manager that does not tell its frame
// draws a title on top and a border as wide all round.
bool measure_frame(presenter& p, Window xid, RECT* frame) {
  Window outermost = xid;
  for (int depth = 0; depth < 16; ++depth) {  // a manager nests a few windows deep, no more
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned count = 0;
    if (!XQueryTree(p.display, outermost, &root, &parent, &kids, &count)) return false;
    if (kids) XFree(kids);
    if (!parent || parent == root) break;
    outermost = parent;
  }
  if (outermost == xid) return false;
  Window root = 0, child = 0;
  int x = 0, y = 0, in_x = 0, in_y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(p.display, outermost, &root, &x, &y, &width, &height, &border, &depth) ||
      !XTranslateCoordinates(p.display, xid, outermost, 0, 0, &in_x, &in_y, &child))
    return false;
  constexpr int kWidest = 256;  // no frame is wider; a value beyond is no frame
  const int side = in_x + static_cast<int>(border), top = in_y + static_cast<int>(border);
  if (side < 0 || top < 0 || side > kWidest || top > kWidest) return false;
  *frame = RECT{side, top, side, side};
  return true;
}

// The layer takes the frame in place of its own (no lock held).
void take_frame(presenter& p, const shown_ptr& w, const RECT& frame) {
  {
    std::lock_guard<std::mutex> g(p.m);
    if (w->framed && same_rect(w->frame, frame)) return;
    w->framed = true;
    w->frame = frame;
  }
  const layer_services* layer = p.layer;
  HWND hwnd = w->hwnd;
  layer->run_on_window_thread(hwnd, [layer, hwnd, frame] { layer->set_frame(hwnd, frame); });
}

}  // namespace

bool look_for_window_manager(presenter& p) {
  XWindowAttributes a{};
  p.window_manager = XGetWindowAttributes(p.display, p.root, &a) && (a.all_event_masks & SubstructureRedirectMask);
  return p.window_manager;
}

// The window manager may size a window with a sizing border; the others
// keep their size.
void set_size_hints(presenter& p, const shown_window& w) {
  XSizeHints* h = XAllocSizeHints();
  h->flags = USPosition | PPosition | PWinGravity;
  h->win_gravity = w.gravity;
  if (w.fixed_size) {
    h->flags |= PMinSize | PMaxSize;
    h->min_width = h->max_width = width_of(w.place);
    h->min_height = h->max_height = height_of(w.place);
  }
  XSetWMNormalHints(p.display, w.xid, h);
  XFree(h);
}

// A window's place is its frame's outer corner. A window manager puts a
// window it takes on by that corner (north-west gravity): the corner of
// the layer's window rectangle. Once in its frame, and without a manager,
// the window goes where its content is (static gravity), which the frame
// known by then places exactly.
asked_place place_request(const presenter& p, const shown_window& w, const RECT& content, const RECT& outer) {
  asked_place a;
  a.corner = !w.popup && p.window_manager && w.gravity == NorthWestGravity;
  const POINT at = a.corner ? POINT{outer.left, outer.top} : POINT{content.left, content.top};
  a.rect = RECT{at.x, at.y, at.x + width_of(content), at.y + height_of(content)};
  return a;
}

// A corner is the frame's once the manager has the window in its frame;
// before, the window itself goes there.
RECT asked_content(const presenter& p, const shown_window& w, const asked_place& asked) {
  RECT r = asked.rect;
  if (asked.corner && w.framed && w.parent && w.parent != p.root) OffsetRect(&r, w.frame.left, w.frame.top);
  return r;
}

void reparented(presenter& p, const shown_ptr& w, Window parent) {
  RECT measured{};
  bool measure = false;
  {
    std::lock_guard<std::mutex> g(p.m);
    w->parent = parent;
    if (parent == p.root) return;
    // Placed by its corner; from here on it moves by its content.
    if (w->gravity != StaticGravity) {
      w->gravity = StaticGravity;
      set_size_hints(p, *w);
      XFlush(p.display);
    }
    measure = !w->extents_told && measure_frame(p, w->xid, &measured);
  }
  if (measure) take_frame(p, w, measured);
}

void moved_in_frame(presenter& p, const shown_ptr& w) {
  RECT measured{};
  bool measure = false;
  {
    std::lock_guard<std::mutex> g(p.m);
    measure = w->parent && w->parent != p.root && !w->extents_told && measure_frame(p, w->xid, &measured);
  }
  if (measure) take_frame(p, w, measured);
}

void frame_told(presenter& p, const shown_ptr& w, const RECT& frame) {
  {
    std::lock_guard<std::mutex> g(p.m);
    w->extents_told = true;
  }
  take_frame(p, w, frame);
}

}  // namespace hb::present::x11
