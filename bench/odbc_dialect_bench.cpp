// bench-libs: odbc odbcinst sqlite3
// The dialect's cost beside SQLite's own statement, timed in the same run:
// - preparing the log grid's statements (conditions and the grid's sort on
//   an unsigned field) through the driver, against sqlite3_prepare_v2 of the
//   same statement written for SQLite (counter "ratio", goal 1.5 or less);
// - TOP 10 ordered by an indexed column of 500,000 rows, executed and read,
//   against SQLite's LIMIT 10 on the same file (counter "ratio", goal 2).
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_root.h"
#include "odbc_bench_source.h"

extern "C" const char* HbRootPath(void);

namespace {

constexpr int kRows = 500000;
constexpr int kPrepares = 2000;
constexpr int kTops = 200;

std::string g_file;
SQLHDBC g_dbc = nullptr;

// The grid's statements as the log view composes them, and as SQLite reads
// the same query.
struct grid_statement {
  const char* access;
  const char* sqlite;
};
const grid_statement kGrid[] = {
    {"select * from conns", "SELECT * FROM conns"},
    {"select * from conns where ( fld_5_9='row 10' )  order by iif(fld_4_8>=0,fld_4_8,4294967296+fld_4_8) asc",
     "SELECT * FROM conns WHERE ( fld_5_9='row 10' ) ORDER BY iif(fld_4_8>=0,fld_4_8,4294967296+fld_4_8) ASC"},
    {"select * from conns where ( fld_7_11 <> null and DateValue(fld_7_11) = DateValue(Now()) )  and "
     "( fld_4_8 >= 32768 )  order by fld_7_11 desc",
     "SELECT * FROM conns WHERE ( fld_7_11 IS NOT NULL AND hb_day(fld_7_11) = hb_day(46000.5) ) AND "
     "( fld_4_8 >= 32768 ) ORDER BY fld_7_11 DESC"},
    {"select * from conns where ( fld_5_9 like 'C:\\Program*' )  and ( fld_12_8 > 1024.5 )  order by fld_1_1 desc",
     "SELECT * FROM conns WHERE ( fld_5_9 LIKE 'C:\\Program%' ) AND ( fld_12_8 > 1024.5 ) ORDER BY fld_1_1 DESC"},
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double driver_prepares() {
  SQLHSTMT s;
  SQLAllocHandle(SQL_HANDLE_STMT, g_dbc, &s);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPrepares; ++i)
    for (const grid_statement& g : kGrid)
      if (SQLPrepare(s, (SQLCHAR*)g.access, SQL_NTS) != SQL_SUCCESS) return -1;
  const double t = seconds_since(start);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  return t;
}

// SQLite's own preparation, with a day function of the same kind as the
// driver's so the statement reads the same.
double sqlite_prepares(sqlite3* db) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPrepares; ++i)
    for (const grid_statement& g : kGrid) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, g.sqlite, -1, &st, nullptr) != SQLITE_OK) return -1;
      sqlite3_finalize(st);
    }
  return seconds_since(start);
}

void day(sqlite3_context* c, int, sqlite3_value** a) { sqlite3_result_int64(c, sqlite3_value_int64(a[0])); }

sqlite3* open_plain() {
  sqlite3* db = nullptr;
  sqlite3_open(g_file.c_str(), &db);
  sqlite3_create_function(db, "hb_day", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, day, nullptr, nullptr);
  return db;
}

// The best of each way's runs, the driver and SQLite timed in turn; false
// when either failed.
struct best_times {
  double driver = 1e9, plain = 1e9;
};
template <typename Driver, typename Plain>
bool time_both(benchmark::State& state, Driver driver_run, Plain plain_run, best_times& best) {
  sqlite3* db = open_plain();
  bool ok = true;
  for (auto _ : state) {
    const double driver = driver_run(), plain = plain_run(db);
    if (driver < 0 || plain < 0) {
      state.SkipWithError("a statement failed");
      ok = false;
      break;
    }
    best.driver = std::min(best.driver, driver);
    best.plain = std::min(best.plain, plain);
    state.SetIterationTime(driver);
  }
  sqlite3_close(db);
  return ok;
}

