// bench-libs: sqlite3
// The layer's paths as a user's processes meet them, each in fresh processes
// of its own (copies of this program) against a plain baseline timed in the
// same run:
// - SendMessageA from one process to a window of another that waits in
//   GetMessageA, against a raw AF_UNIX ping-pong of the same 48-byte frame
//   between two plain processes, the faster of SOCK_STREAM and
//   SOCK_SEQPACKET; blocks of 1,000 alternate, 20 rounds, and each round's
//   send block is set against its faster raw block: "ratio" is the median
//   round's, "worst_ratio" the worst round's (both at most 1.5);
// - LoadLibraryA("hb_data.dll") in a fresh process that already has the
//   platform library (search, map, entry point with its resources and
//   translation), against dlopen of the same file in a fresh process; the
//   two alternate, the median of 15 processes each, in 3 rounds: "ratio" is
//   the worst round's (at most 5);
// - harbelt --count 20000 --rate 100000000 on a fresh installation folder
//   and root, from its "writing" line to its "done after" line, against
//   SQLite's own prepared INSERT of the same rows (read back from the
//   database harbelt wrote: same schema, WAL, synchronous=NORMAL) batched
//   1,000 to a transaction; 5 rounds alternate and the best of each counts
//   (records a second over SQLite's, at least 0.5).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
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
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "bench_blocks.h"
#include "bench_root.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double ns_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::nano>(clock_type::now() - start).count();
}

std::string self_path() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  return self;
}

// The installation folder: HB_OUT_DIR, else "out" beside this program's folder.
fs::path out_dir() {
  if (const char* given = std::getenv("HB_OUT_DIR"); given && *given) return given;
  return fs::path(self_path()).parent_path().parent_path() / "out";
}

