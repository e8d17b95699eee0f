// SIGINT and SIGTERM as a quit of the program's message loops, so that a
// program told to end leaves its loops (modal ones too) and ends cleanly.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <hb_testing.h>

#include "window/internal.h"

namespace hb::win {
namespace {

std::atomic<int> g_signal{0};
int g_wake[2] = {-1, -1};

// Only what a signal handler may do: note the signal, wake the watcher.
void on_signal(int sig) {
  int none = 0;
  if (!g_signal.compare_exchange_strong(none, sig)) {
    // A second one: the program did not end on the first; it ends now.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_wake[1], &byte, 1);
}

// Posts the quits outside the handler, where taking locks is allowed.
void watch_for_signal() {
  char byte;
  while (::read(g_wake[0], &byte, 1) != 1)
    if (errno != EINTR) return;
  quit_every_queue(128 + g_signal.load());
}

}  // namespace
}  // namespace hb::win

void HbQuitOnSignals(void) {
  using namespace hb::win;
  static std::once_flag once;
  std::call_once(once, [] {
    if (::pipe2(g_wake, O_CLOEXEC) != 0) return;
    std::thread(watch_for_signal).detach();
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
  });
}

int HbQuitSignal(void) { return hb::win::g_signal.load(); }
