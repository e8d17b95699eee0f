// Starts and stops a private Xvfb: its display number comes down a pipe
// when it is ready (-displayfd); it goes with SIGTERM. Both waits have a
// deadline: a server that never answers fails its test, not the whole run.
#include "private_display.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <vector>

#include "spawned_process.h"

namespace hbtest {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(60);

// Reads the line the server writes once it listens; empty when the pipe
// ends first or the deadline passes.
std::string read_display_number(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  std::string number;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) < 0) continue;
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    char c;
    if (::read(fd, &c, 1) != 1) return {};
    if (c == '\n') return number;
    number += c;
  }
}

}  // namespace

private_display::private_display(int width, int height) {
  int fds[2];
  if (::pipe(fds) != 0) {
    why_ = "no pipe for Xvfb";
    return;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const int pid =
      spawn_program({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", screen},
                    nullptr, fds[0]);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    why_ = "Xvfb cannot be started (scripts/setup installs it)";
    return;
  }
  pid_ = pid;
  // The number arrives once the server listens; end of file means it failed.
  const std::string number = read_display_number(fds[0]);
  ::close(fds[0]);
  if (number.empty()) {
    why_ = "Xvfb did not start within " + std::to_string(kStartDeadline.count()) + " s";
    return;
  }
  name_ = ":" + number;
}

private_display::~private_display() { end_program(pid_); }

screen_place place_on_screen(Display* dpy, Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, w, &a);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  return screen_place{x, y, x + a.width, y + a.height};
}

namespace {

// The handle a window shows (0: none).
uintptr_t handle_shown(Display* dpy, Window w, Atom property) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  uintptr_t handle = 0;
  if (XGetWindowProperty(dpy, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1)
    handle = static_cast<uintptr_t>(*reinterpret_cast<long*>(data));
  if (data) XFree(data);
  return handle;
}

}  // namespace

Window window_showing(Display* dpy, uintptr_t hwnd) {
  const Atom property = XInternAtom(dpy, "_HB_WINDOW", False);
  // A window manager's frames nest a few windows deep.
  std::vector<std::pair<Window, int>> todo{{DefaultRootWindow(dpy), 0}};
  while (!todo.empty()) {
    const auto [at, depth] = todo.back();
    todo.pop_back();
    Window root, parent, *kids = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, at, &root, &parent, &kids, &count)) continue;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      if (handle_shown(dpy, kids[i], property) == hwnd) found = kids[i];
      else if (depth < 3) todo.push_back({kids[i], depth + 1});
    }
    if (kids) XFree(kids);
    if (found) return found;
  }
  return 0;
}

Window frame_window(Display* dpy, Window w) {
  Window outermost = w;
  for (int depth = 0; depth < 16; ++depth) {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, outermost, &root, &parent, &kids, &count)) break;
    if (kids) XFree(kids);
    if (!parent || parent == root) break;
    outermost = parent;
  }
  return outermost;
}

screen_place frame_on_screen(Display* dpy, Window w) {
  const Window outermost = frame_window(dpy, w);
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(dpy, outermost, &root, &x, &y, &width, &height, &border, &depth);
  const int outer_w = static_cast<int>(width + 2 * border), outer_h = static_cast<int>(height + 2 * border);
  return screen_place{x, y, x + outer_w, y + outer_h};
}

}  // namespace hbtest
