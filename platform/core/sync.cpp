// Events, mutexes and semaphores, named and unnamed, and the waits on them.
#include "core/sync.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <hb_testing.h>

#include "core/last_error.h"
#include "core/security.h"
#include "core/wait.h"
#include "core/wake.h"

namespace hb {
namespace {

enum class acquire { not_ready, ready, abandoned };

// Poll period while a wait depends on a mutex owned by another thread: its
// owner may die without anyone telling the table.
constexpr uint64_t kOwnerPollMs = 20;
// The same for a wait that could not list itself with every object.
constexpr uint64_t kSlicePollMs = 5;

// The words live in memory shared between processes: lock-free or nothing.
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free && std::atomic_ref<uint32_t>::is_always_lock_free);

std::atomic_ref<uint64_t> owner_of(sync_state& s) { return std::atomic_ref<uint64_t>(s.owner); }
std::atomic_ref<uint32_t> waiting_on(sync_state& s) { return std::atomic_ref<uint32_t>(s.waiting); }

// The calling thread as a mutex's owner word.
uint64_t own_owner_word() {
  return uint64_t{static_cast<uint32_t>(current_pid())} << 32 | static_cast<uint32_t>(current_tid());
}
bool held(uint64_t owner) { return (owner >> 32) != 0; }

// The uncontended take of a mutex, without the table's lock: free (and not
// abandoned) or already the caller's. Anything else goes the full way.
bool take_mutex_at_once(sync_state& s) {
  const uint64_t me = own_owner_word();
  uint64_t owner = owner_of(s).load(std::memory_order_relaxed);
  if (owner == me) {
    ++s.recursion;
    return true;
  }
  if (owner != kMutexFree || !owner_of(s).compare_exchange_strong(owner, me)) return false;
  s.recursion = 1;
  return true;
}

acquire try_acquire_mutex(sync_state& s, bool take, bool& owner_elsewhere) {
  const uint64_t me = own_owner_word();
  uint64_t owner = owner_of(s).load();
  if (owner == me) {
    if (take) ++s.recursion;
    return acquire::ready;
  }
  if (held(owner)) {
    if (thread_alive(static_cast<int32_t>(owner >> 32), static_cast<int32_t>(owner & 0xFFFFFFFFu))) {
      owner_elsewhere = true;
      return acquire::not_ready;
    }
    // Only its owner frees a held mutex, and that owner is gone.
    if (!owner_of(s).compare_exchange_strong(owner, kMutexAbandoned)) {
      owner_elsewhere = true;
      return acquire::not_ready;
    }
    owner = kMutexAbandoned;
  }
  const acquire result = owner == kMutexAbandoned ? acquire::abandoned : acquire::ready;
  if (!take) return result;
  // An uncontended take outside the lock may have been first. Its release
  // may come before this wait counts itself and so wake nobody: the wait
  // looks again now and then, as for an owner elsewhere.
  if (!owner_of(s).compare_exchange_strong(owner, me)) {
    owner_elsewhere = true;
    return acquire::not_ready;
  }
  s.recursion = 1;
  return result;
}

acquire try_acquire(waitable& w, bool take, bool& owner_elsewhere) {
  sync_state& s = w.state();
  switch (w.kind) {
    case wait_kind::event:
      if (!s.signaled) return acquire::not_ready;
      if (take && !s.manual_reset) s.signaled = 0;
      return acquire::ready;
    case wait_kind::semaphore:
      if (s.count <= 0) return acquire::not_ready;
      if (take) --s.count;
      return acquire::ready;
    case wait_kind::thread:
    case wait_kind::process:
      return s.signaled ? acquire::ready : acquire::not_ready;
    case wait_kind::mutex:
      return try_acquire_mutex(s, take, owner_elsewhere);
  }
  return acquire::not_ready;
}

std::shared_ptr<waitable> resolve(HANDLE h) {
  std::shared_ptr<kobject> object = handle_get(h);
  waitable* w = object ? object->as_waitable() : nullptr;
  if (!w) return nullptr;
  return std::shared_ptr<waitable>(std::move(object), w);
}

}  // namespace

waitable::~waitable() {
  if (slot < 0) return;
  shared_lock g;
  shared_release(slot);
}

void signal_ended(waitable& w) {
  wake_list woken;
  {
    shared_lock g;
    w.state().signaled = 1;
    state_changed(w.state(), woken);
  }
  woken.wake_all();
}

