// bench-libs: logdata_internals base
// The logging engine over the real driver manager and driver: opening the
// connection (with the table cache fill), schema changes, one-value
// statements and the statement parser of the cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "connection/database.h"
#include "connection/odbc_text.h"
#include "module/engine_testing.h"

namespace {

// Times four separate costs of the engine: opening a connection, creating and dropping a table,
// counting records and finding the table a statement names. main stores the root folder in g_root
// before it runs the benchmarks, because the three that need a database build their folder paths
// from it. database_with_tables prepares those databases outside the timed loops. g_count_db
// outlives a single benchmark call, so main has to release it.
std::string g_root;
std::unique_ptr<database> g_count_db;

// A database object over a fresh folder holding tables of ten columns.
std::unique_ptr<database> database_with_tables(const std::string& folder, int tables) {
  std::filesystem::create_directories(folder);
  // The folder has to be set before open_connection, so that this database opens in its own folder
  // and not in the one a previous benchmark set.
  set_engine_module_folder(folder.c_str());
  auto db = std::make_unique<database>();
  if (db->open_connection() != 0) return nullptr;
  for (int t = 0; t < tables; ++t) {
    std::string sql = "create table log" + std::to_string(t) + "( fld_1_1 autoincrement not null";
    // Columns 2 to 10 join fld_1_1 to make ten, named fld_2_6 to fld_10_6.
    for (int c = 2; c <= 10; ++c) sql += ",fld_" + std::to_string(c) + "_6 integer";
    sql += " )";
    db->execute_sql(sql.c_str());
  }
  return db;
}

void BM_OpenConnection(benchmark::State& state) {
  const int tables = static_cast<int>(state.range(0));
  auto db = database_with_tables(g_root + "/open" + std::to_string(tables), tables);
  if (!db) return state.SkipWithError("open failed");
  // The helper leaves the connection open. Closing it here makes the first timed pass start from a
  // closed database, like the later ones.
  db->close_connection();
  for (auto _ : state) {
    if (db->open_connection() != 0) return state.SkipWithError("open failed");
    benchmark::DoNotOptimize(db->tables().count);
    db->close_connection();
  }
}
BENCHMARK(BM_OpenConnection)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CreateAndDropTable(benchmark::State& state) {
  auto db = database_with_tables(g_root + "/schema", 0);
  if (!db) return state.SkipWithError("open failed");
  std::vector<std::string> captions(20, "Caption");
  std::vector<column_descriptor> columns(20);
  for (int i = 0; i < 20; ++i) {
    // The descriptors only point into captions and name, so those strings must stay alive and
    // unmoved until the loop ends.
    columns[i].caption = captions[i].data();
    columns[i].field_id = i + 1;
    columns[i].type_code = i == 0 ? 1 : 6;
    columns[i].flags = i < 3 ? 2 : 0;
  }
  std::string name = "bench_table";
  table_descriptor d;
  d.name = name.data();
  d.columns = columns.data();
  d.column_count = 20;
  for (auto _ : state) {
    table_node* node = nullptr;
    // The drop runs only when the create succeeded, and it uses the node that create_table handed
    // back. It also frees the name for the next pass.
    if (db->create_table(&d, &node) != 0 || db->drop_table(node) != 0)
      return state.SkipWithError("schema change failed");
  }
}
BENCHMARK(BM_CreateAndDropTable)->Unit(benchmark::kMillisecond);

void BM_CountRecords(benchmark::State& state) {
  // Made once: the function runs again for each measured batch.
  if (!g_count_db) {
    auto made = database_with_tables(g_root + "/count", 1);
    if (!made) return state.SkipWithError("open failed");
    made->execute_sql("insert into log0 (fld_2_6) values (1)");
    // Each statement copies the whole table into itself, so 16 of them turn one row into 65,536.
    for (int i = 0; i < 16; ++i) made->execute_sql("insert into log0 (fld_2_6) select fld_2_6 from log0");
    // Handed over only once filled, so after a failed opening the pointer stays null and the next
    // call tries again.
    g_count_db = std::move(made);
  }
  database* db = g_count_db.get();
  if (!db) return state.SkipWithError("open failed");
  for (auto _ : state) benchmark::DoNotOptimize(count_records(db->connection(), "log0"));
  state.counters["rows"] = count_records(db->connection(), "log0");
}
BENCHMARK(BM_CountRecords)->Unit(benchmark::kMicrosecond);

void BM_TableOfStatement(benchmark::State& state) {
  const char* sql =
      "/* grid */ select fld_1_1, fld_2_6, fld_3_9 from  traffic_log where fld_2_6 > 10 order by fld_1_1";
  for (auto _ : state) benchmark::DoNotOptimize(table_of_statement(sql));
}
BENCHMARK(BM_TableOfStatement);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_root = root.path();
  HbRootPath();
  // No trace output: the figures are the engine's own work.
  trace_log::set_flags(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // As a global it would otherwise be destroyed after main's root, whose folder holds its files.
  g_count_db.reset();
  return 0;
}
