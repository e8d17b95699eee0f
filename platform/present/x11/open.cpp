// The presenter's entry: opens the display, checks that it can show the
// layer's pixels as they are, takes the screen size from it, starts the
// reader and names the changes it wants to hear of; and its stop.
#include <fcntl.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

// Errors of the display (a window gone between two requests, a grab
// refused) are the display's business: told on stderr, never fatal.
int on_x_error(Display* display, XErrorEvent* e) {
  char text[128] = {};
  XGetErrorText(display, e->error_code, text, sizeof text);
  if (std::getenv("HB_DEBUG_OUTPUT"))
    std::fprintf(stderr, "presenter: X error %s (request %d.%d)\n", text, e->request_code, e->minor_code);
  return 0;
}

int on_x_io_error(Display*) {
  std::fprintf(stderr, "presenter: the X display went away\n");
  std::_Exit(1);
}

void intern_atoms(presenter& p) {
  auto a = [&](const char* name) { return XInternAtom(p.display, name, False); };
  atoms& t = p.atom;
  t.wm_protocols = a("WM_PROTOCOLS");
  t.wm_delete_window = a("WM_DELETE_WINDOW");
  t.net_wm_name = a("_NET_WM_NAME");
  t.utf8_string = a("UTF8_STRING");
  t.net_wm_pid = a("_NET_WM_PID");
  t.net_frame_extents = a("_NET_FRAME_EXTENTS");
  t.net_wm_state = a("_NET_WM_STATE");
  t.net_wm_state_maximized_vert = a("_NET_WM_STATE_MAXIMIZED_VERT");
  t.net_wm_state_maximized_horz = a("_NET_WM_STATE_MAXIMIZED_HORZ");
  t.net_active_window = a("_NET_ACTIVE_WINDOW");
  t.net_workarea = a("_NET_WORKAREA");
  t.net_wm_icon = a("_NET_WM_ICON");
  t.hb_window = a("_HB_WINDOW");
}

// The layer's pixels are 0x..RRGGBB in 32 bits: the display must take them
// as they are (24-bit true colour, 32 bits a pixel, in this byte order).
bool pixels_fit(presenter& p, std::string* why) {
  Visual* v = DefaultVisual(p.display, p.screen);
  p.visual = v;
  p.depth = DefaultDepth(p.display, p.screen);
  int bpp = 0, count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(p.display, &count);
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == p.depth) bpp = formats[i].bits_per_pixel;
  if (formats) XFree(formats);
  bool ok = v->c_class == TrueColor && p.depth == 24 && bpp == 32 && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
            v->blue_mask == 0xFF && ImageByteOrder(p.display) == LSBFirst;
  if (!ok) *why = "the display's default visual is not 24-bit true colour in 32-bit pixels";
  return ok;
}

void open_input_method(presenter& p) {
  // The keys' text comes through the built-in input method (compose keys
  // included), whatever the program's locale; without one, from the keysyms.
  // The method keeps the locale it was opened in: the program's own comes
  // back after, so presenting changes nothing of its character handling.
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  std::string program_locale = now ? now : "C";
  std::setlocale(LC_CTYPE, "");
  if (!XSupportsLocale()) std::setlocale(LC_CTYPE, "C.UTF-8");
  XSetLocaleModifiers("@im=none");
  p.input_method = XOpenIM(p.display, nullptr, nullptr, nullptr);
  std::setlocale(LC_CTYPE, program_locale.c_str());
}

void stop() {
  presenter& p = the_presenter();
  if (!p.running.exchange(false)) return;
  stop_reader();
  std::lock_guard<std::mutex> g(p.m);
  for (auto& [xid, w] : p.by_xid) {
    {
      std::lock_guard<std::mutex> pg(w->paint);
      free_image(w->image);
    }
    XDestroyWindow(p.display, xid);
  }
  p.by_xid.clear();
  p.by_hwnd.clear();
  for (auto& [w, ic] : p.input_contexts) XDestroyIC(ic);
  p.input_contexts.clear();
  forget_cursors();
  p.focus = p.pending_focus = p.pointer_in = p.pending_grab = 0;
  p.pointer_grabbed = p.keyboard_grabbed = false;
  detach_surfaces(p);
  if (p.input_method) XCloseIM(p.input_method);
  p.input_method = nullptr;
  XFreeGC(p.pixels, p.gc);
  XCloseDisplay(p.pixels);
  p.pixels = nullptr;
  XCloseDisplay(p.display);
  p.display = nullptr;
  ::close(p.wake[0]);
  ::close(p.wake[1]);
  p.wake[0] = p.wake[1] = -1;  // a late wake-up writes nowhere
  close_put_timer(p);
  p.puts_waiting = false;
}

}  // namespace