bool normalize_object_name(const char* name, std::string& out) {
  std::string n(name);
  for (const char* prefix : {"Global\\", "Local\\"})
    if (n.rfind(prefix, 0) == 0) {
      n.erase(0, std::strlen(prefix));
      break;
    }
  if (n.size() > MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE, false);
  out = std::move(n);
  return true;
}

// The waits' access to a wake source's words.
struct wake_access {
  static uint32_t* word(wake_source& w) { return reinterpret_cast<uint32_t*>(&w.word_); }
  static std::atomic<uint32_t>& sleepers(wake_source& w) { return w.sleepers_; }
  static std::atomic<uint32_t*>& waiter_word(wake_source& w) { return w.waiter_word_; }
};

void wake_source::signal() {
  raised_.store(true);
  word_.fetch_add(1);
  if (sleepers_.load() != 0) wake_word(reinterpret_cast<uint32_t*>(&word_));
  if (uint32_t* own = waiter_word_.load()) {
    std::atomic_ref<uint32_t>(*own).fetch_add(1);
    wake_word(own);
  }
}

namespace {

// What a wait sleeps on between two looks at its objects: their words (and
// the wake source's), or in the fallback the waiter's own word, listed with
// each object.
struct sleep_plan {
  std::array<wait_word, MAXIMUM_WAIT_OBJECTS + 1> words;
  int n = 0;
  bool own_word = false;  // the fallback
  uint32_t entry = 0;     // the waiter's entry in the objects' lists
  bool overflow = false;  // an object's list was full: sleep in slices
  bool wake_word = false;  // the wake source's word is among the words
  bool counted = false;    // the objects' waiting counts include this wait
  // The mutexes' owner words at the look: a release outside the lock that
  // missed this wait's count shows as a moved word before the sleep.
  std::array<uint64_t, MAXIMUM_WAIT_OBJECTS> seen_owner;
};

// Readies the sleep after a look found nothing (table lock held).
void plan_sleep(sleep_plan& p, std::array<std::shared_ptr<waitable>, MAXIMUM_WAIT_OBJECTS>& objs, DWORD count,
                bool with_wake) {
  p = sleep_plan{};
  p.counted = true;
  for (DWORD i = 0; i < count; ++i) {
    sync_state& s = objs[i]->state();
    waiting_on(s).fetch_add(1);
    if (objs[i]->kind == wait_kind::mutex) p.seen_owner[i] = owner_of(s).load();
  }
  int words = static_cast<int>(count) + (with_wake ? 1 : 0);
  int index = words > 1 && !use_waitv() ? own_waiter_index() : -1;
  if (index >= 0) {
    p.own_word = true;
    p.entry = waiter_entry(index);
    uint32_t& own = shared_waiter(index).word;
    p.words[p.n++] = wait_word{&own, std::atomic_ref<uint32_t>(own).load()};
    for (DWORD i = 0; i < count; ++i)
      if (!list_waiter(objs[i]->state(), p.entry)) p.overflow = true;
    return;
  }
  // No word of its own to be had: a slice at a time on the first object's.
  if (words > 1 && !use_waitv()) p.overflow = true;
  for (DWORD i = 0; i < count; ++i) {
    sync_state& s = objs[i]->state();
    std::atomic_ref<uint32_t>(s.sleepers).fetch_add(1);
    p.words[p.n++] = wait_word{&s.wake, std::atomic_ref<uint32_t>(s.wake).load()};
    if (p.overflow) break;
  }
}

// Undoes plan_sleep once the sleep is over.
void end_sleep(sleep_plan& p, std::array<std::shared_ptr<waitable>, MAXIMUM_WAIT_OBJECTS>& objs, DWORD count) {
  if (p.counted)
    for (DWORD i = 0; i < count; ++i) waiting_on(objs[i]->state()).fetch_sub(1);
  if (p.own_word) {
    shared_lock g;
    for (DWORD i = 0; i < count; ++i) unlist_waiter(objs[i]->state(), p.entry);
  } else {
    int n = p.n;
    for (int i = 0; i < n && i < static_cast<int>(count); ++i)
      std::atomic_ref<uint32_t>(objs[i]->state().sleepers).fetch_sub(1);
  }
  p = sleep_plan{};
}

// Whether a mutex of a planned sleep changed hands since the look.
bool owner_moved(const sleep_plan& p, std::array<std::shared_ptr<waitable>, MAXIMUM_WAIT_OBJECTS>& objs,
                 DWORD count) {
  for (DWORD i = 0; i < count; ++i)
    if (objs[i]->kind == wait_kind::mutex && owner_of(objs[i]->state()).load() != p.seen_owner[i]) return true;
  return false;
}

// Takes every object at once (table lock held), or nothing. The mutexes go
// first: only they can change outside the lock, when an uncontended take
// elsewhere beats this one to a free mutex, and such a loss is undone.
DWORD take_all(std::array<std::shared_ptr<waitable>, MAXIMUM_WAIT_OBJECTS>& objs, DWORD count,
               bool& owner_elsewhere) {
  for (DWORD i = 0; i < count; ++i)
    if (try_acquire(*objs[i], false, owner_elsewhere) == acquire::not_ready) return WAIT_TIMEOUT;
  std::array<uint64_t, MAXIMUM_WAIT_OBJECTS> before;
  bool any_abandoned = false;
  for (DWORD i = 0; i < count; ++i) {
    if (objs[i]->kind != wait_kind::mutex) continue;
    sync_state& s = objs[i]->state();
    before[i] = owner_of(s).load();
    acquire a = try_acquire(*objs[i], true, owner_elsewhere);
    if (a == acquire::abandoned) any_abandoned = true;
    if (a != acquire::not_ready) continue;
    for (DWORD j = 0; j < i; ++j) {
      if (objs[j]->kind != wait_kind::mutex) continue;
      sync_state& taken = objs[j]->state();
      if (before[j] == own_owner_word()) --taken.recursion;
      else owner_of(taken).store(before[j]);
    }
    return WAIT_TIMEOUT;
  }
  for (DWORD i = 0; i < count; ++i)
    if (objs[i]->kind != wait_kind::mutex && try_acquire(*objs[i], true, owner_elsewhere) == acquire::abandoned)
      any_abandoned = true;
  return any_abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
}

// One look at the objects (table lock held): takes what the wait takes and
// gives the result, WAIT_TIMEOUT when nothing is ready.
DWORD look(std::array<std::shared_ptr<waitable>, MAXIMUM_WAIT_OBJECTS>& objs, DWORD count, bool wait_all,
           bool& owner_elsewhere) {
  if (wait_all && count > 0) return take_all(objs, count, owner_elsewhere);
  for (DWORD i = 0; i < count; ++i) {
    acquire a = try_acquire(*objs[i], true, owner_elsewhere);
    if (a == acquire::ready) return WAIT_OBJECT_0 + i;
    if (a == acquire::abandoned) return WAIT_ABANDONED_0 + i;
  }
  return WAIT_TIMEOUT;
}

}  // namespace

