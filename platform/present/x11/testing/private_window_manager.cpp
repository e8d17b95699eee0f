// Starts and stops twm on a private display. Its readiness is heard, not
// guessed: a probe window is mapped and twm is ready once it has taken the
// probe into a frame of its own (it takes windows mapped before it started
// too). The probe stays, for the waits until twm has caught up. Each wait
// has a deadline; the first ends early when twm ends.
#include "private_window_manager.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "spawned_process.h"

extern char** environ;

namespace hbtest {
namespace {

constexpr auto kReadyDeadline = std::chrono::seconds(60);
constexpr auto kSyncDeadline = std::chrono::seconds(20);

// Debian's own settings, with fonts every X server has, so that twm starts
// on a bare Xvfb; windows that name no place are placed without asking the
// person.
constexpr char kConfiguration[] =
    "NoGrabServer\n"
    "DecorateTransients\n"
    "TitleFont \"fixed\"\n"
    "ResizeFont \"fixed\"\n"
    "MenuFont \"fixed\"\n"
    "IconFont \"fixed\"\n"
    "IconManagerFont \"fixed\"\n"
    "RandomPlacement\n";

// The test's environment with the display named and the C locale, whose
// one character set the fonts above cover.
std::vector<std::string> environment_for(const std::string& display) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "LC_ALL=", 7) != 0) out.emplace_back(*e);
  out.push_back("DISPLAY=" + display);
  out.push_back("LC_ALL=C");
  return out;
}

// A window that names its place, mapped for the manager to take: in the
// screen's far corner, out of the way of the test's windows.
Window map_probe(Display* dpy) {
  const int x = DisplayWidth(dpy, DefaultScreen(dpy)) - 12, y = DisplayHeight(dpy, DefaultScreen(dpy)) - 12;
  Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, 10, 10, 0, 0, 0);
  XSelectInput(dpy, probe, StructureNotifyMask);
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition;
  XSetWMNormalHints(dpy, probe, hints);
  XFree(hints);
  XMapWindow(dpy, probe);
  XFlush(dpy);
  return probe;
}

// Waits for an event of the probe's that the test names; false when the
// deadline passes or the manager ends first (manager_ended: a descriptor
// readable then, or -1).
template <typename Wanted>
bool probe_hears(Display* dpy, std::chrono::seconds within, int manager_ended, Wanted wanted) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (wanted(e)) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {manager_ended, POLLIN, 0}};
    if (::poll(fds, manager_ended >= 0 ? 2 : 1, static_cast<int>(left.count())) < 0) continue;
    if (fds[1].revents & POLLIN) return false;
  }
}

}  // namespace

private_window_manager::private_window_manager(const std::string& display) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "hb-twm-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    why_ = "no folder for twm's configuration";
    return;
  }
  folder_ = pattern;
  const std::string configuration = folder_ + "/twmrc";
  std::ofstream(configuration) << kConfiguration;
  dpy_ = XOpenDisplay(display.c_str());
  if (!dpy_) {
    why_ = "cannot open the display " + display;
    return;
  }
  probe_ = map_probe(dpy_);
  std::vector<std::string> env = environment_for(display);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = spawn_program({"twm", "-f", configuration}, envp.data());
  if (pid_ < 0) {
    why_ = "twm cannot be started (scripts/setup installs it)";
    return;
  }
  const int ended = process_descriptor(pid_);
  const Window root = DefaultRootWindow(dpy_);
  const Window probe = probe_;
  if (!probe_hears(dpy_, kReadyDeadline, ended, [&](const XEvent& e) {
        return e.type == ReparentNotify && e.xreparent.window == probe && e.xreparent.parent != root;
      }))
    why_ = "twm did not take a window within " + std::to_string(kReadyDeadline.count()) + " s";
  if (ended >= 0) ::close(ended);
}

bool private_window_manager::sync() {
  if (!dpy_ || pid_ < 0) return false;
  // Each wait moves the probe another way, and its answer tells the new
  // place: an answer to an earlier move does not count.
  probe_x_ = probe_x_ == 0 ? 1 : 0;
  XWindowChanges change{};
  change.x = DisplayWidth(dpy_, DefaultScreen(dpy_)) - 12 - probe_x_;
  XConfigureWindow(dpy_, probe_, CWX, &change);
  XFlush(dpy_);
  const Window probe = probe_;
  return probe_hears(dpy_, kSyncDeadline, -1, [&](const XEvent& e) {
    return e.type == ConfigureNotify && e.xconfigure.window == probe && e.xconfigure.x == change.x;
  });
}

private_window_manager::~private_window_manager() {
  if (dpy_) XCloseDisplay(dpy_);
  end_program(pid_);
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

}  // namespace hbtest
