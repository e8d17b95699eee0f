// bench-libs: logdata_internals base
// The log-access channel across processes. This program is the engine and
// its host window (on the main thread, which pumps while it waits); copies
// of itself started with --client or --listener are the log viewers:
//   request round trip: a client sends requests and waits for each reply;
//   records written through the engine with 0, 1 and 5 listening viewers,
//   and with one viewer that registered and then hangs.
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

#include "../logdata/tests/fake_host.h"
#include "bench_root.h"
#include "log_access/channel_section.h"
#include "connection/database.h"
#include "module/engine_testing.h"
#include "interfaces/harbelt_log.h"
#include "log_access/log_access.h"

namespace {

constexpr const char* table_name = "conn";

void put(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
uint32_t get(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// ---- The viewer side, in a second process ----

UINT viewer_last = 0;
LRESULT CALLBACK viewer_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == msg_reply_ready || msg == msg_record_changed) {
    viewer_last = msg;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The reply may come while the request is still being sent: viewer_last is
// cleared before the send, not here.
bool pump_until(UINT message) {
  const DWORD start = GetTickCount();
  while (viewer_last != message) {
    if (GetTickCount() - start >= 20000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  return true;
}

struct viewer {
  HWND self = nullptr;
  HWND host = nullptr;
  int64_t listener = -1, request = -1;
  bool open() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = viewer_proc;
    wc.lpszClassName = "bench_viewer";
    RegisterClassA(&wc);
    self = CreateWindowExA(0, "bench_viewer", "hb_log_data_grid", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    host = FindWindowA(nullptr, "Harbelt Notify Window");
    listener = read_message_number(channel_names::listener_number);
    request = read_message_number(channel_names::request_number);
    return self && host && listener >= 0 && request >= 0;
  }
};

// --listener <event> <hang>: registers for the table's changes, says so,
// then takes them (or never pumps again).
int run_listener(const char* event, bool hang) {
  viewer v;
  if (!v.open()) return 4;
  channel_section registration;
  registration.open(channel_names::registration, registration_layout::size, false);
  registration.lock(100);
  uint8_t* r = registration.data();
  put(r, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.self)));
  put(r + 4, 3);
  r[8] = 1;
  put(r + 9, static_cast<uint32_t>(std::strlen(table_name)));
  std::strcpy(reinterpret_cast<char*>(r + 13), table_name);
  registration.unlock();
  DWORD_PTR result = 0;
  SendMessageTimeoutA(v.host, static_cast<UINT>(v.listener), 0, 0, SMTO_NORMAL, 5000, &result);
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
  viewer v;
  if (!v.open()) return 4;
  channel_section requests, reply;
  requests.open(channel_names::request, request_layout::size, false);
  reply.open(channel_names::reply, reply_layout::size, false);
  const std::string statement = std::string("select * from ") + table_name;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < count; ++n) {
    requests.lock(100);
    uint8_t* q = requests.data();
    std::memset(q, 0, request_layout::size);
    put(q, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.self)));
    put(q + 4, static_cast<uint32_t>(statement.size()));
    std::strcpy(reinterpret_cast<char*>(q + 8), statement.c_str());
    put(q + 520, 4);
    put(q + 524, static_cast<uint32_t>(n));
    requests.unlock();
    DWORD_PTR result = 0;
    viewer_last = 0;
    SendMessageTimeoutA(v.host, static_cast<UINT>(v.request), 0, 0, SMTO_NORMAL, 2000, &result);
    if (!pump_until(msg_reply_ready)) return 6;
    reply.lock(100);
    const bool ours = get(reply.data() + 12) == static_cast<uint32_t>(n);
    reply.unlock();
    if (!ours) return 7;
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
enginetest::fake_host* g_host = nullptr;

LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_host && msg >= 0xC000 && g_host->deliver(msg)) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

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
  HWND window = nullptr;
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
    g_host = &host;
    WNDCLASSA wc{};
    wc.lpfnWndProc = host_proc;
    wc.lpszClassName = "bench_host";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "bench_host", "Harbelt Notify Window", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                             nullptr);
    return window && db->log_access()->start();
  }
  ~engine_host() {
    if (db) db->log_access()->stop();
    if (window) DestroyWindow(window);
    g_host = nullptr;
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

// Records written through a record set with notification on, while
// state.range(0) viewers listen and state.range(1) (0 or 1) hangs.
void BM_RecordsWithListeners(benchmark::State& state) {
  if (!g_engine) return state.SkipWithError("no engine");
  const int listening = static_cast<int>(state.range(0));
  const bool hung = state.range(1) != 0;
  const int records = static_cast<int>(state.range(2));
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
  for (auto _ : state) {
    for (int n = 0; n < records; ++n) {
      q->add_new();
      q->set_field(6, &port, 4);
      q->set_field(11, &time, 8);
      if (q->update(nullptr) != 0) {
        state.SkipWithError("update failed");
        break;
      }
    }
  }
  q->Release();
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(records) * state.iterations(), benchmark::Counter::kIsRate);
  // Listeners go away with their windows; the next case starts afresh.
  viewers.clear();
  pump();
}
BENCHMARK(BM_RecordsWithListeners)
    ->ArgNames({"listeners", "hung", "records"})
    ->Args({0, 0, 2000})
    ->Args({1, 0, 2000})
    ->Args({5, 0, 2000})
    ->Args({0, 1, 20})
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
