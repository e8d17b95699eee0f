// Pushing pixels: the areas a paint drew are put to the X window straight
// from the surfaces of the windows that show there, when those lie in
// shared memory; what else shows is composed from the layer's surfaces
// into an image of the window's content (shared with the server when it
// offers that) and put from there. Nothing else travels.
// The puts of a paint cycle leave together (put_batches.cpp).
#include <sys/shm.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

#ifdef HB_PRESENT_SHM
// An image in a shared segment, or null when the server cannot reach it
// (a display on another machine).
XImage* make_shared_image(presenter& p, pushed_image& im, int w, int h) {
  XImage* img = XShmCreateImage(p.pixels, p.visual, static_cast<unsigned>(p.depth), ZPixmap, nullptr, &im.shm,
                                static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!img) return nullptr;
  if (!attach_segment(p, im.shm, static_cast<size_t>(img->bytes_per_line) * h)) {
    XDestroyImage(img);
    return nullptr;
  }
  img->data = im.shm.shmaddr;
  return img;
}
#endif

// The image composed areas go through, the size of the window's content.
bool make_image(presenter& p, pushed_image& im, int w, int h) {
#ifdef HB_PRESENT_SHM
  if (p.shm) {
    im.image = make_shared_image(p, im, w, h);
    if (im.image) {
      im.shared = true;
    } else {
      p.shm = false;  // put plainly from now on
    }
  }
#endif
  if (!im.image) {
    char* data = static_cast<char*>(std::calloc(static_cast<size_t>(w) * h, 4));
    if (!data) return false;
    im.image = XCreateImage(p.pixels, p.visual, static_cast<unsigned>(p.depth), ZPixmap, 0, data,
                            static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!im.image) {
      std::free(data);
      return false;
    }
  }
  return true;
}

void put(presenter& p, Window xid, pushed_image& im, const RECT& a) {
  unsigned w = static_cast<unsigned>(a.right - a.left), h = static_cast<unsigned>(a.bottom - a.top);
#ifdef HB_PRESENT_SHM
  if (im.shared) {
    XShmPutImage(p.pixels, xid, p.gc, im.image, a.left, a.top, a.left, a.top, w, h, False);
    return;
  }
#endif
  XPutImage(p.pixels, xid, p.gc, im.image, a.left, a.top, a.left, a.top, w, h);
}

// Composes an area of the window's content from the layer's surfaces into
// the image and puts it from there.
bool compose_and_put(presenter& p, HWND top, Window xid, pushed_image& im, const RECT& a, int ox, int oy) {
  if (!im.image && !make_image(p, im, im.width, im.height)) return false;
  auto* first = reinterpret_cast<uint32_t*>(im.image->data + static_cast<ptrdiff_t>(a.top) * im.image->bytes_per_line) +
                a.left;
  if (!p.layer->compose(top, RECT{a.left + ox, a.top + oy, a.right + ox, a.bottom + oy}, first,
                        static_cast<size_t>(im.image->bytes_per_line)))
    return false;
  put(p, xid, im, a);
  return true;
}

}  // namespace

void free_image(pushed_image& im) {
  if (!im.image) return;
#ifdef HB_PRESENT_SHM
  if (im.shared) {
    presenter& p = the_presenter();
    // The server may still read the segment: it finishes first.
    XShmDetach(p.pixels, &im.shm);
    XSync(p.pixels, False);
    shmdt(im.shm.shmaddr);
    im.image->data = nullptr;
  }
#endif
  XDestroyImage(im.image);  // frees plain pixels with the image
  im = pushed_image{};
}

void push_area(const shown_ptr& w, RECT area) {
  presenter& p = the_presenter();
  HWND top = w->hwnd;
  RECT content = content_place(top, w->popup);
  RECT window{};
  GetWindowRect(top, &window);
  int cw = content.right - content.left, ch = content.bottom - content.top;
  if (cw <= 0 || ch <= 0 || IsIconic(top)) return;
  Window xid;
  bool viewable;
  {
    std::lock_guard<std::mutex> g(p.m);
    if (!p.running || p.by_xid.count(w->xid) == 0) return;
    xid = w->xid;
    viewable = w->viewable;
  }
  std::lock_guard<std::mutex> g(w->paint);
  pushed_image& im = w->image;
  if (im.width != cw || im.height != ch) {
    free_image(im);  // made again when an area has to be composed
    im.width = cw;
    im.height = ch;
  }
  if (!viewable) {
    im.stale = true;  // pushed whole when it shows
    return;
  }
  RECT whole{0, 0, cw, ch};
  RECT a = whole;
  if (!im.stale && !IntersectRect(&a, &area, &whole)) return;
  // The content's top-left in the window's own coordinates.
  int ox = content.left - window.left, oy = content.top - window.top;
  std::vector<RECT> composed;
  if (!put_shown_pieces(p, top, xid, a, ox, oy, &composed)) composed.assign(1, a);
  bool done = true;
  for (const RECT& r : composed) done = compose_and_put(p, top, xid, im, r, ox, oy) && done;
  if (done) im.stale = false;
  send_puts(p);
}

void expose(const shown_ptr& w, const RECT& area) { push_area(w, area); }

void window_drawn(HWND hwnd, const RECT* rects, int count) {
  presenter& p = the_presenter();
  if (!p.running) return;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  shown_ptr w = shown_of(top);
  if (!w) return;
  RECT content = content_place(top, w->popup);
  RECT drawn{};
  GetWindowRect(hwnd, &drawn);
  for (int i = 0; i < count; ++i) {
    RECT a = rects[i];
    OffsetRect(&a, drawn.left - content.left, drawn.top - content.top);
    push_area(w, a);
  }
}

}  // namespace hb::present::x11
