// bench-libs: iepanel_core browser_transfer
// A bar's state message to a transfer server in another process, as the bar
// sends it from the browser's user-interface thread (the client's lock, the
// tagged record under the named mutex, SendMessageTimeoutA) and as the
// server takes it (the mutex, the tag, the checked read, the answer),
// against the plain protocol between the same two processes: the writer
// waits for the named mutex, copies the 272 bytes into the section,
// releases it and sends with SendMessageA; the receiver waits for the
// mutex, copies the 272 bytes out, releases it and answers. Rounds of the
// two take turns; "ratio" is the best checked time over the best plain
// one. Trace output is off (EnableQWINLog 0).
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
#include "interfaces/browser_transfer.h"
#include "transfer_channel.h"
#include "transfer_connection.h"
#include "transfer_server.h"

extern char** environ;

namespace {

constexpr int kSends = 5000;
constexpr int kRounds = 5;
constexpr char kPlainSection[] = "bench_plain_mem";
constexpr char kPlainClass[] = "bench_plain_wnd";
constexpr char kReady[] = "bench_transfer_ready";
constexpr UINT kStateMessage = tm_ad_block;

// The peer process: both servers on one thread.
transfer_server_ops* g_checked = nullptr;
shared_section* g_plain = nullptr;

LRESULT CALLBACK checked_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kStateMessage) {
    transfer_snapshot record;
    uint32_t value = 0;
    return g_checked->take(lparam, &record) && snapshot_u32(record, &value) ? 1 : 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK plain_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kStateMessage) {
    transfer_record copy;
    WaitForSingleObject(g_plain->mutex, INFINITE);
    std::memcpy(&copy, g_plain->view, sizeof copy);
    ReleaseMutex(g_plain->mutex);
    return copy.length == 4 ? 1 : 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_window(const char* class_name, const char* title, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = class_name;
  RegisterClassA(&wc);
  return CreateWindowExA(0, class_name, title, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

int run_peer() {
  transfer_server_ops checked;
  shared_section plain;
  g_checked = &checked;
  g_plain = &plain;
  if (!checked.open_section(transfer_section_name) ||
      !plain.create(kPlainSection, sizeof(transfer_record))) {
    std::fprintf(stderr, "peer: no sections\n");
    return 1;
  }
  HWND checked_window = make_window(transfer_window_class, transfer_window_title, checked_proc);
  HWND plain_window = make_window(kPlainClass, kPlainClass, plain_proc);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, kReady);
  if (!checked_window || !plain_window || !ready) {
    std::fprintf(stderr, "peer: no windows or no event\n");
    return 1;
  }
  SetEvent(ready);
  CloseHandle(ready);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  DestroyWindow(plain_window);
  plain.close();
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

// The bar's side: its connection, and the plain writer's section.
transfer_connection* g_client = nullptr;
shared_section* g_writer = nullptr;
HWND g_plain_window = nullptr;
double g_best[2] = {0, 0};  // checked, plain: seconds per message
long g_failed = 0;

void send_checked(uint32_t value) {
  if (!g_client->send(kStateMessage, &value, sizeof value, transfer_connection::ui_send_timeout))
    ++g_failed;
}

void send_plain(uint32_t value) {
  transfer_record record{};
  record.length = 4;
  std::memcpy(record.payload, &value, 4);
  WaitForSingleObject(g_writer->mutex, INFINITE);
  std::memcpy(g_writer->view, &record, sizeof record);
  ReleaseMutex(g_writer->mutex);
  if (SendMessageA(g_plain_window, kStateMessage, 0, 0) != 1) ++g_failed;
}

void measure(benchmark::State& state, int side) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSends; ++i) side == 0 ? send_checked(i & 2) : send_plain(i & 2);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  const double per = seconds / kSends;
  if (g_best[side] == 0 || per < g_best[side]) g_best[side] = per;
  state.counters["us_per_message"] = per * 1e6;
  if (g_failed) state.SkipWithError("a message was not taken");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--peer") == 0) {
    trace_log::set_flags(0);
    return run_peer();
  }
  bench_root root;
  if (!root.ok()) return 1;
  trace_log::set_flags(0);
  HKEY software = nullptr;
  const DWORD off = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &software, nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(software, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                   sizeof off);
    RegCloseKey(software);
  }
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReady);
  const pid_t peer = start_peer();
  if (peer < 0 || WaitForSingleObject(ready, 20000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the peer did not start\n");
    return 1;
  }
  transfer_connection client;
  shared_section writer;
  g_client = &client;
  g_writer = &writer;
  g_plain_window = FindWindowA(kPlainClass, kPlainClass);
  if (!client.search() || !writer.open(kPlainSection, sizeof(transfer_record), false) ||
      !g_plain_window) {
    std::fprintf(stderr, "no channel\n");
    return 1;
  }
  for (int round = 0; round < kRounds; ++round) {
    benchmark::RegisterBenchmark("BM_StateMessageChecked",
                                 [](benchmark::State& s) { measure(s, 0); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StateMessagePlain", [](benchmark::State& s) { measure(s, 1); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_best[0] > 0 && g_best[1] > 0)
    std::printf(
        "state message, checked / plain protocol: ratio %.3f (best of %d: %.2f us / %.2f us per "
        "message)\n",
        g_best[0] / g_best[1], kRounds, g_best[0] * 1e6, g_best[1] * 1e6);
  PostMessageA(FindWindowA(transfer_window_class, transfer_window_title), WM_CLOSE, 0, 0);
  int status = 0;
  waitpid(peer, &status, 0);
  writer.close();
  benchmark::Shutdown();
  return 0;
}
