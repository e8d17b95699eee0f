// Surfaces of windows in memory shared with the display: the layer draws
// its pixels there and a push hands the display the pieces of the area each
// window shows, to take from its surface, so the pixels are copied once, by
// the display.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

#ifdef HB_PRESENT_SHM
std::atomic<bool> g_refused{false};

int refused(Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}

// Beyond these many areas left to compose, they go as one round them all.
constexpr size_t kMostComposed = 16;

RECT bounds(const std::vector<RECT>& rects) {
  RECT b = rects.front();
  for (const RECT& r : rects)
    b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom)};
  return b;
}
#endif

}  // namespace

#ifdef HB_PRESENT_SHM
bool attach_segment(presenter& p, XShmSegmentInfo& shm, size_t bytes) {
  shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm.shmid < 0) return false;
  void* at = shmat(shm.shmid, nullptr, 0);
  // The segment goes when both sides let go of it.
  shmctl(shm.shmid, IPC_RMID, nullptr);
  if (at == reinterpret_cast<void*>(-1)) return false;
  shm.shmaddr = static_cast<char*>(at);
  shm.readOnly = False;
  // A display on another machine cannot reach the segment: asked at once
  // for the first. A display that took one takes the others, which then
  // cost no round trip (a dialog's every control has a surface).
  if (p.segments_reach) {
    XShmAttach(p.pixels, &shm);
    return true;
  }
  XLockDisplay(p.pixels);
  g_refused = false;
  auto previous = XSetErrorHandler(refused);
  XShmAttach(p.pixels, &shm);
  XSync(p.pixels, False);
  XSetErrorHandler(previous);
  XUnlockDisplay(p.pixels);
  if (g_refused) {
    shmdt(shm.shmaddr);
    return false;
  }
  p.segments_reach = true;
  return true;
}
#endif

void* take_surface_memory(int width, int height) {
#ifdef HB_PRESENT_SHM
  presenter& p = the_presenter();
  std::lock_guard<std::mutex> g(p.surfaces_m);
  if (!p.surfaces_open || !p.shm || width <= 0 || height <= 0) return nullptr;
  shared_surface s;
  XShmSegmentInfo shm{};
  s.image = XShmCreateImage(p.pixels, p.visual, static_cast<unsigned>(p.depth), ZPixmap, nullptr, &shm,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!s.image) return nullptr;
  // The layer's rows have no padding: the image's must match.
  if (s.image->bytes_per_line != width * 4 || !attach_segment(p, shm, static_cast<size_t>(width) * height * 4)) {
    XDestroyImage(s.image);
    return nullptr;
  }
  void* bits = shm.shmaddr;
  s.image->data = shm.shmaddr;
  s.attached = true;
  shared_surface& kept = p.surfaces[bits] = s;
  // The image names its segment through the record it was made with: the
  // one kept, whose place in the map stays.
  kept.shm = shm;
  kept.image->obdata = reinterpret_cast<char*>(&kept.shm);
  return bits;
#else
  (void)width;
  (void)height;
  return nullptr;
#endif
}

void give_back_surface_memory(void* bits) {
#ifdef HB_PRESENT_SHM
  presenter& p = the_presenter();
  std::lock_guard<std::mutex> g(p.surfaces_m);
  auto it = p.surfaces.find(bits);
  if (it == p.surfaces.end()) return;
  shared_surface& s = it->second;
  // The display still reads puts it was given: it lets go after them.
  if (s.attached) {
    XShmDetach(p.pixels, &s.shm);
    XFlush(p.pixels);
  }
  shmdt(s.shm.shmaddr);
  s.image->data = nullptr;
  XDestroyImage(s.image);
  p.surfaces.erase(it);
#else
  (void)bits;
#endif
}

bool put_shown_pieces(presenter& p, HWND top, Window xid, const RECT& a, int ox, int oy,
                      std::vector<RECT>* to_compose) {
#ifdef HB_PRESENT_SHM
  if (!p.shm || !p.layer->shown_pieces) return false;
  std::vector<shown_piece> pieces;
  std::vector<std::shared_ptr<const void>> keep;  // outlives the lock: giving back takes it
  RECT in_window{a.left + ox, a.top + oy, a.right + ox, a.bottom + oy};
  if (!p.layer->shown_pieces(top, in_window, &pieces, &keep)) return false;
  to_compose->clear();
  std::lock_guard<std::mutex> g(p.surfaces_m);
  for (const shown_piece& piece : pieces) {
    RECT c = piece.area;
    OffsetRect(&c, -ox, -oy);
    auto it = piece.bits ? p.surfaces.find(piece.bits) : p.surfaces.end();
    if (it == p.surfaces.end() || !it->second.attached || it->second.image->width != piece.width ||
        it->second.image->height != piece.height) {
      to_compose->push_back(c);
      continue;
    }
    XShmPutImage(p.pixels, xid, p.gc, it->second.image, piece.from.x, piece.from.y, c.left, c.top,
                 static_cast<unsigned>(c.right - c.left), static_cast<unsigned>(c.bottom - c.top), False);
  }
  if (to_compose->size() > kMostComposed) to_compose->assign(1, bounds(*to_compose));
  return true;
#else
  (void)p, (void)top, (void)xid, (void)a, (void)ox, (void)oy, (void)to_compose;
  return false;
#endif
}

void detach_surfaces(presenter& p) {
  std::lock_guard<std::mutex> g(p.surfaces_m);
  p.surfaces_open = false;
#ifdef HB_PRESENT_SHM
  // The surfaces keep their memory; the closing connection lets go of the
  // display's side.
  for (auto& [bits, s] : p.surfaces) s.attached = false;
#endif
}

}  // namespace hb::present::x11
