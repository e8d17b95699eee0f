// Thread objects: what CreateThread hands out, waited on like any object.
#pragma once

#include <condition_variable>
#include <mutex>

#include "core/sync.h"

namespace hb {

class thread_object : public waitable {
 public:
  thread_object() : waitable(wait_kind::thread) {}

  std::mutex lock;
  std::condition_variable changed;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
  DWORD suspend_count = 0;
  bool tid_known = false;
  DWORD tid = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  DWORD exit_code = STILL_ACTIVE;
};

}  // namespace hb
