// bench-libs: logdata_test_support base
// The log-access channel across processes. This program is the engine and
// its host window (on the main thread, which pumps while it waits); copies
// of itself started with --client or --listener are the log viewers:
//   request round trip: a client sends requests and waits for each reply;
//   listeners: records written through the engine into a table that 1 or 5
//   viewers listen to, in blocks alternating with blocks written into a
//   table nobody listens to and with blocks of a raw AF_UNIX ping-pong of
//   one byte between this process and a plain copy of itself. Each record
//   sends one synchronous notice to each listener, so its least cost is a
//   round trip per listener: "ratio" is the cost per record and listener,
//   (time with n − time with none) / n, over the raw round trip (at most
//   1.5), the best block of each side counting; ratio_to_round_robin is the
//   same cost over round trips taken in turn with n plain peers;
//   a hung viewer: records written while one viewer that registered hangs,
//   against records written with none. A hung viewer rests 5 s after each
//   notice it fails to answer (200 ms), so that side is timed over two
//   whole periods of rest and time-out, between two spans of the other
//   side as long (ratio at least 0.9).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include "bench_blocks.h"
#include "bench_root.h"
#include "connection/database.h"
#include "fake_host.h"
#include "interfaces/harbelt_log.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/window_names.h"
#include "log_access/log_access.h"
#include "log_access_viewer.h"
#include "module/engine_testing.h"

extern char** environ;

namespace {

constexpr const char* table_name = "conn";
constexpr const char* quiet_table = "quiet";  // nobody listens to it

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

using enginetest::pump_until_signalled;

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
    for (const char* name : {table_name, quiet_table}) {
      table_descriptor table{};
      table.name = const_cast<char*>(name);
      table.column_count = 3;
      table.columns = columns;
      if (db->create_table(&table, nullptr) != 0) return false;
    }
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

// ---- Records written with listeners ----

// The raw baseline: a plain copy of this program at the other end of a
// socket pair, echoing each byte.
struct raw_peer {
  int fd = -1;
  pid_t pid = -1;
  bool start() {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 3);
    std::string self = self_path();
    char arg[] = "--raw-peer";
    char* argv[] = {self.data(), arg, nullptr};
    const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(sv[1]);
    fd = sv[0];
    return rc == 0;
  }
  // count round trips of one byte; the seconds they took, or -1.
  double ping_pong(int count) {
    char byte = 1;
    return benchblocks::seconds_of([&] {
      for (int i = 0; i < count; ++i)
        if (::write(fd, &byte, 1) != 1 || ::read(fd, &byte, 1) != 1) return;
    });
  }
  ~raw_peer() {
    if (fd >= 0) ::close(fd);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

int run_raw_peer() {
  char byte;
  while (::read(3, &byte, 1) == 1)
    if (::write(3, &byte, 1) != 1) break;
  return 0;
}

// A record set over a table with change notices on.
struct writer {
  harbelt_log2* q = nullptr;
  uint32_t port = 443;
  double time = 38700.5;
  explicit writer(const char* table) {
    const std::string statement = std::string("select * from ") + table + " where 1 = 0";
    if (g_engine->db->open_query(statement.c_str(), 0, &q) != 0) q = nullptr;
    if (q) q->set_notify(1);
  }
  ~writer() {
    if (q) q->Release();
  }
  // count records; false when one failed.
  bool write(int count) {
    for (int n = 0; n < count; ++n) {
      q->add_new();
      q->set_field(6, &port, 4);
      q->set_field(11, &time, 8);
      if (q->update(nullptr) != 0) return false;
    }
    return true;
  }
  // Records written and time spent, over any number of spans.
  struct tally {
    uint64_t written = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? static_cast<double>(written) / seconds : -1; }
  };
  // Writes for the given time; false when a record failed.
  bool write_for(std::chrono::duration<double> span, tally& into) {
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    while (now - start < span) {
      if (!write(64)) return false;
      into.written += 64;
      now = std::chrono::steady_clock::now();
    }
    into.seconds += std::chrono::duration<double>(now - start).count();
    return true;
  }
};

// Starts viewers listening to the table: listening ones, then hung ones.
bool start_viewers(std::vector<std::unique_ptr<child>>& viewers, int listening, int hung) {
  for (int i = 0; i < listening + hung; ++i) {
    const std::string event = "bench_listener_" + std::to_string(i);
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, event.c_str());
    auto v = std::make_unique<child>();
    if (!v->start("--listener " + event + (i >= listening ? " 1" : " 0"))) return false;
    const bool registered = pump_until_signalled(ready);
    CloseHandle(ready);
    if (!registered) return false;
    viewers.push_back(std::move(v));
  }
  return true;
}

