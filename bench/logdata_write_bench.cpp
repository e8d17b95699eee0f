// bench-libs: logdata_internals base sqlite3
// Log records written through the engine's record set (add_new, set_field,
// update) over the driver manager and the Access driver, with the data source
// as the engine adds it (SafeTransactions=0: grouped commits), side by side
// with the same rows through SQLite's own prepared insert in batches of 1000
// per transaction. The last line gives the engine's rate over SQLite's.
#include <hb_testing.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/trace_log.h"
#include "bench_root.h"
#include "connection/database.h"
#include "module/engine_testing.h"
#include "interfaces/harbelt_log.h"

namespace {

// Writes the same 200,000 rows per iteration through the engine's record set and through a
// prepared SQLite insert, and compares the two speeds. Each benchmark creates its own database
// under the folder of g_root, which main sets before the run. RateReporter picks the rates out of
// the finished runs and leaves them in g_engine_rate and g_sqlite_rate, from which main prints the
// ratio at the end.
constexpr int kRecords = 200000;
// With 200,000 records this makes 200 transactions per iteration.
constexpr int kBatch = 1000;

bench_root* g_root = nullptr;
double g_engine_rate = 0;
double g_sqlite_rate = 0;

// The first number in a column's name is the id that set_field takes: fld_4_6 is field 4. The
// benchmark sets fields 2 to 10 and leaves fld_1_1 and fld_0_13 alone.
const char* kCreate =
    "create table conn( fld_1_1 autoincrement not null,fld_2_2 byte,fld_3_4 smallint,fld_4_6 integer,"
    "fld_5_8 integer,fld_6_6 integer,fld_7_11 timestamp,fld_8_12 guid,fld_9_9 memo,fld_10_10 longbinary,"
    "fld_0_13 integer , primary key (fld_1_1 ) )";

// One connection record's values, as the host hands them to the engine.
struct Record {
  uint8_t protocol = 6;
  int16_t port = 443;
  // The one value that changes from row to row.
  int32_t sequence = 0;
  uint32_t address = 0x0A000001;
  int32_t bytes = 1200;
  double when = 46000.5;
  unsigned char guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // 28 characters and the terminating zero make the 29 bytes that both benchmarks pass. A
  // different text needs both lengths changed, and the record size bound for SQLite too.
  char path[30] = "C:\\Program Files\\App\\app.exe";
  unsigned char blob[24] = {0};
};

void BM_EngineRecordSet(benchmark::State& state) {
  const std::string folder = g_root->path() + "/engine";
  std::filesystem::create_directories(folder);
  set_engine_module_folder(folder.c_str());
  auto db = std::make_unique<database>();
  if (db->open_connection() != 0 || db->execute_sql(kCreate) != 0) return state.SkipWithError("no database");
  // The table was made by plain SQL after the connection was opened, so the table list is built
  // again before the query uses it.
  db->create_list_table_cache();
  harbelt_log2* records = nullptr;
  // The condition is false for every row, so the set starts empty and serves only for adding
  // records.
  if (db->open_query("select * from conn where 1 = 0", 0, &records) != 0 || !records)
    return state.SkipWithError("no record set");
  Record r;
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) {
      r.sequence = i;
      records->add_new();
      records->set_field(2, &r.protocol, 1);
      records->set_field(3, &r.port, 2);
      records->set_field(4, &r.sequence, 4);
      records->set_field(5, &r.address, 4);
      records->set_field(6, &r.bytes, 4);
      records->set_field(7, &r.when, 8);
      records->set_field(8, r.guid, 16);
      records->set_field(9, r.path, 29);
      records->set_field(10, r.blob, 24);
      if (records->update(nullptr) != 0) return state.SkipWithError("update failed");
    }
  }
  // The record set came from this database, so it is released before the database is destroyed.
  records->Release();
  db.reset();
  state.SetItemsProcessed(state.iterations() * kRecords);
  // kIsRate divides the total by the elapsed time: 3 iterations are 600,000 records, and over 2
  // seconds they give 300,000 per second.
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