// A copy of this program (or another program) with its standard input and
// output on pipes, and a descriptor of ours as its descriptor 3.
struct process {
  pid_t pid = -1;
  FILE* in = nullptr;   // what it prints
  FILE* out = nullptr;  // what it reads
  bool start(const std::string& program, const std::vector<std::string>& args, int keep = -1,
             const char* root = nullptr) {
    int to[2], from[2];
    if (::pipe2(to, O_CLOEXEC) != 0) return false;
    if (::pipe2(from, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, to[0], 0);
    posix_spawn_file_actions_adddup2(&fa, from[1], 1);
    if (keep >= 0) posix_spawn_file_actions_adddup2(&fa, keep, 3);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_texts;
    for (char** e = environ; *e; ++e)
      if (!root || std::strncmp(*e, "HARBELT_ROOT=", 13) != 0) env_texts.push_back(*e);
    if (root) env_texts.push_back(std::string("HARBELT_ROOT=") + root);
    std::vector<char*> env;
    for (auto& e : env_texts) env.push_back(e.data());
    env.push_back(nullptr);
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(to[0]);
    ::close(from[1]);
    in = ::fdopen(from[0], "r");
    out = ::fdopen(to[1], "w");
    return rc == 0;
  }
  // Asks for a block of count and reads the nanoseconds it took; -1 when
  // it failed.
  double block(int count) {
    std::fprintf(out, "%d\n", count);
    std::fflush(out);
    double ns = -1;
    if (std::fscanf(in, "%lf", &ns) != 1) return -1;
    return ns;
  }
  int finish() {
    if (out) std::fclose(out);
    out = nullptr;
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    pid = -1;
    if (in) std::fclose(in);
    in = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void kill() {
    if (pid > 0) ::kill(pid, SIGKILL);
    finish();
  }
  ~process() { kill(); }
};

// ---- The child processes ----

// Serves blocks asked for on standard input with work(count), printing
// the nanoseconds each took, until asked for 0 or the input ends.
template <class Work>
int serve_blocks(Work work) {
  int count = 0;
  while (std::scanf("%d", &count) == 1 && count > 0) {
    const auto start = clock_type::now();
    if (!work(count)) return 1;
    std::printf("%.0f\n", ns_since(start));
    std::fflush(stdout);
  }
  return 0;
}

constexpr size_t kFrameBytes = 48;  // a message frame between processes

LRESULT CALLBACK echo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER) return static_cast<LRESULT>(wparam) + 1;
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

int run_receiver() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = echo_proc;
  wc.lpszClassName = "HbBenchEcho";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "HbBenchEcho", "echo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::printf("%u\n", HbHwndToU32(w));
  std::fflush(stdout);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

int run_sender(unsigned handle) {
  HWND w = HbU32ToHwnd(handle);
  WPARAM n = 0;
  return serve_blocks([&](int count) {
    for (int i = 0; i < count; ++i, ++n)
      if (SendMessageA(w, WM_USER, n, 0) != static_cast<LRESULT>(n + 1)) return false;
    return true;
  });
}

int run_raw_ping() {
  char frame[kFrameBytes] = {};
  return serve_blocks([&](int count) {
    for (int i = 0; i < count; ++i)
      if (::send(3, frame, sizeof frame, 0) != static_cast<ssize_t>(sizeof frame) ||
          ::recv(3, frame, sizeof frame, MSG_WAITALL) != static_cast<ssize_t>(sizeof frame))
        return false;
    return true;
  });
}

int run_raw_pong() {
  char frame[kFrameBytes];
  while (::recv(3, frame, sizeof frame, MSG_WAITALL) == static_cast<ssize_t>(sizeof frame))
    if (::send(3, frame, sizeof frame, 0) != static_cast<ssize_t>(sizeof frame)) break;
  return 0;
}

// Loads the module as asked (LoadLibraryA or dlopen) and prints the
// nanoseconds it took.
int run_load(const char* how, const char* path) {
  const bool platform = std::strcmp(how, "platform") == 0;
  const auto start = clock_type::now();
  const bool loaded = platform ? LoadLibraryA(path) != nullptr : ::dlopen(path, RTLD_NOW | RTLD_LOCAL) != nullptr;
  const double ns = ns_since(start);
  if (!loaded) return 1;
  std::printf("%.0f\n", ns);
  std::fflush(stdout);
  // Nothing of the module's unloading is measured.
  std::_Exit(0);
}

// ---- Cross-process SendMessageA ----

// Two plain processes at the ends of a socket pair of the given type.
struct raw_pair {
  process ping, pong;
  bool start(int type) {
    int sv[2];
    if (::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, sv) != 0) return false;
    const bool ok = pong.start(self_path(), {"--raw-pong"}, sv[1]) && ping.start(self_path(), {"--raw-ping"}, sv[0]);
    ::close(sv[0]);
    ::close(sv[1]);
    return ok;
  }
};