// Listeners go away with their windows; the next case starts afresh, on
// empty tables.
void end_case(std::vector<std::unique_ptr<child>>& viewers) {
  viewers.clear();
  pump();
  g_engine->db->execute_sql("delete from conn");
  g_engine->db->execute_sql("delete from quiet");
}

constexpr int kBlockRecords = 100;
constexpr int kRounds = 40;

void BM_ListenerCost(benchmark::State& state) {
  if (!g_engine) return state.SkipWithError("no engine");
  const int listening = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<child>> viewers;
  raw_peer raw;
  if (!start_viewers(viewers, listening, 0)) return state.SkipWithError("a listener did not register");
  if (!raw.start()) return state.SkipWithError("no raw peer");
  writer heard(table_name), quiet(quiet_table);
  if (!heard.q || !quiet.q) return state.SkipWithError("no record set");
  bool failed = false;
  auto block = [&](writer& w) {
    return benchblocks::seconds_of([&] { failed = !w.write(kBlockRecords) || failed; });
  };
  const int trips = kBlockRecords * listening;
  // Beside it, the same round trips taken in turn with as many plain peers
  // as there are listeners, as the notices go: each peer has slept while
  // the others answered.
  std::vector<std::unique_ptr<raw_peer>> peers;
  for (int i = 0; i < listening; ++i) {
    peers.push_back(std::make_unique<raw_peer>());
    if (!peers.back()->start()) return state.SkipWithError("no raw peer");
  }
  auto round_robin = [&] {
    return benchblocks::seconds_of([&] {
      for (int n = 0; n < kBlockRecords; ++n)
        for (auto& peer : peers) peer->ping_pong(1);
    });
  };
  std::array<double, 4> best{};
  for (auto _ : state) {
    block(heard), block(quiet), raw.ping_pong(trips);  // neither side pays for a cold start
    best = benchblocks::best_of<4>(kRounds, {[&] { return block(heard); }, [&] { return block(quiet); },
                                            [&] { return raw.ping_pong(trips); }, round_robin});
    state.SetIterationTime(best[0]);
  }
  state.counters["ratio_to_round_robin"] = (best[0] - best[1]) / best[3];
  state.counters["round_robin_us"] = best[3] / trips * 1e6;
  if (failed) return state.SkipWithError("a record was not written");
  const double per_listener = (best[0] - best[1]) / trips;
  const double raw_trip = best[2] / trips;
  state.counters["us_per_record_and_listener"] = per_listener * 1e6;
  state.counters["records_per_s"] = kBlockRecords / best[0];
  state.counters["records_per_s_none"] = kBlockRecords / best[1];
  benchblocks::report(state, per_listener / raw_trip, "raw_round_trip_us", raw_trip * 1e6, 1.5);
  end_case(viewers);
}
BENCHMARK(BM_ListenerCost)
    ->ArgName("listeners")
    ->Arg(1)
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HungListener(benchmark::State& state) {
  if (!g_engine) return state.SkipWithError("no engine");
  std::vector<std::unique_ptr<child>> viewers;
  if (!start_viewers(viewers, 0, 1)) return state.SkipWithError("the viewer did not register");
  writer heard(table_name), quiet(quiet_table);
  if (!heard.q || !quiet.q) return state.SkipWithError("no record set");
  // Two whole periods of a 200 ms time-out and 5 s of rest written to the
  // watched table, in short turns with the table nobody watches, so that
  // both rates see the same load of the machine.
  const std::chrono::duration<double> periods(2 * (0.2 + listener_rest_ms / 1000.0));
  const std::chrono::milliseconds turn(50);
  double hung_rate = 0, none_rate = 0;
  for (auto _ : state) {
    writer::tally hung, none;
    while (hung.seconds < periods.count()) {
      if (!heard.write_for(turn, hung) || !quiet.write_for(turn, none)) break;
    }
    hung_rate = hung.rate();
    none_rate = none.rate();
    state.SetIterationTime(hung.seconds + none.seconds);
  }
  if (hung_rate <= 0 || none_rate <= 0) return state.SkipWithError("a record was not written");
  state.counters["records_per_s"] = hung_rate;
  benchblocks::report(state, hung_rate / none_rate, "records_per_s_none", none_rate, 0.9);
  end_case(viewers);
}
BENCHMARK(BM_HungListener)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--raw-peer") == 0) return run_raw_peer();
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
