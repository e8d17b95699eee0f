// Process lives kept as robust mutexes held by a thread that never ends.
#include "core/life_lock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/robust_mutex.h"

namespace hb {
namespace {

struct start_request {
  life_lock* slot;
  pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t done = PTHREAD_COND_INITIALIZER;
  bool locked = false;
};

void* hold_for_life(void* arg) {
  auto* request = static_cast<start_request*>(arg);
  pthread_mutex_lock(&request->slot->lock);
  pthread_mutex_lock(&request->m);
  request->locked = true;
  pthread_cond_signal(&request->done);
  pthread_mutex_unlock(&request->m);
  // Every signal is blocked (see life_lock_take), so nothing wakes this.
  for (;;) ::pause();
  return nullptr;
}

// Frees a slot whose holder is gone: the mutex is taken back, made
// consistent and let go, and the slot names no process.
void clear(life_lock& slot, int locked) {
  if (locked == EOWNERDEAD) pthread_mutex_consistent(&slot.lock);
  if (locked == 0 || locked == EOWNERDEAD) pthread_mutex_unlock(&slot.lock);
  slot.pid = 0;
  slot.started = 0;
}

}  // namespace

bool life_lock_take(life_lock& slot, int32_t pid, uint64_t started) {
  std::memset(&slot, 0, sizeof slot);
  init_robust_shared_mutex(slot.lock);
  start_request request{&slot};
  // The thread inherits a full signal mask: it must never take a signal
  // meant for the process.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, hold_for_life, &request);
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (rc != 0) return false;
  pthread_mutex_lock(&request.m);
  while (!request.locked) pthread_cond_wait(&request.done, &request.m);
  pthread_mutex_unlock(&request.m);
  slot.pid = pid;
  slot.started = started;
  return true;
}

bool life_lock_held(life_lock& slot, int32_t pid, uint64_t started) {
  // A slot that names another process was freed, so its holder ended.
  if (slot.pid != pid || slot.started != started || pid == 0) return false;
  const int locked = pthread_mutex_trylock(&slot.lock);
  if (locked == EBUSY) return true;
  clear(slot, locked);
  return false;
}

bool life_lock_free(life_lock& slot) {
  if (slot.pid == 0) return true;
  const int locked = pthread_mutex_trylock(&slot.lock);
  if (locked == EBUSY) return false;
  clear(slot, locked);
  return true;
}

}  // namespace hb