void BM_CrossProcessSend(benchmark::State& state) {
  constexpr int kBlock = 1000, kRounds = 20;  // 20,000 sends in all
  process receiver, sender;
  raw_pair stream, seqpacket;
  unsigned handle = 0;
  if (!receiver.start(self_path(), {"--receiver"}) || std::fscanf(receiver.in, "%u", &handle) != 1 ||
      !sender.start(self_path(), {"--sender", std::to_string(handle)}) || !stream.start(SOCK_STREAM) ||
      !seqpacket.start(SOCK_SEQPACKET))
    return state.SkipWithError("a process did not start");
  std::array<std::vector<double>, 3> blocks;
  for (auto _ : state) {
    blocks = benchblocks::blocks_of<3>(kRounds, {[&] { return sender.block(kBlock); },
                                                [&] { return stream.ping.block(kBlock); },
                                                [&] { return seqpacket.ping.block(kBlock); }});
    state.SetIterationTime(benchblocks::median_of(blocks[0]) / 1e9 / kBlock);
  }
  // Each round's send block against the faster raw block of the same round.
  std::vector<double> ratios, sends, raws;
  for (int round = 0; round < kRounds; ++round) {
    const double send = blocks[0][round], raw = std::min(blocks[1][round], blocks[2][round]);
    if (send < 0 || blocks[1][round] < 0 || blocks[2][round] < 0) return state.SkipWithError("a block failed");
    ratios.push_back(send / raw);
    sends.push_back(send);
    raws.push_back(raw);
  }
  state.counters["send_us"] = benchblocks::median_of(sends) / kBlock / 1e3;
  state.counters["stream_us"] = benchblocks::median_of(blocks[1]) / kBlock / 1e3;
  state.counters["seqpacket_us"] = benchblocks::median_of(blocks[2]) / kBlock / 1e3;
  state.counters["worst_send_us"] = *std::max_element(sends.begin(), sends.end()) / kBlock / 1e3;
  state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
  benchblocks::report(state, benchblocks::median_of(ratios), "raw_us", benchblocks::median_of(raws) / kBlock / 1e3,
                      1.5);
}
BENCHMARK(BM_CrossProcessSend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- Module start-up ----

double one_load(const char* how, const std::string& path) {
  process p;
  if (!p.start(self_path(), {"--load", how, path})) return -1;
  double ns = -1;
  if (std::fscanf(p.in, "%lf", &ns) != 1) ns = -1;
  if (p.finish() != 0) return -1;
  return ns;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void BM_ModuleStartUp(benchmark::State& state) {
  constexpr int kProcesses = 15, kRounds = 3;
  const std::string path = (out_dir() / "hb_data.dll").string();
  if (!fs::exists(path)) return state.SkipWithError("no hb_data.dll in the installation folder");
  double worst = 0, load_ms = 0, dlopen_ms = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      std::vector<double> loads, opens;
      for (int i = 0; i < kProcesses; ++i) {
        loads.push_back(one_load("platform", path));
        opens.push_back(one_load("dlopen", path));
      }
      if (*std::min_element(loads.begin(), loads.end()) < 0 || *std::min_element(opens.begin(), opens.end()) < 0)
        return state.SkipWithError("a load failed");
      const double ratio = median(loads) / median(opens);
      state.counters["ratio_round" + std::to_string(round + 1)] = ratio;
      if (ratio > worst) {
        worst = ratio;
        load_ms = median(loads) / 1e6;
        dlopen_ms = median(opens) / 1e6;
      }
    }
    state.SetIterationTime(load_ms / 1e3);
  }
  state.counters["load_ms"] = load_ms;
  benchblocks::report(state, worst, "dlopen_ms", dlopen_ms, 5);
}
BENCHMARK(BM_ModuleStartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- harbelt's lazy writes ----

constexpr int kRecords = 20000;

// A fresh installation folder (the deliverables without a database) and a
// fresh machine root, removed afterwards.
struct fresh_installation {
  fs::path top;
  fs::path folder() const { return top / "out"; }
  fs::path root() const { return top / "root"; }
  bool make() {
    std::string templ = (fs::temp_directory_path() / "hbuser-XXXXXX").string();
    if (!::mkdtemp(templ.data())) return false;
    top = templ;
    std::error_code ec;
    fs::create_directories(folder(), ec);
    fs::create_directories(root(), ec);
    fs::permissions(root(), fs::perms::owner_all, ec);
    for (const auto& entry : fs::directory_iterator(out_dir())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("hb_data.mdb", 0) == 0 || (name.size() > 4 && name.substr(name.size() - 4) == ".log")) continue;
      fs::copy(entry.path(), folder() / name, fs::copy_options::recursive, ec);
      if (ec) return false;
    }
    return true;
  }
  ~fresh_installation() {
    std::error_code ec;
    if (!top.empty()) fs::remove_all(top, ec);
  }
};

// Seconds from harbelt's "writing" line to its "done after" line; -1 when
// it did not get there.
double harbelt_writes(const fresh_installation& at) {
  process harbelt;
  const std::string root = at.root().string();
  if (!harbelt.start((at.folder() / "harbelt").string(),
                     {"--count", std::to_string(kRecords), "--rate", "100000000"}, -1, root.c_str()))
    return -1;
  char line[1024];
  clock_type::time_point writing{};
  double seconds = -1;
  while (std::fgets(line, sizeof line, harbelt.in)) {
    if (std::strstr(line, "] writing ")) writing = clock_type::now();
    if (std::strstr(line, "] done after ") && writing != clock_type::time_point{}) {
      seconds = ns_since(writing) / 1e9;
      if (!std::strstr(line, std::to_string(kRecords).c_str())) seconds = -1;
    }
  }
  return harbelt.finish() == 0 ? seconds : -1;
}