void BM_GridStatementsPrepare_DriverOverSqlite(benchmark::State& state) {
  best_times t;
  if (!time_both(state, driver_prepares, sqlite_prepares, t)) return;
  const double per = kPrepares * static_cast<double>(std::size(kGrid));
  state.counters["driver_us"] = t.driver / per * 1e6;
  state.counters["sqlite_us"] = t.plain / per * 1e6;
  state.counters["ratio"] = t.driver / t.plain;
}

double driver_tops() {
  SQLHSTMT s;
  SQLAllocHandle(SQL_HANDLE_STMT, g_dbc, &s);
  SQLINTEGER id = 0, rows = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTops; ++i) {
    if (SQLExecDirect(s, (SQLCHAR*)"select top 10 fld_1_1, fld_4_8 from conns order by fld_4_8", SQL_NTS) !=
        SQL_SUCCESS)
      return -1;
    SQLBindCol(s, 1, SQL_C_SLONG, &id, 0, nullptr);
    while (SQLFetch(s) == SQL_SUCCESS) ++rows;
    SQLCloseCursor(s);
  }
  const double t = seconds_since(start);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  return rows == 10 * kTops ? t : -1;
}

double sqlite_limits(sqlite3* db) {
  int rows = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTops; ++i) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fld_1_1, fld_4_8 FROM conns ORDER BY fld_4_8 LIMIT 10", -1, &st, nullptr) !=
        SQLITE_OK)
      return -1;
    while (sqlite3_step(st) == SQLITE_ROW) rows += sqlite3_column_int(st, 0) >= 0;
    sqlite3_finalize(st);
  }
  const double t = seconds_since(start);
  return rows == 10 * kTops ? t : -1;
}

void BM_Top10OrderedByIndex500000_DriverOverSqliteLimit(benchmark::State& state) {
  best_times t;
  if (!time_both(state, driver_tops, sqlite_limits, t)) return;
  state.counters["driver_ms"] = t.driver / kTops * 1e3;
  state.counters["sqlite_ms"] = t.plain / kTops * 1e3;
  state.counters["ratio"] = t.driver / t.plain;
}

BENCHMARK(BM_GridStatementsPrepare_DriverOverSqlite)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Top10OrderedByIndex500000_DriverOverSqliteLimit)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

bool exec(const char* sql) { return odbc_bench_source::exec(g_dbc, sql); }

// 500,000 rows written past the driver, an index on the sorted field made
// through it.
bool fill() {
  if (!exec("create table conns( fld_1_1 counter primary key, fld_4_8 long, fld_5_9 text(255), fld_7_11 datetime, "
            "fld_12_8 long )"))
    return false;
  SQLEndTran(SQL_HANDLE_DBC, g_dbc, SQL_COMMIT);
  sqlite3* db = open_plain();
  // A cache that holds the table, and commits of 50,000 rows: one long
  // transaction would make the log's frames slow to find.
  sqlite3_exec(db, "PRAGMA cache_size=-262144; BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO conns (fld_4_8, fld_5_9, fld_7_11, fld_12_8) VALUES (?, ?, ?, ?)", -1, &st,
                     nullptr);
  for (int i = 0; i < kRows; ++i) {
    sqlite3_bind_int(st, 1, static_cast<int>(i * 7919LL % 1000003));  // each value once
    sqlite3_bind_text(st, 2, i % 2 ? "C:\\Program Files\\App\\app.exe" : "row 10", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, 46000.5 + i / 86400.0);
    sqlite3_bind_int(st, 4, i % 4096);
    sqlite3_step(st);
    sqlite3_reset(st);
    if (i % 50000 == 49999) sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(st);
  const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok && exec("create index conns_fld_4_8 on conns (fld_4_8)");
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  HbRootPath();
  g_file = root.path() + "/hb_data.mdb";
  odbc_bench_source source(g_file);
  g_dbc = source.dbc();
  if (!source.ok() || !fill()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