DWORD wait_handles(const HANDLE* handles, DWORD count, bool wait_all, DWORD timeout_ms,
                   wake_source* wake) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles) || (count == 0 && !wake))
    return fail(ERROR_INVALID_PARAMETER, WAIT_FAILED);
  if (count == 1) {
    std::shared_ptr<waitable> one = resolve(handles[0]);
    if (one && one->kind == wait_kind::mutex && take_mutex_at_once(one->state())) return WAIT_OBJECT_0;
  }
  // A fixed array: the single wait stays free of allocations.
  std::array<std::shared_ptr<waitable>, MAXIMUM_WAIT_OBJECTS> objs;
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = resolve(handles[i]);
    if (!objs[i]) return fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
  }
  uint64_t deadline = 0;  // steady ns; read only once the wait has to sleep
  sleep_plan plan;
  for (;;) {
    bool owner_elsewhere = false;
    DWORD result;
    {
      shared_lock g;
      result = look(objs, count, wait_all, owner_elsewhere);
      if (result == WAIT_TIMEOUT && timeout_ms != 0) plan_sleep(plan, objs, count, wake != nullptr);
    }
    // A taken auto-reset object or a freed owner may end other waits: the
    // objects' words tell their waiters when that is so.
    if (result != WAIT_TIMEOUT) return result;
    if (timeout_ms == 0) return wake && wake->consume() ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
    if (wake) {
      // Armed before the flag is looked at, so a signal in between moves a word.
      // Without futex_waitv one word at most is slept on; slices cover the rest.
      if (plan.own_word) {
        wake_access::waiter_word(*wake).store(plan.words[0].word);
      } else if (use_waitv() || plan.n == 0) {
        wake_access::sleepers(*wake).fetch_add(1);
        uint32_t* w = wake_access::word(*wake);
        plan.words[plan.n++] = wait_word{w, std::atomic_ref<uint32_t>(*w).load()};
        plan.wake_word = true;
      }
    }
    auto disarm = [&] {
      if (!wake) return;
      if (plan.own_word) wake_access::waiter_word(*wake).store(nullptr);
      else if (plan.wake_word) wake_access::sleepers(*wake).fetch_sub(1);
    };
    if (wake && wake->consume()) {
      disarm();
      end_sleep(plan, objs, count);
      return WAIT_OBJECT_0 + count;
    }
    uint64_t now = steady_ns();
    if (timeout_ms != INFINITE && deadline == 0) deadline = now + uint64_t{timeout_ms} * 1000000u;
    if (deadline && now >= deadline) {
      disarm();
      end_sleep(plan, objs, count);
      return WAIT_TIMEOUT;
    }
    uint64_t wake_at = deadline;
    // An owner elsewhere may die without anyone telling the table; a full
    // list of waiters leaves this wait to look again now and then.
    uint64_t poll_ns = owner_elsewhere ? kOwnerPollMs * 1000000u : plan.overflow ? kSlicePollMs * 1000000u : 0;
    if (poll_ns && (wake_at == 0 || wake_at > now + poll_ns)) wake_at = now + poll_ns;
    if (!owner_moved(plan, objs, count)) sleep_on_words(plan.words.data(), plan.n, wake_at);
    disarm();
    end_sleep(plan, objs, count);
  }
}

