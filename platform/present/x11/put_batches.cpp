// When the puts of a paint cycle leave for the display: all at once, in one
// write, when the thread that painted is about to wait for messages, when a
// sync comes first, or at the latest a moment after the first of them, from
// the reader, for a thread that paints and goes on working. Nothing wakes
// another thread for a push: a hand-over to the reader cost the painting
// thread its processor on a busy machine, many times the put itself.
// The reader's timer, once set, is left to run out rather than cleared when
// the puts leave first: setting and clearing it cost a small push a tenth
// of its time in system calls. While pushes go on it is set once a moment,
// and the reader wakes at most once a moment, mostly for nothing.
#include <sys/timerfd.h>
#include <unistd.h>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

// How long a thread that does not wait for messages may keep its puts.
constexpr long kLatestPutNs = 10'000'000;

void set_put_timer(presenter& p) {
  itimerspec when{};
  when.it_value.tv_nsec = kLatestPutNs;
  timerfd_settime(p.put_timer, 0, &when, nullptr);
}

}  // namespace

bool open_put_timer(presenter& p) {
  p.put_timer_set = false;
  p.put_timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  return p.put_timer >= 0;
}

void close_put_timer(presenter& p) {
  if (p.put_timer >= 0) ::close(p.put_timer);
  p.put_timer = -1;
}

void send_puts(presenter& p) {
  std::lock_guard<std::mutex> g(p.puts_m);
  if (p.puts_waiting) return;
  p.puts_waiting = true;
  // A timer still set from an earlier batch ends this one's wait sooner.
  if (p.put_timer_set) return;
  p.put_timer_set = true;
  set_put_timer(p);
}

bool take_waiting_puts(presenter& p) {
  // A racy look first: a thread going idle with nothing put pays nothing.
  if (!p.puts_waiting.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> g(p.puts_m);
  if (!p.puts_waiting) return false;
  p.puts_waiting = false;
  return true;
}

void flush_puts(presenter& p) {
  if (take_waiting_puts(p)) XFlush(p.pixels);
}

void put_timer_fired(presenter& p) {
  uint64_t expirations;
  while (::read(p.put_timer, &expirations, sizeof expirations) > 0) {
  }
  {
    // Before the puts are taken: a batch begun after them sets it again.
    std::lock_guard<std::mutex> g(p.puts_m);
    p.put_timer_set = false;
  }
  flush_puts(p);
}

void thread_idle() {
  presenter& p = the_presenter();
  if (p.running) flush_puts(p);
}

}  // namespace hb::present::x11
