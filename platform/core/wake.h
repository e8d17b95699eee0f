// Sleeping on wake words and waking them. Every waitable state has a word
// of its own (sync_state::wake) that each change able to end a wait bumps;
// a wait sleeps on the words of the objects it waits for and nothing else:
// on several at once with futex_waitv where the kernel has it, else on a
// word of the waiter's own (in the shared table) that the objects it waits
// for list and wake. The words live in the shared table's mapping or in
// process memory; they are woken as shared futexes either way. Used by the
// waits in sync.cpp and by the wake sources of message queues.
#pragma once

#include <cstdint>

#include "core/shared.h"

namespace hb {

// Words to wake after a change: gathered with the table's lock held, woken
// once it is let go.
class wake_list {
 public:
  void add(uint32_t* word) {
    if (n_ < kMax) words_[n_++] = word;
  }
  void wake_all();

 private:
  static constexpr int kMax = 1 + kStateWaiters;
  uint32_t* words_[kMax];
  int n_ = 0;
};

// After a change to s that may end a wait (table lock held): bumps its word
// and gathers the words of those asleep on it.
void state_changed(sync_state& s, wake_list& out);

// Wakes every sleeper on word (a shared futex).
void wake_word(uint32_t* word);

// Whether waits on several words use futex_waitv: the kernel is 5.16 or
// later and answers a probe, and no test asked for the fallback.
bool use_waitv();
void force_wait_fallback(bool on);

// The calling thread's own word in the table (the fallback), taken on first
// use and given back when the thread ends. Table lock held.
int own_waiter_index();
// An entry for an object's list naming the waiter's word; the list takes it
// (false when full of live waiters), and gives it back.
uint32_t waiter_entry(int index);
bool list_waiter(sync_state& s, uint32_t entry);
void unlist_waiter(sync_state& s, uint32_t entry);

// One word to sleep on and the value it had when the state was checked.
struct wait_word {
  uint32_t* word;
  uint32_t expected;
};
// Sleeps until a word moves from its expected value, a wake reaches one, or
// the deadline (steady clock, ns; 0 = none) passes. Several words need
// futex_waitv. Counts the wake-up (HbWaitWakeups) unless it timed out.
void sleep_on_words(const wait_word* words, int n, uint64_t deadline_ns);

// Steady-clock nanoseconds, the clock of the deadlines above.
uint64_t steady_ns();

// Wake-ups counted for the calling thread.
void note_wakeup();
uint32_t thread_wakeups();

}  // namespace hb