presenter& the_presenter() {
  static auto* p = new presenter;
  return *p;
}

// The screen and its work area (the first desktop's _NET_WORKAREA, else all).
void take_screen_size(presenter& p) {
  int w = DisplayWidth(p.display, p.screen), h = DisplayHeight(p.display, p.screen);
  RECT work{0, 0, w, h};
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(p.display, p.root, p.atom.net_workarea, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count >= 4) {
    auto* v = reinterpret_cast<long*>(data);
    work = {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
            static_cast<LONG>(v[1] + v[3])};
  }
  if (data) XFree(data);
  p.layer->set_screen(w, h, work);
}

}  // namespace hb::present::x11

using namespace hb::present;
using namespace hb::present::x11;

extern "C" __attribute__((visibility("default"))) bool hb_presenter_open(const layer_services* services,
                                                                          const char* display_name,
                                                                          presenter_events* events, std::string* why) {
  presenter& p = the_presenter();
  if (p.running) {
    *why = "the presenter runs already";
    return false;
  }
  XInitThreads();
  Display* d = XOpenDisplay(display_name);
  Display* pixels = d ? XOpenDisplay(display_name) : nullptr;
  if (!pixels) {
    if (d) XCloseDisplay(d);
    *why = std::string("cannot open the display ") + display_name;
    return false;
  }
  p.display = d;
  p.pixels = pixels;
  p.layer = services;
  p.screen = DefaultScreen(d);
  p.root = RootWindow(d, p.screen);
  auto close_both = [&] {
    XCloseDisplay(pixels);
    XCloseDisplay(d);
    p.display = p.pixels = nullptr;
  };
  if (!pixels_fit(p, why)) {
    close_both();
    return false;
  }
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_x_io_error);
#ifdef HB_PRESENT_SHM
  int major = 0, minor = 0;
  Bool pixmaps = False;
  p.shm = XShmQueryVersion(pixels, &major, &minor, &pixmaps) == True;
  p.segments_reach = false;
  p.window_requests_synced = 0;  // the first sync makes a round trip on the new connection
#endif
  intern_atoms(p);
  XGCValues gv{};
  gv.graphics_exposures = False;
  p.gc = XCreateGC(pixels, p.root, GCGraphicsExposures, &gv);
  // Held keys repeat as presses alone, as the platform's keyboard does.
  XkbSetDetectableAutoRepeat(d, True, nullptr);
  open_input_method(p);
  XSelectInput(d, p.root, StructureNotifyMask | PropertyChangeMask);
  take_screen_size(p);
  if (::pipe2(p.wake, O_CLOEXEC | O_NONBLOCK) != 0 || !open_put_timer(p)) {
    if (p.wake[0] >= 0) {
      ::close(p.wake[0]);
      ::close(p.wake[1]);
      p.wake[0] = p.wake[1] = -1;
    }
    *why = "cannot make the presenter's wake-up pipe and timer";
    XFreeGC(pixels, p.gc);
    if (p.input_method) XCloseIM(p.input_method);
    p.input_method = nullptr;
    close_both();
    return false;
  }
  p.cursor_now = GetCursor();
  {
    std::lock_guard<std::mutex> g(p.surfaces_m);
    p.surfaces_open = true;
  }
  p.running = true;
  start_reader();
  // At the process's end the presenter stops with its own library, while
  // the X libraries it was loaded with are still there: the layer's own
  // stop at exit may come after their end, when closing the display crashes.
  static const bool stop_at_exit = std::atexit(stop) == 0;
  (void)stop_at_exit;

  events->window_changed = window_changed;
  events->window_text_changed = window_text_changed;
  events->window_activated = window_activated;
  events->capture_changed = capture_changed;
  events->cursor_set = cursor_set;
  events->window_destroyed = window_destroyed;
  events->window_drawn = window_drawn;
  events->take_surface_memory = take_surface_memory;
  events->give_back_surface_memory = give_back_surface_memory;
  events->thread_idle = thread_idle;
  events->sync = sync;
  events->stop = stop;
  return true;
}
