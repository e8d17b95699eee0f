// Mutexes in memory that several processes map: a process that dies
// holding one leaves it to the next taker, who learns so (EOWNERDEAD).
#pragma once

#include <pthread.h>

namespace hb {

inline void init_robust_shared_mutex(pthread_mutex_t& m) {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&m, &a);
  pthread_mutexattr_destroy(&a);
}

}  // namespace hb
