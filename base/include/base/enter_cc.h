// Holds a critical section for a scope; a null section makes it a no-op.
#pragma once

#include <windows.h>

class __enter_cc__ {
 public:
  explicit __enter_cc__(CRITICAL_SECTION* section) : section_(section) {
    if (section_) EnterCriticalSection(section_);
  }
  virtual ~__enter_cc__() {
    if (section_) LeaveCriticalSection(section_);
  }
  __enter_cc__(const __enter_cc__&) = delete;
  __enter_cc__& operator=(const __enter_cc__&) = delete;

 private:
  CRITICAL_SECTION* section_;
};
