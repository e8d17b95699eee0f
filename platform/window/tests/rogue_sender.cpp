// A sender of another process that never reads what comes back, for the
// tests of what such a peer costs the others:
//   window_rogue_sender link|conn|hold PID HWND MESSAGE COUNT
// It sends MESSAGE to the window HWND of process PID COUNT times, each a
// send whose answer is awaited, through a link with the window's thread
// ("link": its own inbox, which it never reads) or on a plain connection
// ("conn", which it never reads). It prints "sent N" once its sends are
// written (fewer when the peer ended the link first), then "ended" when the
// peer ended its link or connection, or "kept" when it did not within ten
// minutes, and exits. "hold" links, then takes the lock of the thread's
// inbox, prints "holding" and stops itself (SIGSTOP), keeping it while it
// is stopped, as a writer stopped in its copy does.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <hb_testing.h>

#include "window/ipc_frames.h"
#include "window/ipc_ring.h"

using namespace hb::win;

namespace {

constexpr int kEndWaitMs = 600000;

int connect_to(long pid) {
  const std::string path = std::string(HbRuntimePath()) + "/w" + std::to_string(pid) + ".sock";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  return fd;
}

bool ended(int fd, int wait_ms) {
  pollfd p{fd, POLLRDHUP, 0};
  return ::poll(&p, 1, wait_ms) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Opens a link with the window's thread: the peer's inbox, or null.
ring_ptr open_link(int fd, frame f, const inbox_ring& mine) {
  f.kind = kLinkSend;
  const frame_fds fds = mine.descriptors();
  if (send_frame(fd, f, &fds, 1000) != 1) return nullptr;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 10000) != 1) return nullptr;
  frame answer{};
  frame_fds theirs;
  if (recv_frame(fd, &answer, true, &theirs) != 1 || answer.kind != kLinked) return nullptr;
  return inbox_ring::open(theirs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: window_rogue_sender link|conn|hold PID HWND MESSAGE COUNT\n");
    return 2;
  }
  const bool hold = std::strcmp(argv[1], "hold") == 0;
  const bool link = hold || std::strcmp(argv[1], "link") == 0;
  const int fd = connect_to(std::strtol(argv[2], nullptr, 10));
  if (fd < 0) {
    std::printf("no connection\n");
    return 1;
  }
  frame f{};
  f.kind = kSend;
  f.tid = static_cast<int32_t>(::gettid());
  f.hwnd = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  f.msg = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
  f.token = 0x5EED5EED5EED5EEDull;
  f.seq = 1;
  const long count = std::strtol(argv[5], nullptr, 10);
  auto mine = inbox_ring::create();
  ring_ptr theirs = link && mine ? open_link(fd, f, *mine) : nullptr;
  if (link && !theirs) {
    std::printf("no link\n");
    return 1;
  }
  if (hold) {
    theirs->hold_writers_lock();
    std::printf("holding\n");
    std::fflush(stdout);
    ::raise(SIGSTOP);
    return 0;
  }
  long sent = link ? 1 : 0;  // the link's first frame is a send too
  while (sent < count && !ended(fd, 0)) {
    f.seq = static_cast<uint64_t>(++sent);
    const bool written = link ? theirs->write(f, 1000) == inbox_ring::written::yes : send_frame(fd, f, nullptr, 1000) == 1;
    if (!written) break;
  }
  std::printf("sent %ld\n", sent);
  std::fflush(stdout);
  std::printf("%s\n", ended(fd, kEndWaitMs) ? "ended" : "kept");
  std::fflush(stdout);
  return 0;
}
