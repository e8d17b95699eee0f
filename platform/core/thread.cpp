// Threads, the last error, thread-local storage, critical sections and
// interlocked operations.
#include "core/thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <utility>

#include <hb_testing.h>

namespace hb {
namespace {

thread_local DWORD t_last_error = 0;
thread_local std::shared_ptr<thread_object> t_self;  // set for CreateThread threads

// The module FreeLibraryAndExitThread lets go of, once the thread's unwind
// has passed every frame of its code.
struct module_release {
  HMODULE module = nullptr;
  void run() {
    if (HMODULE m = std::exchange(module, nullptr)) FreeLibrary(m);
  }
  ~module_release() { run(); }  // threads the layer did not start
};
thread_local module_release t_release;

// The tests' hold on the ends of one module's threads.
struct end_hold {
  std::mutex lock;
  std::condition_variable changed;
  uintptr_t module = 0;
  HANDLE held_event = nullptr;
  int held = 0;  // threads waiting, or ending after their release
  uint64_t generation = 0;
};
end_hold& the_end_hold() {
  static auto* h = new end_hold;
  return *h;
}

// Whether the thread was held.
bool wait_while_end_held(LPTHREAD_START_ROUTINE start) {
  end_hold& h = the_end_hold();
  std::unique_lock<std::mutex> g(h.lock);
  if (!h.module) return false;
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(start), &module) ||
      reinterpret_cast<uintptr_t>(module) != h.module)
    return false;
  ++h.held;
  if (h.held_event) SetEvent(h.held_event);
  const uint64_t generation = h.generation;
  h.changed.wait(g, [&] { return h.generation != generation; });
  return true;
}

void end_of_held_thread() {
  end_hold& h = the_end_hold();
  std::lock_guard<std::mutex> g(h.lock);
  if (--h.held == 0) h.changed.notify_all();
}

// Marks the thread ended when its start routine returns or ExitThread
// unwinds it.
struct thread_end_guard {
  std::shared_ptr<thread_object> self;
  ~thread_end_guard() {
    const bool held = wait_while_end_held(self->start);
    // Before the thread counts as ended: a waiter finds the module gone.
    t_release.run();
    {
      std::lock_guard<std::mutex> g(self->lock);
      if (self->exit_code == STILL_ACTIVE) self->exit_code = 0;
    }
    signal_ended(*self);
    if (held) end_of_held_thread();
  }
};

void* thread_main(void* arg) {
  std::shared_ptr<thread_object> self(*static_cast<std::shared_ptr<thread_object>*>(arg));
  delete static_cast<std::shared_ptr<thread_object>*>(arg);
  t_self = self;
  {
    std::unique_lock<std::mutex> g(self->lock);
    self->tid = static_cast<DWORD>(current_tid());
    self->tid_known = true;
    self->changed.notify_all();
    self->changed.wait(g, [&] { return self->suspend_count == 0; });
  }
  thread_end_guard guard{self};
  DWORD code = self->start(self->param);
  std::lock_guard<std::mutex> g(self->lock);
  self->exit_code = code;
  return nullptr;
}

long futex(std::atomic<LONG>* addr, int op, LONG val) {
  return ::syscall(SYS_futex, reinterpret_cast<LONG*>(addr), op, val, nullptr, nullptr, 0);
}

// TLS slots, as the platform offers them (at least 64, here 1088).
// A slot's generation changes with every TlsAlloc, so a value another
// thread left under an earlier owner of the index reads as NULL.
constexpr DWORD kTlsSlots = 1088;
std::mutex g_tls_lock;
std::array<bool, kTlsSlots> g_tls_used{};
std::array<std::atomic<uint32_t>, kTlsSlots> g_tls_generation{};
struct tls_value {
  uint32_t generation;
  LPVOID value;
};
thread_local std::array<tls_value, kTlsSlots> t_tls{};

}  // namespace
}  // namespace hb

using namespace hb;

