// The platform core's hot paths: an uncontended named mutex (alone and
// while other processes wait for messages), an event round trip to another
// process, and GetTickCount.
#include <benchmark/benchmark.h>

#include "bench_root.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

namespace {

std::string g_self;  // this program, started again as the echo peer

std::string name(const char* what) { return std::string("hbbench-") + what + "-" + std::to_string(GetCurrentProcessId()); }

void NamedMutexLockUnlock(benchmark::State& state) {
  HANDLE m = CreateMutexA(nullptr, FALSE, name("mutex").c_str());
  for (auto _ : state) {
    WaitForSingleObject(m, INFINITE);
    ReleaseMutex(m);
  }
  CloseHandle(m);
}
BENCHMARK(NamedMutexLockUnlock);

double mutex_alone_ns = 0;  // of this run, once the case without waiters ran

// Starts this program again with line; false when it could not.
bool start_self(const std::string& args, PROCESS_INFORMATION& pi) {
  std::string line = "\"" + g_self + "\" " + args;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
}

// The same named mutex taken and let go while state.range(0) other
// processes sleep in MsgWaitForMultipleObjects on objects of their own.
void NamedMutexWithWaitingProcesses(benchmark::State& state) {
  const int waiting = static_cast<int>(state.range(0));
  std::string stop_name = name("stop");
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, stop_name.c_str());
  std::vector<PROCESS_INFORMATION> waiters;
  for (int i = 0; i < waiting; ++i) {
    std::string ready_name = name("ready") + "-" + std::to_string(i);
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, ready_name.c_str());
    PROCESS_INFORMATION pi{};
    bool started = start_self("--msgwait " + stop_name + " " + ready_name, pi);
    if (started) waiters.push_back(pi);
    bool asleep = started && WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0;
    CloseHandle(ready);
    if (!asleep) {
      state.SkipWithError("cannot start a waiting process");
      break;
    }
  }
  HANDLE m = CreateMutexA(nullptr, FALSE, name("mutex").c_str());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    WaitForSingleObject(m, INFINITE);
    ReleaseMutex(m);
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  CloseHandle(m);
  SetEvent(stop);
  for (auto& pi : waiters) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(stop);
  if (state.iterations() == 0) return;
  const double per = ns / static_cast<double>(state.iterations());
  if (waiting == 0) mutex_alone_ns = per;
  if (mutex_alone_ns > 0) state.counters["ratio"] = per / mutex_alone_ns;
}
BENCHMARK(NamedMutexWithWaitingProcesses)->ArgName("waiting")->Arg(0)->Arg(5)->UseRealTime();

void CrossProcessEventRoundTrip(benchmark::State& state) {
  std::string ping = name("ping"), pong = name("pong");
  HANDLE in = CreateEventA(nullptr, FALSE, FALSE, ping.c_str());
  HANDLE out = CreateEventA(nullptr, FALSE, FALSE, pong.c_str());
  std::string line = "\"" + g_self + "\" --echo " + ping + " " + pong;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    state.SkipWithError("cannot start the echo process");
    return;
  }
  for (auto _ : state) {
    SetEvent(in);
    WaitForSingleObject(out, INFINITE);
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(in);
  CloseHandle(out);
}
BENCHMARK(CrossProcessEventRoundTrip)->UseRealTime();

void TickCount(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetTickCount());
}
BENCHMARK(TickCount);

// The peer: answers every ping with a pong until it is ended.
int echo(const char* ping, const char* pong) {
  HANDLE in = OpenEventA(SYNCHRONIZE, FALSE, ping);
  HANDLE out = OpenEventA(EVENT_MODIFY_STATE, FALSE, pong);
  if (!in || !out) return 2;
  while (WaitForSingleObject(in, INFINITE) == WAIT_OBJECT_0) SetEvent(out);
  return 0;
}

// A waiting process: a message queue and a wait on its own stop event and
// its queue, told to the benchmark once it is about to sleep.
int wait_for_messages(const char* stop_name, const char* ready_name) {
  HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, stop_name);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready_name);
  if (!stop || !ready) return 2;
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  SetEvent(ready);
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--echo") == 0) return echo(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--msgwait") == 0) return wait_for_messages(argv[2], argv[3]);
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  g_self = self;
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
