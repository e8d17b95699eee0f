// A private X server for one test program or benchmark: Xvfb started with
// -displayfd, which names its display once it takes connections, so that
// programs run side by side never share a display. The presenter's tests
// and benchmarks use it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace hbtest {

class private_display {
 public:
  // A screen of width x height in 24-bit colour.
  private_display(int width, int height);
  ~private_display();
  private_display(const private_display&) = delete;
  private_display& operator=(const private_display&) = delete;

  // Whether the server runs; why not otherwise.
  bool ok() const { return !name_.empty(); }
  const std::string& why() const { return why_; }
  // The display's name (":N").
  const std::string& name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_, why_;
};

// Where an X window lies on the screen: left, top, right, bottom.
struct screen_place {
  int left = 0, top = 0, right = 0, bottom = 0;
};
screen_place place_on_screen(Display* dpy, Window w);
// The X window that shows the layer window of a handle (its _HB_WINDOW
// property), below the root or inside a window manager's frame; 0: none.
Window window_showing(Display* dpy, uintptr_t hwnd);

// The frame a window manager put an X window in: its outermost ancestor
// below the root (the window itself when nothing took it in).
Window frame_window(Display* dpy, Window w);
// Where the frame a window manager put an X window in lies on the screen,
// its border included: the window's outermost ancestor below the root (the
// window itself when nothing took it in).
screen_place frame_on_screen(Display* dpy, Window w);

}  // namespace hbtest
