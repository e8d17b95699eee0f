// The root's shared kernel-object table: one file in the runtime folder
// (mode 0600), mapped by every process of the root. It holds the named
// objects (events, mutexes, semaphores, sections) with the processes that
// hold them, and the open files' share modes. One robust process-shared
// lock guards it; every change that can end a wait bumps a generation
// counter that waiters sleep on (a futex), so a wait can cover objects of
// any kind and any process.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace hb {

// State of anything a wait can be satisfied by. Lives in the shared table
// for named objects, in process memory for unnamed ones; always read and
// changed under the table's lock.
struct sync_state {
  int32_t manual_reset;  // events
  int32_t signaled;      // events, threads, processes
  int32_t count;         // semaphores
  int32_t maximum;
  int32_t owner_pid;  // mutexes: 0 when free
  int32_t owner_tid;
  uint32_t recursion;
  int32_t abandoned;
};

enum class shared_kind : uint32_t { free = 0, event, mutex, semaphore, section, file_share };

constexpr int kSharedHolders = 16;
constexpr int kSharedNameMax = 260;

// One process's hold on a slot; share counts are for file_share slots.
struct shared_holder {
  int32_t pid;
  uint32_t count;
  uint64_t started;  // the process's start time, so a reused pid is not taken for it
  uint16_t access_read, access_write, access_delete;
  uint16_t deny_read, deny_write, deny_delete;
};

struct shared_slot {
  shared_kind kind;
  uint32_t serial;
  uint32_t name_hash;
  char name[kSharedNameMax + 4];
  shared_holder holders[kSharedHolders];
  sync_state state;
  uint64_t section_size;
  uint32_t section_protect;
  uint32_t section_on_file;
};

// RAII hold of the table's lock.
class shared_lock {
 public:
  shared_lock();
  ~shared_lock();
  shared_lock(const shared_lock&) = delete;
  shared_lock& operator=(const shared_lock&) = delete;
};

// Wakes every waiter after a change (call after the change, lock held or not).
void shared_notify();
// The generation to pass to shared_sleep (read before checking state).
uint32_t shared_generation();
// Sleeps until the generation moves from gen or ms (real time) pass.
void shared_sleep(uint32_t gen, uint64_t ms);

// Slot access, with the lock held. find: -1 when absent (dead holders are
// purged first; a slot left without holders is freed).
int shared_find(shared_kind kind, const std::string& name, shared_kind* found_kind = nullptr);
// A new slot holding name (with this process as its first holder); -1 when
// the table is full.
int shared_create(shared_kind kind, const std::string& name);
shared_slot& shared_at(int index);
// This process's holder record in a slot (added when missing; null if full).
shared_holder* shared_hold(int index);
// Whether a holder record is this process's.
bool holder_is_me(const shared_holder& h);
// Drops one hold of this process; frees the slot (and unlinks its section
// file) when nobody holds it any more.
void shared_release(int index);

// The backing file of a named section slot.
std::string shared_section_path(int index);

// Whether thread tid of process pid still runs (zombies count as dead).
bool thread_alive(int32_t pid, int32_t tid);
int32_t current_tid();
// getpid() without a system call (kept right across fork).
int32_t current_pid();

}  // namespace hb
