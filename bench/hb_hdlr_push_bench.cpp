// bench-libs: hb_hdlr_core
// The transfer server's full push to ten bars in another process (the 16
// states to each, every record written under the named mutex and sent with
// SendMessageTimeoutA; each bar takes it under the mutex, checks its tag
// and answers 1), against the raw protocol for as many messages: the
// writer takes the named mutex, copies 272 bytes into the section, releases
// it and sends with SendMessageTimeoutA (SMTO_ABORTIFHUNG, 1000 ms) to a
// plain window there, whose procedure takes the mutex, copies the record
// out, releases it and answers 1 (≤ 1.3×). Each side is the fastest of
// fifteen rounds of twenty pushes; "ratio" is the push's time over the
// raw one's. Trace output is off.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/module.h"
#include "base/trace_log.h"
#include "bench_root.h"
#include "transfer_channel.h"
#include "transfer_section.h"
#include "transfer_wnd.h"

extern char** environ;

namespace {

constexpr int kBars = 10;
constexpr int kPushes = 20;
constexpr int kRounds = 15;
constexpr char kSection[] = "bench_push_mem";
constexpr char kPlainSection[] = "bench_push_plain_mem";
constexpr char kBarClass[] = "bench_push_bar";
constexpr char kPlainClass[] = "bench_push_plain";
constexpr char kReady[] = "bench_push_ready";

// The peer: ten bars and the plain window on one thread.
shared_section* g_bar_section = nullptr;
shared_section* g_plain = nullptr;

LRESULT CALLBACK bar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message > WM_USER && message <= transfer_last_message) {
    transfer_snapshot record;
    uint32_t value = 0;
    return take_transfer_record(*g_bar_section, lparam, &record) && snapshot_u32(record, &value) ? 1 : 0;
  }
  if (message == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK plain_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message > WM_USER && message <= transfer_last_message) {
    transfer_record copy;
    WaitForSingleObject(g_plain->mutex, INFINITE);
    std::memcpy(&copy, g_plain->view, sizeof copy);
    ReleaseMutex(g_plain->mutex);
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_window(const char* class_name, const std::string& title, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = class_name;
  RegisterClassA(&wc);
  return CreateWindowExA(0, class_name, title.c_str(), 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

int run_peer() {
  shared_section bars, plain;
  g_bar_section = &bars;
  g_plain = &plain;
  if (!open_transfer_section(bars, kSection) || !plain.create(kPlainSection, sizeof(transfer_record))) return 1;
  for (int i = 0; i < kBars; ++i)
    if (!make_window(kBarClass, "bar " + std::to_string(i), bar_proc)) return 1;
  if (!make_window(kPlainClass, kPlainClass, plain_proc)) return 1;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, kReady);
  if (!ready) return 1;
  SetEvent(ready);
  CloseHandle(ready);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  plain.close();
  bars.close();
  return 0;
}

pid_t start_peer() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  char peer[] = "--peer";
  char* argv[] = {self, peer, nullptr};
  pid_t pid = -1;
  return posix_spawn(&pid, self, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// A manager that only asks for pushes.
struct push_manager : transfer_manager {
  void refresh_states() override {}
  bool block_changed(HWND, uint32_t, int) override { return false; }
  bool store_block_value(HWND, uint32_t, int) override { return false; }
  void set_active_host(HWND, const char*) override {}
  bool client_block(HWND, uint32_t (&)[transfer_state_count]) override { return false; }
  bool ads_present() const override { return true; }
  bool ac_present() const override { return true; }
  plugin_data_transfer& sink() override { return sink_; }
  plugin_data_transfer sink_;
};

template <class F>
double seconds_of(F&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

push_manager* g_manager = nullptr;
transfer_wnd* g_server = nullptr;
shared_section* g_writer = nullptr;
HWND g_plain_window = nullptr;

void BM_FullPush(benchmark::State& state) {
  long failed = 0;
  double push_seconds = 1e30, raw_seconds = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      push_seconds = std::min(push_seconds, seconds_of([&] {
        for (int p = 0; p < kPushes; ++p) {
          g_manager->update_all = true;
          g_server->block().on_data_change();
        }
      }));
      raw_seconds = std::min(raw_seconds, seconds_of([&] {
        for (int m = 0; m < kPushes * kBars * transfer_state_count; ++m) {
          transfer_record record{};
          record.length = 4;
          WaitForSingleObject(g_writer->mutex, INFINITE);
          std::memcpy(g_writer->view, &record, sizeof record);
          ReleaseMutex(g_writer->mutex);
          DWORD_PTR answer = 0;
          if (!SendMessageTimeoutA(g_plain_window, tm_ad_block, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) ||
              answer != 1)
            ++failed;
        }
      }));
    }
    state.SetIterationTime(push_seconds);
  }
  if (failed || g_server->clients().entries().size() != kBars) state.SkipWithError("a message was not taken");
  state.counters["us_per_push"] = push_seconds * 1e6 / kPushes;
  state.counters["baseline_us"] = raw_seconds * 1e6 / kPushes;
  state.counters["ratio"] = push_seconds / raw_seconds;
  state.counters["limit"] = 1.3;
}
BENCHMARK(BM_FullPush)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--peer") == 0) {
    trace_log::set_flags(0);
    return run_peer();
  }
  bench_root root;
  trace_log::set_flags(0);
  push_manager manager;
  transfer_wnd server(&manager, kSection, "bench_push_nsp_mem");
  g_manager = &manager;
  g_server = &server;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReady);
  const pid_t peer = start_peer();
  if (peer < 0 || WaitForSingleObject(ready, 20000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the peer did not start\n");
    return 1;
  }
  for (int i = 0; i < kBars; ++i) server.clients().add_client(FindWindowA(kBarClass, ("bar " + std::to_string(i)).c_str()));
  shared_section writer;
  g_writer = &writer;
  g_plain_window = FindWindowA(kPlainClass, kPlainClass);
  if (!writer.open(kPlainSection, sizeof(transfer_record), false) || !g_plain_window) {
    std::fprintf(stderr, "no channel\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PostMessageA(FindWindowA(kBarClass, "bar 0"), WM_CLOSE, 0, 0);
  int status = 0;
  waitpid(peer, &status, 0);
  writer.close();
  benchmark::Shutdown();
  return 0;
}
