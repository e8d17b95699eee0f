// A window manager on a private display for one test: twm, with a
// configuration of the test's own that names only the fonts every X server
// has. It is ready once it has taken a window of the test's into a frame of
// its own; it goes with SIGTERM. The presenter's and the viewer's tests use
// it to see windows as a person's desktop frames them.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace hbtest {

class private_window_manager {
 public:
  // Starts twm on the display (":N") and waits until it manages windows.
  explicit private_window_manager(const std::string& display);
  ~private_window_manager();
  private_window_manager(const private_window_manager&) = delete;
  private_window_manager& operator=(const private_window_manager&) = delete;

  // Whether it runs and manages windows; why not otherwise.
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

  // Waits until the manager has handled every event the display sent it
  // before: it moves a window of the kit's own, in the screen's far corner,
  // and its answer comes after all it was told before. False when no
  // answer comes within a deadline.
  bool sync();

 private:
  int pid_ = -1;
  std::string folder_, why_;
  Display* dpy_ = nullptr;
  Window probe_ = 0;
  int probe_x_ = 0;
};

}  // namespace hbtest