void BM_SqliteBatchedInserts(benchmark::State& state) {
  const std::string file = g_root->path() + "/plain.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The driver's own settings for the engine's data source.
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-1024;"
               "CREATE TABLE conn (fld_1_1 INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, fld_2_2 TINYINT, "
               "fld_3_4 SMALLINT, fld_4_6 INTEGER, fld_5_8 INTEGER, fld_6_6 INTEGER, fld_7_11 DATETIME, "
               "fld_8_12 GUID, fld_9_9 TEXT, fld_10_10 BLOB, fld_0_13 INTEGER)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO conn (fld_2_2, fld_3_4, fld_4_6, fld_5_8, fld_6_6, fld_7_11, fld_8_12, "
                     "fld_9_9, fld_10_10, fld_0_13) VALUES (?,?,?,?,?,?,?,?,?,?)",
                     -1, &st, nullptr);
  Record r;
  // The text form of Record::guid. The first three groups are little-endian numbers, so bytes 1,
  // 2, 3, 4 read 04030201, while the last eight bytes keep their order.
  const char* guid = "{04030201-0605-0807-090A-0B0C0D0E0F10}";
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) {
      if (i % kBatch == 0) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_bind_int(st, 1, r.protocol);
      sqlite3_bind_int(st, 2, r.port);
      sqlite3_bind_int(st, 3, i);
      sqlite3_bind_int(st, 4, 0x0100000A);  // the engine stores addresses reversed
      sqlite3_bind_int(st, 5, r.bytes);
      sqlite3_bind_double(st, 6, r.when);
      // SQLITE_STATIC makes SQLite use the caller's memory without copying it. guid and r qualify
      // because they outlive the statement.
      sqlite3_bind_text(st, 7, guid, -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 8, r.path, 29, SQLITE_STATIC);
      sqlite3_bind_blob(st, 9, r.blob, 24, SQLITE_STATIC);
      // Comes to 125: 4 for the id, then the bound fields in order, with the 29 bytes of the path
      // counted twice.
      sqlite3_bind_int(st, 10, 4 + 1 + 2 + 4 + 4 + 4 + 8 + 16 + 58 + 24);  // the engine's record size
      if (sqlite3_step(st) != SQLITE_DONE) return state.SkipWithError("insert failed");
      sqlite3_reset(st);
      // Row 999 closes the batch that row 0 opened. The second test commits a shorter last batch
      // if kRecords is ever not a multiple of kBatch.
      if (i % kBatch == kBatch - 1 || i == kRecords - 1) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
  }
  // sqlite3_close refuses to close a connection that still has unfinalized statements, so this
  // comes first.
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

// Keeps each benchmark's rate for the closing ratio.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  // The time is per iteration in the benchmark's own unit, and the multiplier turns it into a rate
  // per second: 500 ms gives 200,000 / 500 * 1000 = 400,000 records per second.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Real time per iteration, in the run's unit.
      const double rate = kRecords / run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(run.time_unit);
      // Compares only the start of the name, because the library appends settings such as the
      // iteration count to it.
      if (run.benchmark_name().rfind("BM_EngineRecordSet", 0) == 0) g_engine_rate = rate;
      if (run.benchmark_name().rfind("BM_SqliteBatchedInserts", 0) == 0) g_sqlite_rate = rate;
    }
    // The base class prints the usual table, which would be missing without this call.
    ConsoleReporter::ReportRuns(runs);
  }
};

// Real time includes waiting for the disk during commits, which CPU time would leave out.
BENCHMARK(BM_SqliteBatchedInserts)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRecordSet)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  g_root = &root;
  HbRootPath();
  trace_log::set_flags(0);  // the figures are the engine's own work
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark left out by a filter keeps its rate at 0, and then no ratio is printed.
  if (g_engine_rate > 0 && g_sqlite_rate > 0)
    std::printf("engine record set / SQLite batched inserts: %.2f (%.0f / %.0f records per second)\n",
                g_engine_rate / g_sqlite_rate, g_engine_rate, g_sqlite_rate);
  benchmark::Shutdown();
  return 0;
}
