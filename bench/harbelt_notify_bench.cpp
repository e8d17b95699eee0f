// bench-libs: logdata_internals base
// The host's log writer's cost of the notify flag: connection records
// written through the engine's record set with the flag on and no viewer
// registered, beside the same records with the flag off, in rounds that
// take turns so that a busy machine weighs on both alike. The last line
// gives the ratio of the writer's best processor times (on / off): what
// the flag costs the writing thread, which should be nothing until a viewer
// registers; the times on the clock, which the disk and other programs
// sway, are shown beside it.
#include <benchmark/benchmark.h>
#include <hb_testing.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/trace_log.h"
#include "bench_root.h"
#include "connection/database.h"
#include "interfaces/harbelt_log.h"
#include "module/engine_testing.h"

namespace {

constexpr int kRecords = 50000;
constexpr int kRounds = 5;

bench_root* g_root = nullptr;
std::unique_ptr<database> g_db;
double g_seconds[2] = {0, 0};  // the best processor time of off and of on
double g_clock[2] = {0, 0};    // the best time on the clock

// The host's connection table, keyed as viewers watch it.
const char* kCreate =
    "create table %s( fld_1901_1 autoincrement not null,fld_1902_11 timestamp,fld_1903_9 "
    "memo,fld_1904_8 integer,"
    "fld_1905_8 integer,fld_1906_6 integer,fld_1907_6 integer,fld_1908_2 byte,fld_1909_2 "
    "byte,fld_1910_6 integer,"
    "fld_1911_12 guid,fld_1912_6 integer,fld_0_13 integer , primary key (fld_1901_1 ) )";

void write_records(benchmark::State& state, int notify) {
  static int table_number = 0;
  const std::string table = "conn" + std::to_string(++table_number);
  char create[600];
  std::snprintf(create, sizeof create, kCreate, table.c_str());
  if (g_db->execute_sql(create) != 0) return state.SkipWithError("no table");
  g_db->create_list_table_cache();
  harbelt_log2* records = nullptr;
  const std::string select = "select * from " + table + " where 1 = 0";
  if (g_db->open_query(select.c_str(), 0, &records) != 0 || !records)
    return state.SkipWithError("no record set");
  records->set_notify(notify);
  const double when = 46000.5;
  const char path[] = "C:\\Program Files\\Browser\\browser.exe";
  const unsigned char process[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const uint32_t address = 0x0101A8C0, remote = 0x01D8B85D, local_port = 50000, remote_port = 443,
                 bytes = 1200, reason = 1;
  const uint8_t protocol = 6, direction = 2;
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) {
      records->add_new();
      records->set_field(1902, &when, sizeof when);
      records->set_field(1903, path, sizeof path);
      records->set_field(1904, &address, 4);
      records->set_field(1905, &remote, 4);
      records->set_field(1906, &local_port, 4);
      records->set_field(1907, &remote_port, 4);
      records->set_field(1908, &protocol, 1);
      records->set_field(1909, &direction, 1);
      records->set_field(1910, &bytes, 4);
      records->set_field(1911, process, 16);
      records->set_field(1912, &reason, 4);
      if (records->update(nullptr) != 0) return state.SkipWithError("update failed");
    }
  }
  records->Release();
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Keeps each side's best time for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      const double cpu = run.GetAdjustedCPUTime() / unit, clock = run.GetAdjustedRealTime() / unit;
      const int side = run.benchmark_name().rfind("BM_NotifyOnNoViewer", 0) == 0 ? 1 : 0;
      if (g_seconds[side] == 0 || cpu < g_seconds[side]) g_seconds[side] = cpu;
      if (g_clock[side] == 0 || clock < g_clock[side]) g_clock[side] = clock;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  g_root = &root;
  HbRootPath();
  trace_log::set_flags(0);  // the figures are the engine's own work
  const std::string folder = root.path() + "/engine";
  std::filesystem::create_directories(folder);
  set_engine_module_folder(folder.c_str());
  g_db = std::make_unique<database>();
  if (g_db->open_connection() != 0) {
    std::fprintf(stderr, "no database\n");
    return 1;
  }
  for (int round = 0; round < kRounds; ++round) {
    benchmark::RegisterBenchmark("BM_NotifyOff",
                                 [](benchmark::State& state) { write_records(state, 0); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_NotifyOnNoViewer",
                                 [](benchmark::State& state) { write_records(state, 1); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_seconds[0] > 0 && g_seconds[1] > 0)
    std::printf(
        "records with the notify flag on and no viewer / off: %.3f (best of %d, processor %.3f s / "
        "%.3f s, "
        "clock %.3f s / %.3f s for %d records)\n",
        g_seconds[1] / g_seconds[0], kRounds, g_seconds[1], g_seconds[0], g_clock[1], g_clock[0],
        kRecords);
  g_db.reset();
  benchmark::Shutdown();
  return 0;
}
