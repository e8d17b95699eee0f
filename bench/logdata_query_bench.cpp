// bench-libs: logdata_internals base sqlite3
// The engine's record sets over the real driver manager and driver, side by
// side with SQLite's own prepared statements on the same rows and settings:
// writing ten-field log records, opening a query over the whole table and
// moving to its last record, and reading the ten fields of a record.
// HB_BENCH_RECORDS sets the number of records (default 1,000,000).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <hb_testing.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "connection/database.h"
#include "interfaces/harbelt_log.h"
#include "module/engine_testing.h"

namespace {

// Writes the same generated records into an engine table and a plain SQLite table, then times
// reaching the last record and reading ten fields on each side. set_up creates both tables and
// leaves the open handles in g_db and g_sqlite, which the benchmarks share. The write benchmarks
// run exactly g_records times and must come first, since the read benchmarks work on the rows they
// leave behind.
std::string g_root;
int64_t g_records = 1000000;
std::unique_ptr<database> g_db;
sqlite3* g_sqlite = nullptr;

// Ten fields: field ids 2 to 11 with these type codes.
constexpr uint32_t field_types[10] = {6, 6, 6, 6, 7, 8, 4, 2, 11, 9};
// fld_1_1 is an INTEGER PRIMARY KEY and therefore an alias of the rowid, which lets the read
// benchmark fetch a record by number.
constexpr const char* sqlite_schema =
    "CREATE TABLE logs (fld_1_1 INTEGER PRIMARY KEY AUTOINCREMENT, fld_0_13 INTEGER, fld_2_6 INTEGER, "
    "fld_3_6 INTEGER, fld_4_6 INTEGER, fld_5_6 INTEGER, fld_6_7 INTEGER, fld_7_8 INTEGER, fld_8_4 SMALLINT, "
    "fld_9_2 TINYINT, fld_10_11 DATETIME, fld_11_9 TEXT)";
constexpr const char text_value[] = "svchost.exe";

// values_of fills this by position, so the order of the members must match its braces.
struct record_values {
  uint32_t d[4];
  int32_t l;
  uint32_t ip;
  uint16_t w;
  uint8_t b;
  double when;
};

// Both writers call this with the same index and so store equal rows. For i = 300 it gives d =
// {300, 900, 80, 443}, l = -300, ip = 0x0A00012D, w = 300, b = 44 (300 modulo 256) and a time
// 300/86400 after 46000.5.
record_values values_of(int64_t i) {
  return {{uint32_t(i), uint32_t(i * 3), 80, 443}, int32_t(-i), 0x0A000001u + uint32_t(i), uint16_t(i), uint8_t(i), 46000.5 + double(i) / 86400};
}

// Returns null when the query fails. Otherwise the caller owns the record set and must call
// Release on it.
harbelt_log2* open_logs(uint32_t flags = 0) {
  harbelt_log2* q = nullptr;
  return g_db->open_query("select * from logs", flags, &q) == 0 ? q : nullptr;
}

bool write_engine_record(harbelt_log2* q, int64_t i) {
  record_values v = values_of(i);
  q->add_new();
  const void* data[10] = {&v.d[0], &v.d[1], &v.d[2], &v.d[3], &v.l, &v.ip, &v.w, &v.b, &v.when, text_value};
  // Byte counts in the same order as data. The text counts 11, without its terminating zero.
  const uint32_t sizes[10] = {4, 4, 4, 4, 4, 4, 2, 1, 8, sizeof text_value - 1};
  // Field 1 is the record's id and is not set here, so entry f goes to field f + 2.
  for (uint32_t f = 0; f < 10; ++f) q->set_field(f + 2, data[f], sizes[f]);
  return q->update(nullptr) == 0;
}

void BM_EngineWrite(benchmark::State& state) {
  harbelt_log2* q = open_logs();
  if (!q) return state.SkipWithError("open failed");
  int64_t i = 0;
  for (auto _ : state)
    if (!write_engine_record(q, i++)) return state.SkipWithError("update failed");
  q->Release();
  state.SetItemsProcessed(state.iterations());
}

void BM_SqliteWrite(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  // No BEGIN is issued, so SQLite commits each insert as a transaction of its own.
  sqlite3_prepare_v2(g_sqlite,
                     "INSERT INTO logs (fld_0_13, fld_2_6, fld_3_6, fld_4_6, fld_5_6, fld_6_7, fld_7_8, fld_8_4, "
                     "fld_9_2, fld_10_11, fld_11_9) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                     -1, &st, nullptr);
  int64_t i = 0;
  for (auto _ : state) {
    record_values v = values_of(i++);
    sqlite3_bind_int(st, 1, 73);
    // These values are unsigned. A 64-bit bind keeps those above 2,147,483,647 positive.
    for (int k = 0; k < 4; ++k) sqlite3_bind_int64(st, 2 + k, v.d[k]);
    sqlite3_bind_int(st, 6, v.l);
    // Stored with the bytes reversed: 0x0A000001 becomes 0x0100000A.
    sqlite3_bind_int(st, 7, int32_t(__builtin_bswap32(v.ip)));
    // Stored as a signed 16-bit value, so 40000 goes in as -25536.
    sqlite3_bind_int(st, 8, int16_t(v.w));
    sqlite3_bind_int(st, 9, v.b);
    sqlite3_bind_double(st, 10, v.when);
    sqlite3_bind_text(st, 11, text_value, sizeof text_value - 1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) return state.SkipWithError("insert failed");
    // A statement has to be reset before new values can be bound to it.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations());
}

void BM_EngineOpenAndMoveLast(benchmark::State& state) {
  for (auto _ : state) {
    harbelt_log2* q = open_logs(query_flag::read_only);
    if (!q || q->move_last() != 0) return state.SkipWithError("open failed");
    q->Release();
  }
}

void BM_SqliteScanToLast(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(g_sqlite, "SELECT * FROM logs", -1, &st, nullptr);
    // Counting the rows shows whether the scan met any. An empty table is reported as an error
    // instead of as a very fast scan.
    int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++rows;
    benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    if (rows == 0) return state.SkipWithError("no rows");
  }
}

// A move to the next record and its ten fields read as raw bytes.
void BM_EngineReadTenFields(benchmark::State& state) {
  harbelt_log2* q = open_logs(query_flag::read_only);
  if (!q) return state.SkipWithError("open failed");
  uint8_t buffer[64];
  for (auto _ : state) {
    // A failing move_next is taken as the end of the table, and reading starts over at the first
    // record.
    if (q->move_next() != 0) q->move_first();
    for (uint32_t f = 2; f <= 11; ++f) {
      // Passed by address, so it is set again for each field to offer the full 64 bytes whatever
      // the last call left in it.
      uint32_t size = sizeof buffer;
      q->get_field(f, buffer, &size);
    }
    benchmark::DoNotOptimize(buffer);
  }
  q->Release();
}

void BM_SqliteReadTenFields(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g_sqlite,
                     "SELECT fld_2_6, fld_3_6, fld_4_6, fld_5_6, fld_6_7, fld_7_8, fld_8_4, fld_9_2, fld_10_11, "
                     "fld_11_9 FROM logs WHERE rowid=?",
                     -1, &st, nullptr);
  int64_t row = 1;
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, row);
    // Steps through rows 1 to g_records and wraps: with 1,000,000 records, row 999,999 leads to
    // 1,000,000 and that one back to 1. This needs the rowids to run without gaps, as the inserts
    // into the new table produce them.
    row = row % g_records + 1;
    if (sqlite3_step(st) != SQLITE_ROW) return state.SkipWithError("no row");
    for (int c = 0; c < 10; ++c) benchmark::DoNotOptimize(sqlite3_column_value(st, c));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

bool set_up() {
  std::string folder = g_root + "/engine/";
  std::filesystem::create_directories(folder);
  set_engine_module_folder(folder.c_str());
  g_db = std::make_unique<database>();
  if (g_db->open_connection() != 0) return false;
  table_descriptor d;
  // The descriptors hold pointers to this array and to captions, so both must live until
  // create_table returns.
  char name[] = "logs";
  d.name = name;
  column_descriptor columns[11];
  char captions[11][8];
  columns[0].caption = captions[0];
  std::strcpy(captions[0], "Id");
  columns[0].field_id = 1;
  columns[0].type_code = 1;
  // Entry f describes field f + 2 and sits at columns[f + 1]. For f = 4 that is field 6 with type
  // code 7, the counterpart of fld_6_7 in the SQLite table.
  for (int f = 0; f < 10; ++f) {
    std::strcpy(captions[f + 1], "Field");
    columns[f + 1].caption = captions[f + 1];
    columns[f + 1].field_id = f + 2;
    columns[f + 1].type_code = field_types[f];
  }
  d.columns = columns;
  d.column_count = 11;
  if (g_db->create_table(&d, nullptr) != 0) return false;
  // SQLite's own file with the settings the driver gives its files.
  if (sqlite3_open((g_root + "/plain.sqlite").c_str(), &g_sqlite) != SQLITE_OK) return false;
  sqlite3_exec(g_sqlite, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(g_sqlite, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // A negative cache size is in KiB, so this allows 1024 KiB whatever the page size.
  sqlite3_exec(g_sqlite, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr);
  return sqlite3_exec(g_sqlite, sqlite_schema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_root = root.path();
  HbRootPath();
  // Must be read before the registrations below, which take the value of g_records as their
  // iteration count. That is also why they stand in main and not at namespace scope.
  if (const char* n = getenv("HB_BENCH_RECORDS")) g_records = atoll(n);
  // No trace output: the figures are the engine's own work.
  trace_log::set_flags(0);
  if (!set_up()) return 1;
  // Writes first: they fill both tables that the reads then run over.
  BENCHMARK(BM_EngineWrite)->Iterations(g_records)->Unit(benchmark::kMicrosecond);
  BENCHMARK(BM_SqliteWrite)->Iterations(g_records)->Unit(benchmark::kMicrosecond);
  // If a filter leaves the writes out, the tables stay empty and the two SQLite reads end with an
  // error.
  BENCHMARK(BM_EngineOpenAndMoveLast)->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_SqliteScanToLast)->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_EngineReadTenFields)->Unit(benchmark::kMicrosecond);
  BENCHMARK(BM_SqliteReadTenFields)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both databases are closed while root still exists, since their files lie in its folder.
  g_db.reset();
  sqlite3_close(g_sqlite);
  return 0;
}
