// bench-libs: logdata_internals base
// The cleaner over the real driver manager and driver: one information pass
// (count, oldest record, summed record sizes) over a table of N records,
// and a run that purges half of them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "cleaner/db_cleaner.h"
#include "connection/database.h"
#include "connection/odbc_text.h"
#include "interfaces/harbelt_log.h"
#include "module/engine_testing.h"

namespace {

bench_root* g_root = nullptr;

// A database whose table "conn" holds at least records rows (doubled from one).
std::unique_ptr<database> database_with_records(const std::string& folder, int64_t records) {
  std::filesystem::create_directories(folder);
  set_engine_module_folder(folder.c_str());
  auto db = std::make_unique<database>();
  if (db->open_connection() != 0) return nullptr;
  db->execute_sql("create table conn ( fld_1_1 autoincrement not null, fld_2_11 datetime, fld_0_13 integer )");
  db->execute_sql("insert into conn (fld_2_11, fld_0_13) values (38700.5, 120)");
  for (int64_t n = 1; n < records; n *= 2)
    db->execute_sql("insert into conn (fld_2_11, fld_0_13) select fld_2_11, fld_0_13 from conn");
  db->create_list_table_cache();
  return db;
}

cleaner_info conn_info() {
  cleaner_info info;
  info.table = "conn";
  info.key_column = "fld_1_1";
  info.time_column = "fld_2_11";
  info.usable = true;
  return info;
}

void BM_CleanerInformationPass(benchmark::State& state) {
  auto db = database_with_records(std::string(g_root->path()) + "/info", state.range(0));
  if (!db) return state.SkipWithError("no database");
  for (auto _ : state) {
    benchmark::DoNotOptimize(count_records(db->connection(), "conn"));
    benchmark::DoNotOptimize(select_double(db->connection(), "conn", "min(fld_2_11)"));
    benchmark::DoNotOptimize(sum_record_sizes(db->connection(), "conn"));
  }
  state.counters["records"] = static_cast<double>(count_records(db->connection(), "conn"));
}
BENCHMARK(BM_CleanerInformationPass)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The statement the record rule builds for a limit of records: keeps half.
void BM_PurgeHalf(benchmark::State& state) {
  const int64_t records = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto db = database_with_records(std::string(g_root->path()) + "/purge", records);
    if (!db) return state.SkipWithError("no database");
    const uint32_t present = count_records(db->connection(), "conn");
    std::vector<std::string> statements;
    cleaner_info info = conn_info();
    info.record_count = present;
    info.data_bytes = present * 120;
    table_rule_input in;
    in.max_records = static_cast<int32_t>(present);  // keep half of them
    in.force = true;
    add_table_statements(info, in, statements);
    state.ResumeTiming();
    for (const std::string& sql : statements) db->execute_sql(sql.c_str());
    state.PauseTiming();
    state.counters["left"] = count_records(db->connection(), "conn");
    db.reset();
    std::filesystem::remove_all(std::string(g_root->path()) + "/purge");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PurgeHalf)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Records written through a record set, as the host logs connections.
void BM_WriteRecord(benchmark::State& state) {
  auto db = database_with_records(std::string(g_root->path()) + "/write", 1);
  if (!db) return state.SkipWithError("no database");
  harbelt_log2* records = nullptr;
  if (db->open_query("select * from conn where 1 = 0", 0, &records) != 0) return state.SkipWithError("no record set");
  const double time = 38700.5;
  for (auto _ : state) {
    records->add_new();
    records->set_field(2, &time, sizeof time);
    records->update(nullptr);
  }
  records->Release();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  g_root = &root;
  HbRootPath();
  trace_log::set_flags(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
