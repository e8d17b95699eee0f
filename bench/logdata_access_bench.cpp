// bench-libs: logdata_test_support base
// The log-access channel across processes. This program is the engine and
// its host window (on the main thread, which pumps while it waits); copies
// of itself started with --client or --listener are the log viewers:
//   request round trip: a client sends requests and waits for each reply;
//   records written through the engine with 0, 1 and 5 listening viewers,
//   and with one viewer that registered and then hangs, each for the same
//   time; "ratio" is the rate against the rate with no listener of the same
//   run. A hung viewer rests 5 s after each notice it fails to answer, so
//   the time spans two of its time-outs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <windows.h>

#include "bench_root.h"
#include "connection/database.h"
#include "fake_host.h"
#include "interfaces/harbelt_log.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/window_names.h"
#include "log_access/log_access.h"
#include "log_access_viewer.h"
#include "module/engine_testing.h"

namespace {

constexpr const char* table_name = "conn";

// ---- The viewer side, in a second process ----

// --listener <event> <hang>: registers for the table's changes, says so,
// then takes them (or never pumps again).
int run_listener(const char* event, bool hang) {
  enginetest::log_access_viewer viewer;
  if (!viewer.open()) return 4;
  viewer.register_table(table_name, 5000);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, event);
  SetEvent(ready);
  // Killed by the benchmark when it is done.
  for (;;) {
    if (hang) {
      ::pause();  // a viewer stuck in its own work: never pumps again
      continue;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

// --client <count> <results>: sends count requests, each after the reply to
// the one before, and writes the time they took in microseconds.
int run_client(int count, const char* results) {
  enginetest::log_access_viewer viewer;
  if (!viewer.open()) return 4;
  enginetest::viewer_request request;
  request.statement = std::string("select * from ") + table_name;
  request.payload_length = 4;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < count; ++n) {
    const uint32_t token = static_cast<uint32_t>(n);
    request.payload.assign(reinterpret_cast<const char*>(&token), sizeof token);
    viewer.expect();
    viewer.send_request(request, 2000);
    if (!viewer.wait_for(msg_reply_ready)) return 6;
    if (viewer.read_reply().payload != request.payload) return 7;
  }
  const auto spent = std::chrono::steady_clock::now() - start;
  FILE* out = std::fopen(results, "w");
  if (!out) return 3;
  std::fprintf(out, "%lld\n",
               static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count()));
  std::fclose(out);
  return 0;
}

// ---- The engine and its host window, in this process ----

bench_root* g_root = nullptr;

void pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Pumps the host window until handle is signalled; false after 60 s.
bool pump_until_signalled(HANDLE handle) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD rc = MsgWaitForMultipleObjects(1, &handle, FALSE, 1000, QS_ALLINPUT);
    if (rc == WAIT_OBJECT_0) return true;
    pump();
    if (GetTickCount() - start >= 60000) return false;
  }
}

struct engine_host {
  enginetest::fake_host host;
  std::unique_ptr<database> db;
  std::unique_ptr<enginetest::fake_host_window> window;
  std::string folder;

  bool start() {
    folder = g_root->path() + "/engine/";
    std::filesystem::create_directories(folder);
    set_engine_module_folder(folder.c_str());
    db = std::make_unique<database>();
    if (db->open_connection() != 0) return false;
    column_descriptor columns[3];
    const char* captions[] = {"Key", "Time", "Port"};
    const uint32_t ids[] = {1, 11, 6};
    const uint32_t flags[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
      columns[i].caption = const_cast<char*>(captions[i]);
      columns[i].field_id = static_cast<int32_t>(ids[i]);
      columns[i].type_code = ids[i];
      columns[i].flags = flags[i];
    }
    table_descriptor table{};
    table.name = const_cast<char*>(table_name);
    table.column_count = 3;
    table.columns = columns;
    if (db->create_table(&table, nullptr) != 0) return false;
    uint32_t client[6] = {1, 0, 0, 0, 0, 1};
    db->register_client(client);
    db->set_host(&host);
    window = std::make_unique<enginetest::fake_host_window>(host);
    return window->handle() && db->log_access()->start();
  }
  ~engine_host() {
    if (db) db->log_access()->stop();
    window.reset();
  }
};

engine_host* g_engine = nullptr;

