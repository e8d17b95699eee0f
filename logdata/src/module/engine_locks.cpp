// The engine's four process-wide critical sections.
#include "module/engine_locks.h"

#include <atomic>
#include <mutex>

namespace {

CRITICAL_SECTION sections[4];
// Set, under the creation lock, only once the sections are initialised: a
// thread that sees it set may use them without taking the lock.
std::atomic<bool> created{false};
std::mutex& creation_lock() {
  static std::mutex lock;
  return lock;
}

CRITICAL_SECTION* section(int i) {
  // A program that links the engine directly has no load step: the first
  // use creates them, whichever thread comes first.
  if (!created.load(std::memory_order_acquire)) create_engine_locks();
  return &sections[i];
}

}  // namespace

void create_engine_locks() {
  std::lock_guard<std::mutex> hold(creation_lock());
  if (created.load(std::memory_order_relaxed)) return;
  for (auto& s : sections) InitializeCriticalSection(&s);
  created.store(true, std::memory_order_release);
}

void delete_engine_locks() {
  std::lock_guard<std::mutex> hold(creation_lock());
  if (!created.load(std::memory_order_relaxed)) return;
  created.store(false, std::memory_order_release);
  for (auto& s : sections) DeleteCriticalSection(&s);
}

CRITICAL_SECTION* table_cache_lock() { return section(0); }
CRITICAL_SECTION* query_list_lock() { return section(1); }
CRITICAL_SECTION* request_queue_lock() { return section(2); }
CRITICAL_SECTION* listener_lock() { return section(3); }
