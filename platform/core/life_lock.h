// A process's life, readable by the other processes of the root without a
// system call: a robust mutex in shared memory that a thread of the process
// holds for as long as the process runs. When the process ends (killed or
// not) or replaces its image, the kernel marks the mutex as left by a dead
// owner before the process counts as ended anywhere else, so a reader never
// sees a process alive that a wait on it has seen end.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace hb {

struct life_lock {
  pthread_mutex_t lock;  // robust, process-shared; held by the holder's life thread
  int32_t pid;           // 0 when the slot was never used
  uint32_t unused;
  uint64_t started;      // the holder's start time (own_start_time)
};

// Makes `slot` this process's for the rest of its life: a thread of its own
// locks it and then sleeps with every signal blocked. False when that thread
// could not start (the slot is left free). The caller guards the slot
// against other writers.
bool life_lock_take(life_lock& slot, int32_t pid, uint64_t started);

// Whether the process (pid, started) still holds `slot`. A slot whose holder
// ended is made free on the way. The caller guards the slot against writers.
bool life_lock_held(life_lock& slot, int32_t pid, uint64_t started);

// Whether `slot` holds no live process (never used, or its holder ended); a
// slot of an ended holder is made free. The caller guards the slot.
bool life_lock_free(life_lock& slot);

}  // namespace hb
