#include "core/clock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include <hb_testing.h>

namespace hb {
namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtual_now{0};

struct listeners {
  std::mutex lock;
  std::map<int, clock_listener> fns;
  int next_id = 1;
};
listeners& all_listeners() {
  static listeners* l = new listeners;  // lives to process exit
  return *l;
}

uint64_t real_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

uint64_t clock_now_ms() {
  return g_virtual.load(std::memory_order_acquire) ? g_virtual_now.load() : real_now_ms();
}

bool clock_is_virtual() { return g_virtual.load(std::memory_order_acquire); }

int clock_add_listener(clock_listener fn) {
  auto& l = all_listeners();
  std::lock_guard<std::mutex> g(l.lock);
  int id = l.next_id++;
  l.fns.emplace(id, std::move(fn));
  return id;
}

void clock_remove_listener(int id) {
  auto& l = all_listeners();
  std::lock_guard<std::mutex> g(l.lock);
  l.fns.erase(id);
}

}  // namespace hb

void HbClockSetVirtual(BOOL on) {
  if (on && !hb::g_virtual.load()) hb::g_virtual_now.store(hb::real_now_ms());
  hb::g_virtual.store(on != 0, std::memory_order_release);
}

BOOL HbClockIsVirtual(void) { return hb::clock_is_virtual() ? TRUE : FALSE; }

ULONGLONG HbClockNow(void) { return hb::clock_now_ms(); }

void HbClockAdvance(DWORD ms) {
  if (!hb::g_virtual.load()) return;
  hb::g_virtual_now.fetch_add(ms);
  std::vector<hb::clock_listener> fns;
  {
    auto& l = hb::all_listeners();
    std::lock_guard<std::mutex> g(l.lock);
    for (auto& [id, fn] : l.fns) fns.push_back(fn);
  }
  for (auto& fn : fns) fn();
}
