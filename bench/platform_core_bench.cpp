// The platform core's hot paths: an uncontended named mutex, an event round
// trip to another process, and GetTickCount.
#include <benchmark/benchmark.h>

#include "bench_root.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--echo") == 0) return echo(argv[2], argv[3]);
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  g_self = self;
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
