// The root's shared kernel-object table: one file in the runtime folder
// (mode 0600), mapped by every process of the root. It holds the named
// objects (events, mutexes, semaphores, sections) with the processes that
// hold them, and the open files' share modes. One robust process-shared
// lock guards it. Each object's state has a wake word of its own that every
// change which can end a wait bumps (wake.h), so a change wakes the waiters
// of that object and no others, in any process.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace hb {

// Waiters on several objects that sleep on a word of their own (where the
// kernel has no futex_waitv) are listed in each object's state, up to this
// many at a time; more sleep in short slices.
constexpr int kStateWaiters = 6;

// A mutex's owner word: (pid << 32) | tid of the owning thread, or a value
// without a pid when it is free.
constexpr uint64_t kMutexFree = 0;
constexpr uint64_t kMutexAbandoned = 1;  // free; its last owner died holding it

// State of anything a wait can be satisfied by. Lives in the shared table
// for named objects, in process memory for unnamed ones; read and changed
// under the table's lock, except the words waiters sleep on, which are also
// read and woken outside it, and a mutex's owner word and waiter count,
// which its uncontended take and release use without the lock (all of
// those through std::atomic_ref).
struct sync_state {
  int32_t manual_reset;  // events
  int32_t signaled;      // events, threads, processes
  int32_t count;         // semaphores
  int32_t maximum;
  alignas(8) uint64_t owner;  // mutexes: kMutexFree, kMutexAbandoned or the owner
  uint32_t recursion;         // mutexes: the owner's alone
  uint32_t waiting;           // waits about to sleep or asleep on this object
  uint32_t wake;      // bumped by every change that can end a wait
  uint32_t sleepers;  // waiters asleep on wake
  uint32_t listed[kStateWaiters];  // waiters' own words: (serial << 16) | (index + 1), 0 free
};

// A waiter's own word (in the table, so that any process can wake it).
struct waiter_word {
  uint32_t word;
  uint32_t serial;  // moves each time the word changes hands
  int32_t pid;      // 0 when free
  int32_t tid;
  uint64_t started;
};
constexpr int kWaiterWords = 512;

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
  uint16_t image;  // modules mapped from the file (LoadLibrary)
};
// The image count lives in what was padding: older tables read it as 0.
static_assert(sizeof(shared_holder) == 32);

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

// A waiter's own word by index (0 .. kWaiterWords - 1).
waiter_word& shared_waiter(int index);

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
// Whether the process that took a hold (pid and start time) still runs.
bool holder_alive(int32_t pid, uint64_t started);
int32_t current_tid();
// getpid() without a system call (kept right across fork).
int32_t current_pid();

}  // namespace hb
