// Threads, the per-thread last error and critical sections.
#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <thread>

#include <windows.h>

#include "hb_waits.h"

namespace {

// The tests run short-lived threads against the Windows-style API and check what each thread owns
// and what is shared: exit codes, last errors and TLS values on one side, locks and atomic updates
// on the other. Results are read only after a wait or join, so the worker has finished by then.
// This counter outlives a single test, so a test that reads it must reset it first.
std::atomic<int> g_runs{0};

// The parameter carries a number, not an address; it comes back as the exit code, which links the
// result to the argument given at creation.
DWORD WINAPI count_and_return(LPVOID param) {
  ++g_runs;
  return static_cast<DWORD>(reinterpret_cast<uintptr_t>(param));
}

// ExitThread does not return, so 77 becomes the exit code without a return statement.
DWORD WINAPI exit_early(LPVOID) {
  ExitThread(77);
}

}  // namespace

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  g_runs = 0;
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, count_and_return, reinterpret_cast<LPVOID>(42), CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // A thread handle is signalled when its thread ends, so a timeout here, with the counter still
  // 0, shows that the thread has not run.
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
  EXPECT_EQ(g_runs.load(), 0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  // The result is the suspend count before the call: 1 means this call released the thread. Once
  // the thread has ended, the same call gives 0.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_TRUE(hbtest::wait_signalled(t, hbtest::kWaitMs, "the resumed thread's end"));
  EXPECT_EQ(g_runs.load(), 1);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(ResumeThread(t), 0u);
  CloseHandle(t);
}

TEST(Threads, ExitThreadSetsTheExitCode) {
  HANDLE t = CreateThread(nullptr, 0, exit_early, nullptr, 0, nullptr);
  // A fatal check, because until the thread ends the exit code would read STILL_ACTIVE.
  ASSERT_TRUE(hbtest::wait_signalled(t, hbtest::kWaitMs, "the thread's end"));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 77u);
  CloseHandle(t);
}

TEST(Threads, BadArguments) {
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD code;
  EXPECT_FALSE(GetExitCodeThread(reinterpret_cast<HANDLE>(0x4444), &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 99));
  EXPECT_EQ(ResumeThread(nullptr), static_cast<DWORD>(-1));
}

TEST(LastError, IsPerThread) {
  SetLastError(1234);
  std::thread t([] {
    // A new thread starts with no error, and the 5 it sets next must not replace the 1234 of the
    // main thread.
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(5);
  });
  t.join();
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST(CriticalSections, RecursiveForTheOwnerExclusiveForOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // A successful try counts as another entry, so the owner now holds the section three times and
  // must leave three times.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  std::atomic<BOOL> other{TRUE};
  // The attempt needs a second thread, since the owner would succeed. Starting from TRUE shows
  // that the refusal was really stored.
  std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(other.load());
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    other = TryEnterCriticalSection(&cs);
    // Only the thread that entered may leave, so the release happens here, before the section is
    // deleted.
    if (other) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(other.load());
  DeleteCriticalSection(&cs);
}

TEST(CriticalSections, KeepCountersExactUnderContention) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&cs);
        // The counter is a plain long; the section alone keeps the 4 * 20000 increments from being
        // lost.
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, ReturnValuesFollowThePlatform) {
  LONG v = 5;
  // Increment and decrement return the new value, while the exchange calls return the old one:
  // exchange-add gives 9 and leaves 12.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  void* p = nullptr;
  int x;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &x, nullptr), nullptr);
  EXPECT_EQ(p, &x);
}

TEST(Tls, ValuesArePerThreadAndIndexesAreReused) {
  DWORD i = TlsAlloc();
  ASSERT_NE(i, TLS_OUT_OF_INDEXES);
  int a;
  EXPECT_TRUE(TlsSetValue(i, &a));
  std::thread([i] { EXPECT_EQ(TlsGetValue(i), nullptr); }).join();
  EXPECT_EQ(TlsGetValue(i), &a);
  EXPECT_TRUE(TlsFree(i));
  // Freeing an index twice fails, as the first call already gave it up.
  EXPECT_FALSE(TlsFree(i));
  DWORD again = TlsAlloc();
  EXPECT_EQ(again, i);
  EXPECT_EQ(TlsGetValue(again), nullptr);  // a fresh slot starts empty
  TlsFree(again);
  // Null is also what an empty slot returns, so the last error is what tells a bad index apart.
  EXPECT_EQ(TlsGetValue(100000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
