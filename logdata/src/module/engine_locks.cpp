#include "module/engine_locks.h"

#include <mutex>

namespace {

CRITICAL_SECTION sections[4];
bool created = false;
std::mutex& creation_lock() {
  static std::mutex lock;
  return lock;
}

CRITICAL_SECTION* section(int i) {
  // A program that links the engine directly has no load step.
  if (!created) create_engine_locks();
  return &sections[i];
}

}  // namespace

void create_engine_locks() {
  std::lock_guard<std::mutex> hold(creation_lock());
  if (created) return;
  for (auto& s : sections) InitializeCriticalSection(&s);
  created = true;
}

void delete_engine_locks() {
  std::lock_guard<std::mutex> hold(creation_lock());
  if (!created) return;
  for (auto& s : sections) DeleteCriticalSection(&s);
  created = false;
}

CRITICAL_SECTION* table_cache_lock() { return section(0); }
CRITICAL_SECTION* query_list_lock() { return section(1); }
CRITICAL_SECTION* request_queue_lock() { return section(2); }
CRITICAL_SECTION* listener_lock() { return section(3); }