// The rows harbelt wrote, and its table's schema.
struct written_rows {
  std::vector<std::string> schema;  // the table's and its indexes' statements
  std::string insert;
  std::vector<std::vector<sqlite3_value*>> rows;
  ~written_rows() {
    for (auto& r : rows)
      for (sqlite3_value* v : r) sqlite3_value_free(v);
  }
  bool read(const fs::path& file, const char* table) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* st = nullptr;
    const std::string find = std::string("select sql from sqlite_master where tbl_name = '") + table +
                             "' and sql is not null order by type = 'index'";
    sqlite3_prepare_v2(db, find.c_str(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
      schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    const std::string all = std::string("select * from ") + table;
    sqlite3_prepare_v2(db, all.c_str(), -1, &st, nullptr);
    const int columns = st ? sqlite3_column_count(st) : 0;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      rows.emplace_back();
      for (int c = 0; c < columns; ++c) rows.back().push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    insert = std::string("insert into ") + table + " values (";
    for (int c = 0; c < columns; ++c) insert += c ? ",?" : "?";
    insert += ")";
    return !schema.empty() && columns > 0;
  }
};

// Seconds for SQLite to insert the rows into a fresh database of the same
// schema; -1 when it failed.
double sqlite_inserts(const written_rows& data, const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return -1;
  bool ok = sqlite3_exec(db, "pragma journal_mode=wal; pragma synchronous=normal", nullptr, nullptr, nullptr) ==
            SQLITE_OK;
  for (const std::string& s : data.schema) ok = ok && sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, data.insert.c_str(), -1, &st, nullptr) == SQLITE_OK;
  const double seconds = benchblocks::seconds_of([&] {
    for (size_t i = 0; ok && i < data.rows.size(); ++i) {
      if (i % 1000 == 0) ok = sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
      for (size_t c = 0; c < data.rows[i].size(); ++c) sqlite3_bind_value(st, static_cast<int>(c + 1), data.rows[i][c]);
      ok = ok && sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
      if (i % 1000 == 999 || i + 1 == data.rows.size())
        ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
  });
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok ? seconds : -1;
}

void BM_HarbeltLazyWrites(benchmark::State& state) {
  constexpr int kRounds = 5;
  double best_harbelt = 1e9, best_sqlite = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      fresh_installation at;
      if (!at.make()) return state.SkipWithError("no fresh installation folder");
      const double h = harbelt_writes(at);
      if (h < 0) return state.SkipWithError("harbelt did not write its records");
      written_rows data;
      if (!data.read(at.folder() / "hb_data.mdb", "hb_connections") || data.rows.size() != kRecords)
        return state.SkipWithError("the records were not read back");
      const double s = sqlite_inserts(data, at.top / "baseline.db");
      if (s < 0) return state.SkipWithError("SQLite's inserts failed");
      best_harbelt = std::min(best_harbelt, h);
      best_sqlite = std::min(best_sqlite, s);
    }
    state.SetIterationTime(best_harbelt);
  }
  state.counters["records_per_s"] = kRecords / best_harbelt;
  benchblocks::report(state, best_sqlite / best_harbelt, "sqlite_records_per_s", kRecords / best_sqlite, 0.5);
}
BENCHMARK(BM_HarbeltLazyWrites)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--receiver") == 0) return run_receiver();
  if (argc == 3 && std::strcmp(argv[1], "--sender") == 0) return run_sender(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
  if (argc == 2 && std::strcmp(argv[1], "--raw-ping") == 0) return run_raw_ping();
  if (argc == 2 && std::strcmp(argv[1], "--raw-pong") == 0) return run_raw_pong();
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0) return run_load(argv[2], argv[3]);
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