uint32_t waits_asleep_on(HANDLE handle) {
  auto w = resolve(handle);
  if (!w) return 0;
  shared_lock g;
  sync_state& s = w->state();
  uint32_t n = std::atomic_ref<uint32_t>(s.sleepers).load();
  for (uint32_t entry : s.listed)
    if (entry != 0) ++n;
  return n;
}

}  // namespace hb

using namespace hb;

namespace {

// Creates or opens a named object; fills existed. NULL with the error set.
HANDLE create_object(wait_kind kind, LPCSTR name, const sync_state& init, bool open_only) {
  auto obj = std::make_shared<waitable>(kind);
  if (!name || !*name) {
    if (open_only) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
    obj->local = init;
    HANDLE h = handle_add(obj);
    if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  std::string n;
  if (!normalize_object_name(name, n)) return nullptr;
  shared_kind sk = kind == wait_kind::event   ? shared_kind::event
                   : kind == wait_kind::mutex ? shared_kind::mutex
                                              : shared_kind::semaphore;
  bool existed = false;
  {
    shared_lock g;
    shared_kind found = shared_kind::free;
    int index = shared_find(sk, n, &found);
    if (index >= 0) {
      if (found != sk) return fail(ERROR_INVALID_HANDLE, HANDLE(nullptr));
      if (!shared_hold(index)) return fail(ERROR_NOT_ENOUGH_QUOTA, HANDLE(nullptr));
      existed = true;
    } else {
      if (open_only) return fail(ERROR_FILE_NOT_FOUND, HANDLE(nullptr));
      index = shared_create(sk, n);
      if (index < 0) return fail(ERROR_NOT_ENOUGH_QUOTA, HANDLE(nullptr));
      shared_at(index).state = init;
    }
    obj->slot = index;
  }
  HANDLE h = handle_add(obj);
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
  SetLastError(existed && !open_only ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

std::shared_ptr<waitable> get_kind(HANDLE h, wait_kind kind) {
  auto w = resolve(h);
  if (!w || w->kind != kind) return nullptr;
  return w;
}

}  // namespace

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return wait_handles(&hHandle, 1, false, dwMilliseconds, nullptr);
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) {
  return wait_handles(&hHandle, 1, false, dwMilliseconds, nullptr);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0) return fail(ERROR_INVALID_PARAMETER, WAIT_FAILED);
  return wait_handles(lpHandles, nCount, bWaitAll != 0, dwMilliseconds, nullptr);
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                      BOOL) {
  return WaitForMultipleObjects(nCount, lpHandles, bWaitAll, dwMilliseconds);
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) {
  sync_state init{};
  init.manual_reset = bManualReset ? 1 : 0;
  init.signaled = bInitialState ? 1 : 0;
  HANDLE h = create_object(wait_kind::event, lpName, init, false);
  if (h && lpEventAttributes && lpEventAttributes->lpSecurityDescriptor) {
    DWORD error = GetLastError();  // ERROR_ALREADY_EXISTS stays
    if (auto w = handle_get_as<waitable>(h)) w->dacl = describe_descriptor(lpEventAttributes->lpSecurityDescriptor);
    SetLastError(error);
  }
  return h;
}

bool hb::object_dacl(HANDLE object, std::string& dacl) {
  auto w = handle_get_as<waitable>(object);
  if (!w) return false;
  dacl = w->dacl;
  return true;
}

HANDLE WINAPI OpenEventA(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  return create_object(wait_kind::event, lpName, {}, true);
}

static BOOL set_event_state(HANDLE h, int value, bool pulse) {
  auto w = get_kind(h, wait_kind::event);
  if (!w) return fail(ERROR_INVALID_HANDLE, FALSE);
  wake_list woken;
  {
    shared_lock g;
    w->state().signaled = value;
    if (value || pulse) state_changed(w->state(), woken);
  }
  woken.wake_all();
  if (pulse) {
    // Waiters already asleep get their turn before the reset; as on the
    // platform, a pulse is not a reliable hand-off.
    ::usleep(1000);
    shared_lock g;
    w->state().signaled = 0;
  }
  return TRUE;
}

BOOL WINAPI SetEvent(HANDLE hEvent) { return set_event_state(hEvent, 1, false); }
BOOL WINAPI ResetEvent(HANDLE hEvent) { return set_event_state(hEvent, 0, false); }
BOOL WINAPI PulseEvent(HANDLE hEvent) { return set_event_state(hEvent, 1, true); }

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
  sync_state init{};
  if (bInitialOwner) {
    init.owner = own_owner_word();
    init.recursion = 1;
  }
  HANDLE h = create_object(wait_kind::mutex, lpName, init, false);
  if (h && lpMutexAttributes && lpMutexAttributes->lpSecurityDescriptor) {
    DWORD error = GetLastError();  // ERROR_ALREADY_EXISTS stays
    if (auto w = handle_get_as<waitable>(h)) w->dacl = describe_descriptor(lpMutexAttributes->lpSecurityDescriptor);
    SetLastError(error);
  }
  return h;
}

HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  return create_object(wait_kind::mutex, lpName, {}, true);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto w = get_kind(hMutex, wait_kind::mutex);
  if (!w) return fail(ERROR_INVALID_HANDLE, FALSE);
  sync_state& s = w->state();
  if (owner_of(s).load(std::memory_order_relaxed) != own_owner_word()) return fail(ERROR_NOT_OWNER, FALSE);
  if (--s.recursion != 0) return TRUE;
  owner_of(s).store(kMutexFree);
  // Without waits the release is done; a wait that counts itself after this
  // look sees the owner word move before it sleeps.
  if (waiting_on(s).load() == 0) return TRUE;
  wake_list woken;
  {
    shared_lock g;
    state_changed(s, woken);
  }
  woken.wake_all();
  return TRUE;
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount)
    return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  sync_state init{};
  init.count = lInitialCount;
  init.maximum = lMaximumCount;
  return create_object(wait_kind::semaphore, lpName, init, false);
}

HANDLE WINAPI OpenSemaphoreA(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  return create_object(wait_kind::semaphore, lpName, {}, true);
}

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto w = get_kind(hSemaphore, wait_kind::semaphore);
  if (!w) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (lReleaseCount <= 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
  wake_list woken;
  {
    shared_lock g;
    sync_state& s = w->state();
    if (static_cast<int64_t>(s.count) + lReleaseCount > s.maximum) return fail(ERROR_TOO_MANY_POSTS, FALSE);
    if (lpPreviousCount) *lpPreviousCount = s.count;
    s.count += lReleaseCount;
    state_changed(s, woken);
  }
  woken.wake_all();
  return TRUE;
}

WINBASEAPI DWORD HbWaitsAsleepOn(HANDLE object) { return hb::waits_asleep_on(object); }