std::string self_path() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

struct child {
  PROCESS_INFORMATION pi{};
  bool start(const std::string& args) {
    std::string line = self_path() + " " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  }
  void stop() {
    if (!pi.hProcess) return;
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    pi = {};
  }
  ~child() { stop(); }
};

void BM_RequestRoundTrip(benchmark::State& state) {
  if (!g_engine) return state.SkipWithError("no engine");
  const int count = static_cast<int>(state.range(0));
  const std::string results = g_engine->folder + "round_trip.txt";
  for (auto _ : state) {
    child client;
    if (!client.start("--client " + std::to_string(count) + " " + results))
      return state.SkipWithError("no client");
    if (!pump_until_signalled(client.pi.hProcess)) return state.SkipWithError("client did not finish");
    DWORD code = 99;
    GetExitCodeProcess(client.pi.hProcess, &code);
    if (code != 0) return state.SkipWithError(("client failed " + std::to_string(code)).c_str());
    long long us = 0;
    if (FILE* in = std::fopen(results.c_str(), "r")) {
      if (std::fscanf(in, "%lld", &us) != 1) us = 0;
      std::fclose(in);
    }
    state.SetIterationTime(static_cast<double>(us) / 1e6 / count);
  }
  state.counters["requests"] = count;
}
BENCHMARK(BM_RequestRoundTrip)->Arg(2000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

// How long each case writes, and the rate without listeners it is measured
// against (0 until that case ran).
constexpr auto write_time = std::chrono::seconds(6);
double rate_without_listeners = 0;

// Records written through a record set with notification on for
// write_time, while state.range(0) viewers listen and state.range(1) (0 or
// 1) hangs.
void BM_RecordsWithListeners(benchmark::State& state) {
  if (!g_engine) return state.SkipWithError("no engine");
  const int listening = static_cast<int>(state.range(0));
  const bool hung = state.range(1) != 0;
  std::vector<std::unique_ptr<child>> viewers;
  for (int i = 0; i < listening + (hung ? 1 : 0); ++i) {
    const std::string event = "bench_listener_" + std::to_string(i);
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, event.c_str());
    auto v = std::make_unique<child>();
    const bool this_hangs = hung && i == listening;
    if (!v->start("--listener " + event + (this_hangs ? " 1" : " 0"))) return state.SkipWithError("no listener");
    const bool registered = pump_until_signalled(ready);
    CloseHandle(ready);
    if (!registered) return state.SkipWithError("listener did not register");
    viewers.push_back(std::move(v));
  }
  harbelt_log2* q = nullptr;
  if (g_engine->db->open_query("select * from conn where 1 = 0", 0, &q) != 0 || !q)
    return state.SkipWithError("no record set");
  q->set_notify(1);
  uint32_t port = 443;
  const double time = 38700.5;
  uint64_t written = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    while (now - start < write_time) {
      for (int n = 0; n < 64; ++n) {
        q->add_new();
        q->set_field(6, &port, 4);
        q->set_field(11, &time, 8);
        if (q->update(nullptr) != 0) {
          state.SkipWithError("update failed");
          break;
        }
        ++written;
      }
      now = std::chrono::steady_clock::now();
    }
    seconds += std::chrono::duration<double>(now - start).count();
  }
  q->Release();
  const double rate = seconds > 0 ? static_cast<double>(written) / seconds : 0;
  state.counters["records_per_s"] = rate;
  if (listening == 0 && !hung) rate_without_listeners = rate;
  if (rate_without_listeners > 0) state.counters["ratio"] = rate / rate_without_listeners;
  // Listeners go away with their windows; the next case starts afresh, on
  // an empty table.
  viewers.clear();
  pump();
  g_engine->db->execute_sql("delete from conn");
}
BENCHMARK(BM_RecordsWithListeners)
    ->ArgNames({"listeners", "hung"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({5, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--listener") == 0) return run_listener(argv[2], argv[3][0] == '1');
  if (argc >= 4 && std::strcmp(argv[1], "--client") == 0) return run_client(std::atoi(argv[2]), argv[3]);
  bench_root root;
  g_root = &root;
  auto engine = std::make_unique<engine_host>();
  if (engine->start()) g_engine = engine.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  engine.reset();
  return 0;
}
