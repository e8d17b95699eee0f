// The window manager's message paths: SendMessageA within a thread, to
// another thread and to another process (round trips), and PostMessageA
// throughput (post and dispatch).
#include <benchmark/benchmark.h>

#include "bench_root.h"
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <windows.h>
#include <hb_testing.h>

extern char** environ;

namespace {

LRESULT CALLBACK echo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER) return static_cast<LRESULT>(wparam) + 1;
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void register_class() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = echo_proc;
  wc.lpszClassName = "HbBenchEcho";
  RegisterClassA(&wc);
}

HWND make_echo() {
  register_class();
  return CreateWindowExA(0, "HbBenchEcho", "echo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void InProcessSendMessage(benchmark::State& state) {
  HWND w = make_echo();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(w, WM_USER, i++, 0));
  DestroyWindow(w);
}
BENCHMARK(InProcessSendMessage);

void CrossThreadSendMessage(benchmark::State& state) {
  std::promise<std::pair<HWND, DWORD>> ready;
  std::thread t([&] {
    HWND w = make_echo();
    ready.set_value({w, GetCurrentThreadId()});
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(w);
  });
  auto [w, tid] = ready.get_future().get();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(w, WM_USER, i++, 0));
  PostThreadMessageA(tid, WM_QUIT, 0, 0);
  t.join();
}
BENCHMARK(CrossThreadSendMessage)->UseRealTime();

void CrossProcessSendMessage(benchmark::State& state) {
  int fds[2];
  if (::pipe(fds) != 0) return state.SkipWithError("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  char flag[] = "--peer";
  char* args[] = {self, flag, nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, self, &fa, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  unsigned handle = 0;
  if (rc != 0 || std::fscanf(in, "ready %u", &handle) != 1) {
    std::fclose(in);
    return state.SkipWithError("cannot start the peer process");
  }
  HWND w = HbU32ToHwnd(handle);
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(w, WM_USER, i++, 0));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  std::fclose(in);
}
BENCHMARK(CrossProcessSendMessage)->UseRealTime();

void PostMessageThroughput(benchmark::State& state) {
  HWND w = make_echo();
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) PostMessageA(w, WM_USER, i, 0);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  state.SetItemsProcessed(state.iterations() * batch);
  DestroyWindow(w);
}
BENCHMARK(PostMessageThroughput)->Arg(1000);

// The peer: one echo window and its message loop.
int peer() {
  HWND w = make_echo();
  std::printf("ready %u\n", HbHwndToU32(w));
  std::fflush(stdout);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--peer") == 0) return peer();
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
