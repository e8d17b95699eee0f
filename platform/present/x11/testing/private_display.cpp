// Starts and stops a private Xvfb: its display number comes down a pipe
// when it is ready (-displayfd); it goes with SIGTERM. Both waits have a
// deadline: a server that never answers fails its test, not the whole run.
#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace hbtest {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(60);
constexpr auto kEndDeadline = std::chrono::seconds(10);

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
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::string fd = std::to_string(fds[1]);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", screen};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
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

private_display::~private_display() {
  if (pid_ <= 0) return;
  // Its end is awaited on a descriptor of the process; a server that does
  // not go in time is killed.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  ::kill(pid_, SIGTERM);
  pollfd p{ended, POLLIN, 0};
  const int timeout_ms = static_cast<int>(std::chrono::milliseconds(kEndDeadline).count());
  if (ended < 0 || ::poll(&p, 1, timeout_ms) != 1) ::kill(pid_, SIGKILL);
  if (ended >= 0) ::close(ended);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

screen_place place_on_screen(Display* dpy, Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, w, &a);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  return screen_place{x, y, x + a.width, y + a.height};
}

}  // namespace hbtest