DWORD WINAPI GetLastError(void) { return t_last_error; }
void WINAPI SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }
UINT WINAPI SetErrorMode(UINT uMode) {
  static std::atomic<UINT> mode{0};
  return mode.exchange(uMode);
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  auto t = std::make_shared<thread_object>();
  t->start = lpStartAddress;
  t->param = lpParameter;
  t->suspend_count = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (dwStackSize >= static_cast<SIZE_T>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attr, (dwStackSize + 4095) & ~size_t{4095});
  pthread_t pt;
  auto* arg = new std::shared_ptr<thread_object>(t);
  int rc = pthread_create(&pt, &attr, thread_main, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
  }
  {
    std::unique_lock<std::mutex> g(t->lock);
    t->changed.wait(g, [&] { return t->tid_known; });
  }
  if (lpThreadId) *lpThreadId = t->tid;
  return handle_add(t);
}

void WINAPI ExitThread(DWORD dwExitCode) {
  if (auto self = t_self) {
    std::lock_guard<std::mutex> g(self->lock);
    self->exit_code = dwExitCode;
  }
  pthread_exit(nullptr);
}

void WINAPI FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode) {
  // Freed at the thread's end: the unwind still runs the module's cleanups.
  t_release.module = hLibModule;
  ExitThread(dwExitCode);
}

void HbHoldThreadEnds(HMODULE module, HANDLE held) {
  end_hold& h = the_end_hold();
  std::lock_guard<std::mutex> g(h.lock);
  h.module = reinterpret_cast<uintptr_t>(module);
  h.held_event = held;
}

void HbReleaseThreadEnds(void) {
  end_hold& h = the_end_hold();
  std::unique_lock<std::mutex> g(h.lock);
  h.module = 0;
  h.held_event = nullptr;
  ++h.generation;
  h.changed.notify_all();
  h.changed.wait(g, [&] { return h.held == 0; });
}

static std::shared_ptr<thread_object> thread_of(HANDLE h) {
  if (h == current_thread_pseudo()) return t_self;
  return handle_get_as<thread_object>(h);
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  auto t = thread_of(hThread);
  if (!t) return fail(ERROR_INVALID_HANDLE, DWORD(-1));
  std::lock_guard<std::mutex> g(t->lock);
  DWORD previous = t->suspend_count;
  if (t->suspend_count > 0 && --t->suspend_count == 0) t->changed.notify_all();
  return previous;
}

// A running thread cannot be stopped from outside here; the count only
// holds back a thread that has not started its routine yet.
DWORD WINAPI SuspendThread(HANDLE hThread) {
  auto t = thread_of(hThread);
  if (!t) return fail(ERROR_INVALID_HANDLE, DWORD(-1));
  std::lock_guard<std::mutex> g(t->lock);
  return t->suspend_count++;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto t = thread_of(hThread);
  if (!t) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpExitCode) return fail(ERROR_INVALID_PARAMETER, FALSE);
  bool ended;
  {
    shared_lock g;
    ended = t->state().signaled != 0;
  }
  std::lock_guard<std::mutex> g(t->lock);
  *lpExitCode = ended ? t->exit_code : STILL_ACTIVE;
  return TRUE;
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD) {
  if (!thread_of(hThread)) return fail(ERROR_INVALID_HANDLE, FALSE);
  return fail(ERROR_ACCESS_DENIED, FALSE);
}

BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
  auto t = thread_of(hThread);
  if (!t && hThread != current_thread_pseudo()) return fail(ERROR_INVALID_HANDLE, FALSE);
  bool known = nPriority == THREAD_PRIORITY_IDLE || nPriority == THREAD_PRIORITY_TIME_CRITICAL ||
               (nPriority >= THREAD_PRIORITY_LOWEST && nPriority <= THREAD_PRIORITY_HIGHEST);
  if (!known) return fail(ERROR_INVALID_PARAMETER, FALSE);
  // Accepted and remembered; the scheduler is left alone (an unprivileged
  // process cannot raise priorities on Linux anyway).
  if (t) {
    std::lock_guard<std::mutex> g(t->lock);
    t->priority = nPriority;
  }
  return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
  auto t = thread_of(hThread);
  if (!t) {
    if (hThread == current_thread_pseudo()) return THREAD_PRIORITY_NORMAL;
    return fail(ERROR_INVALID_HANDLE, THREAD_PRIORITY_ERROR_RETURN);
  }
  std::lock_guard<std::mutex> g(t->lock);
  return t->priority;
}

