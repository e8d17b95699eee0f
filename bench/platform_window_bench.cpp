// The window manager's message paths: SendMessageA within a thread, to
// another thread and to another process (round trips), and PostMessageA
// throughput (post and dispatch). The cross-process send is measured against
// a raw AF_UNIX ping-pong of a frame of the same size between two processes
// in the same run, over a sequenced-packet socket (the faster kind here, and
// the layer's own), in alternating blocks: "ratio" is the median round's
// time over the raw round trip's, "worst_ratio" the worst round's.
#include <benchmark/benchmark.h>

#include "bench_blocks.h"
#include "bench_root.h"
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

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

// A message frame between processes is 48 bytes.
constexpr size_t kFrameBytes = 48;

// Starts this program again with args, its fd `keep` as its descriptor 3
// and its standard output into out_fd (when not -1); the pid, or -1.
pid_t spawn_self(std::initializer_list<const char*> args, int keep, int out_fd) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (keep >= 0) posix_spawn_file_actions_adddup2(&fa, keep, 3);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
  static char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  std::vector<char*> argv{self};
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, self, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// The baseline: the same frame to another process over a connected AF_UNIX
// socket and back, with nothing but a send and a receive on each side.
void RawSocketPingPong(benchmark::State& state) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return state.SkipWithError("socketpair");
  pid_t pid = spawn_self({"--raw-peer"}, sv[1], -1);
  ::close(sv[1]);
  if (pid < 0) {
    ::close(sv[0]);
    return state.SkipWithError("cannot start the peer process");
  }
  char frame[kFrameBytes] = {};
  for (auto _ : state) {
    if (::send(sv[0], frame, sizeof frame, 0) != static_cast<ssize_t>(sizeof frame) ||
        ::recv(sv[0], frame, sizeof frame, MSG_WAITALL) != static_cast<ssize_t>(sizeof frame)) {
      state.SkipWithError("the peer went away");
      break;
    }
  }
  ::close(sv[0]);
  ::waitpid(pid, nullptr, 0);
}
BENCHMARK(RawSocketPingPong)->UseRealTime();

// Blocks of sends and of raw round trips alternate, so both meet the same
// moments of the machine; each round's send block is set against its raw
// block: "ratio" is the median round's, "worst_ratio" the worst round's.
void CrossProcessSendMessage(benchmark::State& state) {
  constexpr int kBlock = 1000, kRounds = 20;
  int fds[2], sv[2];
  if (::pipe(fds) != 0) return state.SkipWithError("pipe");
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return state.SkipWithError("socketpair");
  pid_t pid = spawn_self({"--peer"}, -1, fds[1]);
  pid_t raw_pid = spawn_self({"--raw-peer"}, sv[1], -1);
  ::close(fds[1]);
  ::close(sv[1]);
  FILE* in = ::fdopen(fds[0], "r");
  unsigned handle = 0;
  if (pid < 0 || raw_pid < 0 || std::fscanf(in, "ready %u", &handle) != 1) {
    std::fclose(in);
    ::close(sv[0]);
    return state.SkipWithError("cannot start the peer processes");
  }
  HWND w = HbU32ToHwnd(handle);
  WPARAM i = 0;
  char frame[kFrameBytes] = {};
  bool failed = false;
  auto send_block = [&] {
    return benchblocks::seconds_of([&] {
      for (int n = 0; n < kBlock; ++n, ++i)
        if (SendMessageA(w, WM_USER, i, 0) != static_cast<LRESULT>(i + 1)) failed = true;
    });
  };
  auto raw_block = [&] {
    return benchblocks::seconds_of([&] {
      for (int n = 0; n < kBlock; ++n)
        if (::send(sv[0], frame, sizeof frame, 0) != static_cast<ssize_t>(sizeof frame) ||
            ::recv(sv[0], frame, sizeof frame, MSG_WAITALL) != static_cast<ssize_t>(sizeof frame))
          failed = true;
    });
  };
  // The raw block runs twice a round. How far one of the two strays from
  // the other is what the machine alone does to a block, the measure to
  // read the sends' worst round against.
  std::array<std::vector<double>, 3> blocks;
  for (auto _ : state) {
    blocks = benchblocks::blocks_of<3>(kRounds, {send_block, raw_block, raw_block});
    state.SetIterationTime(benchblocks::median_of(blocks[0]) / kBlock);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(sv[0]);
  ::waitpid(raw_pid, nullptr, 0);
  std::fclose(in);
  if (failed) return state.SkipWithError("a round trip failed");
  std::vector<double> ratios, raw_ratios;
  for (int round = 0; round < kRounds; ++round) {
    ratios.push_back(blocks[0][round] / blocks[1][round]);
    raw_ratios.push_back(std::max(blocks[2][round] / blocks[1][round], blocks[1][round] / blocks[2][round]));
  }
  state.counters["send_us"] = benchblocks::median_of(blocks[0]) / kBlock * 1e6;
  state.counters["worst_send_us"] = *std::max_element(blocks[0].begin(), blocks[0].end()) / kBlock * 1e6;
  state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["raw_worst_ratio"] = *std::max_element(raw_ratios.begin(), raw_ratios.end());
  benchblocks::report(state, benchblocks::median_of(ratios), "raw_us", benchblocks::median_of(blocks[1]) / kBlock * 1e6,
                      1.5);
}
BENCHMARK(CrossProcessSendMessage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

// The raw peer: echoes every frame on descriptor 3 until it closes.
int raw_peer() {
  char frame[kFrameBytes];
  while (::recv(3, frame, sizeof frame, MSG_WAITALL) == static_cast<ssize_t>(sizeof frame))
    if (::send(3, frame, sizeof frame, 0) != static_cast<ssize_t>(sizeof frame)) break;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--peer") == 0) return peer();
  if (argc == 2 && std::strcmp(argv[1], "--raw-peer") == 0) return raw_peer();
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
