// bench-libs: hbmfc
// The class library's window procedure: one message through a 40-entry
// message map of a subclassed window object against the same message through
// a plain window procedure, and their ratio measured side by side.
#include <benchmark/benchmark.h>

#include <afxwin.h>

#include <chrono>

#include "bench_root.h"

namespace {

LRESULT CALLBACK echo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER) return static_cast<LRESULT>(wparam) + 1;
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

HWND make_echo() {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = echo_proc;
    wc.lpszClassName = "HbBenchMfcEcho";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "HbBenchMfcEcho", "echo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Forty entries; the measured message is the last one.
class CEchoWnd : public CWnd {
 protected:
  afx_msg LRESULT OnOther(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnEcho(WPARAM wparam, LPARAM) { return static_cast<LRESULT>(wparam) + 1; }
  DECLARE_MESSAGE_MAP()
};

#define OTHER(n) ON_MESSAGE(WM_APP + (n), OnOther)
BEGIN_MESSAGE_MAP(CEchoWnd, CWnd)
  OTHER(0) OTHER(1) OTHER(2) OTHER(3) OTHER(4) OTHER(5) OTHER(6) OTHER(7) OTHER(8) OTHER(9)
  OTHER(10) OTHER(11) OTHER(12) OTHER(13) OTHER(14) OTHER(15) OTHER(16) OTHER(17) OTHER(18) OTHER(19)
  OTHER(20) OTHER(21) OTHER(22) OTHER(23) OTHER(24) OTHER(25) OTHER(26) OTHER(27) OTHER(28) OTHER(29)
  OTHER(30) OTHER(31) OTHER(32) OTHER(33) OTHER(34) OTHER(35) OTHER(36) OTHER(37) OTHER(38)
  ON_MESSAGE(WM_USER, OnEcho)
END_MESSAGE_MAP()

void PlainWindowProcedure(benchmark::State& state) {
  HWND w = make_echo();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(w, WM_USER, i++, 0));
  DestroyWindow(w);
}
BENCHMARK(PlainWindowProcedure);

void MessageMapOfASubclassedWindow(benchmark::State& state) {
  CEchoWnd wnd;
  wnd.SubclassWindow(make_echo());
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(wnd.m_hWnd, WM_USER, i++, 0));
  wnd.DestroyWindow();
}
BENCHMARK(MessageMapOfASubclassedWindow);

// Both paths in alternating batches of one run; the counter "ratio" is the
// message map's time over the plain procedure's.
void MessageMapOverPlainProcedure(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  HWND plain = make_echo();
  CEchoWnd wnd;
  wnd.SubclassWindow(make_echo());
  constexpr int kBatch = 1000;
  clock::duration plain_time{}, map_time{};
  for (auto _ : state) {
    auto t0 = clock::now();
    for (WPARAM i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(SendMessageA(plain, WM_USER, i, 0));
    auto t1 = clock::now();
    for (WPARAM i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(SendMessageA(wnd.m_hWnd, WM_USER, i, 0));
    auto t2 = clock::now();
    plain_time += t1 - t0;
    map_time += t2 - t1;
  }
  state.counters["ratio"] = static_cast<double>(map_time.count()) / static_cast<double>(plain_time.count());
  wnd.DestroyWindow();
  DestroyWindow(plain);
}
BENCHMARK(MessageMapOverPlainProcedure);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