HANDLE WINAPI GetCurrentThread(void) { return current_thread_pseudo(); }
DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(current_tid()); }
HANDLE WINAPI GetCurrentProcess(void) { return current_process_pseudo(); }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(current_pid()); }

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) ::pause();
  }
  timespec ts{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL) {
  Sleep(dwMilliseconds);
  return 0;
}

BOOL WINAPI SwitchToThread(void) { return sched_yield() == 0; }

// Critical sections: LockCount is a futex word (0 free, 1 held, 2 held with
// sleepers), OwningThread the owner's thread id, RecursionCount its depth.
static std::atomic<LONG>* cs_word(LPCRITICAL_SECTION cs) {
  return reinterpret_cast<std::atomic<LONG>*>(&cs->LockCount);
}
static HANDLE cs_self() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(current_tid())); }

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  *cs = CRITICAL_SECTION{};
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD dwSpinCount) {
  if (!cs) return fail(ERROR_INVALID_PARAMETER, FALSE);
  *cs = CRITICAL_SECTION{};
  cs->SpinCount = dwSpinCount;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  if (cs->OwningThread == cs_self()) {
    ++cs->RecursionCount;
    return;
  }
  auto* w = cs_word(cs);
  LONG c = 0;
  if (!w->compare_exchange_strong(c, 1)) {
    if (c != 2) c = w->exchange(2);
    while (c != 0) {
      futex(w, FUTEX_WAIT_PRIVATE, 2);
      c = w->exchange(2);
    }
  }
  cs->OwningThread = cs_self();
  cs->RecursionCount = 1;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return FALSE;
  if (cs->OwningThread == cs_self()) {
    ++cs->RecursionCount;
    return TRUE;
  }
  LONG c = 0;
  if (!cs_word(cs)->compare_exchange_strong(c, 1)) return FALSE;
  cs->OwningThread = cs_self();
  cs->RecursionCount = 1;
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs || cs->OwningThread != cs_self()) return;
  if (--cs->RecursionCount > 0) return;
  cs->OwningThread = nullptr;
  auto* w = cs_word(cs);
  if (w->fetch_sub(1) != 1) {
    w->store(0);
    futex(w, FUTEX_WAKE_PRIVATE, 1);
  }
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs) *cs = CRITICAL_SECTION{};
}

LONG WINAPI InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedCompareExchange(LONG volatile* p, LONG x, LONG cmp) {
  __atomic_compare_exchange_n(p, &cmp, x, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return cmp;
}
PVOID WINAPI InterlockedExchangePointer(PVOID volatile* p, PVOID v) {
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* p, PVOID x, PVOID cmp) {
  __atomic_compare_exchange_n(p, &cmp, x, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return cmp;
}

DWORD WINAPI TlsAlloc(void) {
  std::lock_guard<std::mutex> g(g_tls_lock);
  for (DWORD i = 0; i < kTlsSlots; ++i)
    if (!g_tls_used[i]) {
      g_tls_used[i] = true;
      g_tls_generation[i].fetch_add(1);
      return i;
    }
  return fail(ERROR_NO_MORE_ITEMS, TLS_OUT_OF_INDEXES);
}

BOOL WINAPI TlsFree(DWORD i) {
  std::lock_guard<std::mutex> g(g_tls_lock);
  if (i >= kTlsSlots || !g_tls_used[i]) return fail(ERROR_INVALID_PARAMETER, FALSE);
  g_tls_used[i] = false;
  return TRUE;
}

LPVOID WINAPI TlsGetValue(DWORD i) {
  if (i >= kTlsSlots) return fail(ERROR_INVALID_PARAMETER, LPVOID(nullptr));
  SetLastError(ERROR_SUCCESS);
  const tls_value& v = t_tls[i];
  return v.generation == g_tls_generation[i].load(std::memory_order_relaxed) ? v.value : nullptr;
}

BOOL WINAPI TlsSetValue(DWORD i, LPVOID v) {
  if (i >= kTlsSlots) return fail(ERROR_INVALID_PARAMETER, FALSE);
  t_tls[i] = {g_tls_generation[i].load(std::memory_order_relaxed), v};
  return TRUE;
}
