// Events, mutexes and semaphores, named and unnamed, and the waits on them.
#include "core/sync.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/last_error.h"
#include "core/wait.h"

namespace hb {
namespace {

enum class acquire { not_ready, ready, abandoned };

// Poll period while a wait depends on a mutex owned by another thread: its
// owner may die without anyone telling the table.
constexpr uint64_t kOwnerPollMs = 20;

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
    case wait_kind::mutex: {
      int32_t pid = current_pid(), tid = current_tid();
      if (s.owner_pid == pid && s.owner_tid == tid) {
        if (take) ++s.recursion;
        return acquire::ready;
      }
      bool was_abandoned = false;
      if (s.owner_pid != 0) {
        if (thread_alive(s.owner_pid, s.owner_tid)) {
          owner_elsewhere = true;
          return acquire::not_ready;
        }
        s.owner_pid = 0;
        s.owner_tid = 0;
        s.recursion = 0;
        s.abandoned = 1;
      }
      was_abandoned = s.abandoned != 0;
      if (take) {
        s.owner_pid = pid;
        s.owner_tid = tid;
        s.recursion = 1;
        s.abandoned = 0;
      }
      return was_abandoned ? acquire::abandoned : acquire::ready;
    }
  }
  return acquire::not_ready;
}

std::shared_ptr<waitable> resolve(HANDLE h) {
  return handle_get_as<waitable>(h);
}

}  // namespace

waitable::~waitable() {
  if (slot < 0) return;
  shared_lock g;
  shared_release(slot);
}

void signal_ended(waitable& w) {
  {
    shared_lock g;
    w.state().signaled = 1;
  }
  shared_notify();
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

void wake_source::signal() {
  raised_.store(true);
  shared_notify();
}

DWORD wait_handles(const HANDLE* handles, DWORD count, bool wait_all, DWORD timeout_ms,
                   wake_source* wake) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles) || (count == 0 && !wake))
    return fail(ERROR_INVALID_PARAMETER, WAIT_FAILED);
  // A fixed array: the uncontended single wait stays free of allocations.
  std::array<std::shared_ptr<waitable>, MAXIMUM_WAIT_OBJECTS> objs;
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = resolve(handles[i]);
    if (!objs[i]) return fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
  }
  using clock = std::chrono::steady_clock;
  clock::time_point start{};  // read only once the wait has to sleep
  bool started = false;
  for (;;) {
    uint32_t gen = shared_generation();
    bool owner_elsewhere = false;
    DWORD result = WAIT_TIMEOUT;
    {
      shared_lock g;
      if (wait_all && count > 0) {
        bool all = true;
        for (DWORD i = 0; i < count; ++i)
          if (try_acquire(*objs[i], false, owner_elsewhere) == acquire::not_ready) all = false;
        if (all) {
          bool any_abandoned = false;
          for (DWORD i = 0; i < count; ++i)
            if (try_acquire(*objs[i], true, owner_elsewhere) == acquire::abandoned) any_abandoned = true;
          result = any_abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        }
      } else {
        for (DWORD i = 0; i < count && result == WAIT_TIMEOUT; ++i) {
          acquire a = try_acquire(*objs[i], true, owner_elsewhere);
          if (a == acquire::ready) result = WAIT_OBJECT_0 + i;
          if (a == acquire::abandoned) result = WAIT_ABANDONED_0 + i;
        }
      }
    }
    if (result != WAIT_TIMEOUT) {
      // A taken auto-reset object or a freed owner may end other waits.
      return result;
    }
    if (wake && wake->consume()) return WAIT_OBJECT_0 + count;
    if (timeout_ms == 0) return WAIT_TIMEOUT;
    if (!started) {
      start = clock::now();
      started = true;
    }
    uint64_t elapsed = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
    if (timeout_ms != INFINITE && elapsed >= timeout_ms) return WAIT_TIMEOUT;
    uint64_t nap = timeout_ms == INFINITE ? 60000 : timeout_ms - elapsed;
    if (owner_elsewhere) nap = std::min(nap, kOwnerPollMs);
    shared_sleep(gen, nap);
  }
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
  auto w = handle_get_as<waitable>(h);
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

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  sync_state init{};
  init.manual_reset = bManualReset ? 1 : 0;
  init.signaled = bInitialState ? 1 : 0;
  HANDLE h = create_object(wait_kind::event, lpName, init, false);
  return h;
}

HANDLE WINAPI OpenEventA(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  return create_object(wait_kind::event, lpName, {}, true);
}

static BOOL set_event_state(HANDLE h, int value, bool pulse) {
  auto w = get_kind(h, wait_kind::event);
  if (!w) return fail(ERROR_INVALID_HANDLE, FALSE);
  {
    shared_lock g;
    w->state().signaled = value;
  }
  if (value || pulse) shared_notify();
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

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  sync_state init{};
  if (bInitialOwner) {
    init.owner_pid = current_pid();
    init.owner_tid = current_tid();
    init.recursion = 1;
  }
  return create_object(wait_kind::mutex, lpName, init, false);
}

HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  return create_object(wait_kind::mutex, lpName, {}, true);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto w = get_kind(hMutex, wait_kind::mutex);
  if (!w) return fail(ERROR_INVALID_HANDLE, FALSE);
  bool freed = false;
  {
    shared_lock g;
    sync_state& s = w->state();
    if (s.owner_pid != current_pid() || s.owner_tid != current_tid())
      return fail(ERROR_NOT_OWNER, FALSE);
    if (--s.recursion == 0) {
      s.owner_pid = 0;
      s.owner_tid = 0;
      freed = true;
    }
  }
  if (freed) shared_notify();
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
  {
    shared_lock g;
    sync_state& s = w->state();
    if (static_cast<int64_t>(s.count) + lReleaseCount > s.maximum) return fail(ERROR_TOO_MANY_POSTS, FALSE);
    if (lpPreviousCount) *lpPreviousCount = s.count;
    s.count += lReleaseCount;
  }
  shared_notify();
  return TRUE;
}
