// A message sent to a window of another thread of the same process and
// answered there, against the same message sent to a window of the sending
// thread (a plain call of its procedure), timed in the same run: "ratio" is
// the cross-thread round trip's time over the same-thread send's. Both ways
// of sending are measured: SendMessageA, and SendMessageTimeoutA with
// SMTO_BLOCK as a worker thread feeding a dialog sends. The fastest of
// three rounds of each counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include <windows.h>

#include "bench_root.h"

namespace {

constexpr int kSends = 20000;
constexpr int kRounds = 3;

LRESULT CALLBACK echo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER) return static_cast<LRESULT>(wparam) + 1;
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

HWND make_echo() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = echo_proc;
    wc.lpszClassName = "HbBenchSendEcho";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "HbBenchSendEcho", "echo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

// A thread with an echo window in its message loop, until destroyed.
class echo_thread {
 public:
  echo_thread() {
    std::promise<std::pair<HWND, DWORD>> ready;
    thread_ = std::thread([&] {
      HWND w = make_echo();
      ready.set_value({w, GetCurrentThreadId()});
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
      DestroyWindow(w);
    });
    std::tie(window_, tid_) = ready.get_future().get();
  }
  ~echo_thread() {
    PostThreadMessageA(tid_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD tid_ = 0;
};

// Seconds per send of kSends sends, the fastest of kRounds; wrong answers
// counted into failed.
template <class Send>
double seconds_per_send(Send&& send, long& failed) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSends; ++i)
      if (send(static_cast<WPARAM>(i)) != static_cast<LRESULT>(i) + 1) ++failed;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best / kSends;
}

LRESULT send_plain(HWND w, WPARAM i) { return SendMessageA(w, WM_USER, i, 0); }

LRESULT send_blocking(HWND w, WPARAM i) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(w, WM_USER, i, 0, SMTO_BLOCK, 2000, &answer)) return -1;
  return static_cast<LRESULT>(answer);
}

void measure(benchmark::State& state, LRESULT (*send)(HWND, WPARAM)) {
  HWND local = make_echo();
  echo_thread other;
  double same = 0, cross = 0;
  long failed = 0;
  for (auto _ : state) {
    same = seconds_per_send([&](WPARAM i) { return send(local, i); }, failed);
    cross = seconds_per_send([&](WPARAM i) { return send(other.window(), i); }, failed);
    state.SetIterationTime(cross * kSends);
  }
  DestroyWindow(local);
  if (failed) state.SkipWithError("a send was not answered");
  state.counters["ns_cross_thread"] = cross * 1e9;
  state.counters["baseline_ns"] = same * 1e9;
  state.counters["ratio"] = cross / same;
}

void BM_CrossThreadSend(benchmark::State& state) { measure(state, &send_plain); }
void BM_CrossThreadSendBlock(benchmark::State& state) { measure(state, &send_blocking); }

}  // namespace

BENCHMARK(BM_CrossThreadSend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossThreadSendBlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
