// bench-libs: odbc odbcinst sqlite3
// The log database through the driver manager and our Access driver, side by
// side with SQLite's own prepared statements in the same journal mode.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <hb_testing.h>

#include "bench_root.h"
#include "odbc_bench_source.h"

// Measures inserting, scrolling and reading a million-row log table through ODBC, and inserts and
// queries the same data in a plain SQLite file as a yardstick. The steps depend on each other.
// main creates the driver's table, the two insert benchmarks fill one file each, and the
// benchmarks after them read those rows. The grid statements come last, because paths_set rewrites
// the memo column and copies the table before the first of them is timed. All ODBC work goes
// through the single connection in g_dbc.
extern "C" const char* HbRootPath(void);

namespace {

constexpr int kRows = 1000000;

std::string g_root;
std::string g_odbc_db;
std::string g_sqlite_db;
// Borrowed from the odbc_bench_source in main, which disconnects and frees it; nothing here may
// free it.
SQLHDBC g_dbc = nullptr;

const char* kCreate =
    "create table log( fld_1_1 autoincrement not null,fld_2_2 byte,fld_3_4 smallint,"
    "fld_4_6 integer,fld_5_7 integer,fld_6_8 integer,fld_7_11 timestamp,fld_8_12 guid,"
    "fld_9_9 memo,fld_10_10 longbinary,fld_0_13 integer , primary key (fld_1_1 ) )";
const char* kSelect =
    "select fld_1_1, fld_2_2, fld_3_4, fld_4_6, fld_5_7, fld_6_8, fld_7_11, fld_8_12, fld_9_9, "
    "fld_10_10, fld_0_13 from log";

// One log record's ten values as raw bytes, the way the engine binds them.
struct Record {
  uint8_t byte_v = 6;
  int16_t small_v = 443;
  int32_t int_a = 0, int_b = 0x0A000001, int_c = 1200;
  double when = 46000.5;
  unsigned char guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // 28 characters, so the 29 bytes bound in both insert benchmarks include the terminating NUL.
  char memo[40] = "C:\\Program Files\\App\\app.exe";
  unsigned char blob[24] = {0};
  int32_t size = 160;
};

void exec(const char* sql) {
  SQLHSTMT s;
  SQLAllocHandle(SQL_HANDLE_STMT, g_dbc, &s);
  SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// The attributes must be set before the statement runs, since ODBC does not let the cursor type,
// concurrency or bookmarks change on an open cursor. Anything but SQL_SUCCESS, even
// SQL_SUCCESS_WITH_INFO, yields nullptr. On success the caller frees the handle.
SQLHSTMT open_keyset(const char* sql) {
  SQLHSTMT s;
  SQLAllocHandle(SQL_HANDLE_STMT, g_dbc, &s);
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)SQL_CONCUR_LOCK, SQL_IS_INTEGER);
  // Needed for binding column 0, as BM_AddRecords_BulkOperations does.
  SQLSetStmtAttr(s, SQL_ATTR_USE_BOOKMARKS, (SQLPOINTER)SQL_UB_ON, SQL_IS_INTEGER);
  if (SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS) != SQL_SUCCESS) return nullptr;
  return s;
}

void BM_AddRecords_BulkOperations(benchmark::State& state) {
  for (auto _ : state) {
    SQLHSTMT s = open_keyset(kSelect);
    if (!s) {
      state.SkipWithError("open failed");
      return;
    }
    Record r;
    // Each entry serves twice: as the buffer size given to SQLBindCol and as the length that
    // SQL_ADD reads for the value.
    SQLLEN len[10] = {1, 2, 4, 4, 4, 8, 16, 29, 24, 4};
    // The order must follow kSelect from its second column on.
    void* ptr[10] = {&r.byte_v, &r.small_v, &r.int_a, &r.int_b, &r.int_c,
                     &r.when,   r.guid,     r.memo,   r.blob,   &r.size};
    // Column 1 is the autoincrement key and stays unbound, so index 0 goes to column 2 (fld_2_2)
    // and index 9 to column 11 (fld_0_13).
    for (int c = 0; c < 10; ++c) SQLBindCol(s, c + 2, SQL_C_BINARY, ptr[c], len[c], &len[c]);
    uint32_t bm = 0;
    SQLLEN bm_len = 0;
    SQLBindCol(s, 0, SQL_C_BOOKMARK, &bm, 4, &bm_len);
    for (int i = 0; i < kRows; ++i) {
      // The bindings hold addresses, so changing the field is enough for the next add. fld_4_6
      // thus runs from 0 to 999999, which paths_set and the NumberRange statement build on.
      r.int_a = i;
      if (SQLBulkOperations(s, SQL_ADD) != SQL_SUCCESS) {
        state.SkipWithError("SQL_ADD failed");
        break;
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_AddRecords_SqlitePrepared(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(g_sqlite_db.c_str(), &db);
    // The journal mode stays with the file, while the cache size lasts only for this connection;
    // -1024 means 1024 KiB. No BEGIN is issued, so each insert is a transaction of its own.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-1024;"
                 "CREATE TABLE log (fld_1_1 INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                 "fld_2_2 TINYINT, fld_3_4 SMALLINT, fld_4_6 INTEGER, fld_5_7 INTEGER, fld_6_8 INTEGER, "
                 "fld_7_11 DATETIME, fld_8_12 GUID, fld_9_9 TEXT, fld_10_10 BLOB, fld_0_13 INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO log (fld_2_2, fld_3_4, fld_4_6, fld_5_7, fld_6_8, fld_7_11, "
                       "fld_8_12, fld_9_9, fld_10_10, fld_0_13) VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    Record r;
    // The text form of Record's guid bytes: the first three groups are little-endian, so bytes 1,
    // 2, 3, 4 read 04030201, and the last eight bytes keep their order.
    const char* guid = "{04030201-0605-0807-090A-0B0C0D0E0F10}";
    for (int i = 0; i < kRows; ++i) {
      sqlite3_bind_int(st, 1, r.byte_v);
      sqlite3_bind_int(st, 2, r.small_v);
      sqlite3_bind_int(st, 3, i);
      sqlite3_bind_int(st, 4, r.int_b);
      sqlite3_bind_int(st, 5, r.int_c);
      sqlite3_bind_double(st, 6, r.when);
      // SQLITE_STATIC makes SQLite use the caller's memory without a copy, so guid and r must
      // outlive the steps.
      sqlite3_bind_text(st, 7, guid, -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 8, r.memo, 29, SQLITE_STATIC);
      sqlite3_bind_blob(st, 9, r.blob, 24, SQLITE_STATIC);
      sqlite3_bind_int(st, 10, r.size);
      if (sqlite3_step(st) != SQLITE_DONE) {
        state.SkipWithError("insert failed");
        break;
      }
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_KeysetOpenAndFetchLast(benchmark::State& state) {
  for (auto _ : state) {
    SQLHSTMT s = open_keyset(kSelect);
    // An empty log would give SQL_NO_DATA here and end the benchmark with an error, so the rows
    // must have been added before.
    if (!s || SQLFetchScroll(s, SQL_FETCH_LAST, 0) != SQL_SUCCESS) {
      state.SkipWithError("open or fetch failed");
      return;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
}

void BM_ReadTenValuesByGetData(benchmark::State& state) {
  SQLHSTMT s = open_keyset(kSelect);
  if (!s) {
    state.SkipWithError("open failed");
    return;
  }
  unsigned char buf[4096];
  SQLLEN ind;
  SQLLEN row = 1;
  for (auto _ : state) {
    // Keeps the row within 1 to kRows, as absolute positions count from 1: the first pass reads
    // row 2, and after row 1000000 comes 0 + 1 = 1.
    row = row % kRows + 1;
    SQLFetchScroll(s, SQL_FETCH_ABSOLUTE, row);
    // None of these columns is bound, and they are read in ascending order, which SQLGetData may
    // require of its callers.
    for (int c = 2; c <= 11; ++c) SQLGetData(s, c, SQL_C_BINARY, buf, sizeof buf, &ind);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// The grid's statements over texts, numbers and dates, opened as the grid
// opens them (a keyset, walked to its last row), each against SQLite's own
// prepared statement over the same rows stepped to its end: the least work
// the statement asks for done plainly, texts compared ignoring case with
// SQLite's own NOCASE (ASCII letters). Both tables' paths are set once:
// a thousand of them, in the case they were written. "ratio" is the
// driver's time over SQLite's, the fastest of three rounds each.
constexpr int kRounds = 3;
// The key comes first because the baseline loop in grid_statement reads column 0 as an integer.
constexpr const char* kColumns = "fld_1_1, fld_2_2, fld_4_6, fld_7_11, fld_8_12, fld_9_9, fld_0_13";

// The work runs on the first call only, and its result, failure included, is kept for later calls.
// Both log tables must already be filled.
bool paths_set() {
  static const bool set = [] {
    exec("update log set fld_9_9 = 'C:\\Program Files\\App' & (fld_4_6 mod 1000) & '\\App.exe'");
    // Ends the driver's write before a second connection writes to the same file; an open one
    // could hold up the CREATE TABLE below.
    SQLEndTran(SQL_HANDLE_DBC, g_dbc, SQL_COMMIT);
    // A table as the driver made them before texts ignored case: its text
    // columns have no collation of their own.
    sqlite3* db = nullptr;
    // The timeout lets SQLite wait up to 60 seconds for a lock instead of failing at once.
    bool ok = sqlite3_open(g_odbc_db.c_str(), &db) == SQLITE_OK && sqlite3_busy_timeout(db, 60000) == SQLITE_OK &&
              sqlite3_exec(db,
                           "CREATE TABLE log_before (fld_1_1 INTEGER PRIMARY KEY AUTOINCREMENT not null, "
                           "fld_2_2 TINYINT, fld_3_4 SMALLINT, fld_4_6 INTEGER, fld_5_7 INTEGER, fld_6_8 INTEGER, "
                           "fld_7_11 DATETIME, fld_8_12 GUID, fld_9_9 TEXT, fld_10_10 BLOB, fld_0_13 INTEGER)",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // Copies by position, keys included, so the column order above must match kCreate.
    exec("insert into log_before select * from log");
    SQLEndTran(SQL_HANDLE_DBC, g_dbc, SQL_COMMIT);
    // If ok is already false, the open below is skipped and sqlite3_close gets this null, which it
    // ignores, rather than the handle closed above.
    db = nullptr;
    ok = ok && sqlite3_open(g_sqlite_db.c_str(), &db) == SQLITE_OK &&
         sqlite3_exec(db, "UPDATE log SET fld_9_9 = 'C:\\Program Files\\App' || (fld_4_6 % 1000) || '\\App.exe'",
                      nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  }();
  return set;
}

double seconds_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One statement both ways; table stands for the log's table in both texts.
void grid_statement(benchmark::State& state, const std::string& access, const std::string& plain,
                    const char* table) {
  if (!paths_set()) return state.SkipWithError("the paths could not be set");
  std::string driver_sql = access, plain_sql = plain;
  // Both texts must contain %t, or replace and erase would throw on npos. With log_before, "from
  // %t" becomes "from log_before", while "FROM log%t" becomes "FROM log".
  driver_sql.replace(driver_sql.find("%t"), 2, table);
  plain_sql.erase(plain_sql.find("%t"), 2);  // SQLite's file has the one table
  double driver = 1e9, baseline = 1e9;
  sqlite3* db = nullptr;
  sqlite3_open(g_sqlite_db.c_str(), &db);
  // Set again because the cache size is not stored in the file.
  sqlite3_exec(db, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      // The two sides alternate within each round, so a slow spell of the machine is less likely
      // to fall on one alone. Preparing and finalizing count as part of the time.
      baseline = std::min(baseline, seconds_of([&] {
                            sqlite3_stmt* st = nullptr;
                            sqlite3_prepare_v2(db, plain_sql.c_str(), -1, &st, nullptr);
                            while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
                            sqlite3_finalize(st);
                          }));
      driver = std::min(driver, seconds_of([&] {
                          SQLHSTMT s = open_keyset(driver_sql.c_str());
                          if (s) SQLFetchScroll(s, SQL_FETCH_LAST, 0);
                          if (s) SQLFreeHandle(SQL_HANDLE_STMT, s);
                        }));
    }
    // Reports the fastest driver round, so the time spent on the baseline stays out of the result.
    state.SetIterationTime(driver);
  }
  sqlite3_close(db);
  state.counters["ms"] = driver * 1e3;
  state.counters["baseline_ms"] = baseline * 1e3;
  state.counters["ratio"] = driver / baseline;
}

void register_grid_statements() {
  struct statement {
    const char* name;
    std::string access, plain;
  };
  const std::string cols = kColumns;
  // With the paths from paths_set, TextEquals matches 1,000 rows, those where fld_4_6 mod 1000 is
  // 5. TextLike matches 111,000, as 5, 50 to 59 and 500 to 599 all begin with 5. NumberRange takes
  // half the table. In DateOrder every row has the date 46000.5, so all rows qualify and fld_1_1
  // decides the order.
  const statement statements[] = {
      {"TextEquals", "select " + cols + " from %t where fld_9_9 = 'c:\\program files\\app5\\app.exe'",
       "SELECT " + cols + " FROM log%t WHERE fld_9_9 = 'c:\\program files\\app5\\app.exe' COLLATE NOCASE"},
      {"TextSort", "select " + cols + " from %t order by fld_9_9 desc",
       "SELECT " + cols + " FROM log%t ORDER BY fld_9_9 COLLATE NOCASE DESC"},
      {"TextLike", "select " + cols + " from %t where fld_9_9 like 'c:\\program files\\app5*'",
       "SELECT " + cols + " FROM log%t WHERE fld_9_9 LIKE 'c:\\program files\\app5%'"},
      {"NumberRange", "select " + cols + " from %t where fld_4_6 < 500000 order by fld_4_6 desc",
       "SELECT " + cols + " FROM log%t WHERE fld_4_6 < 500000 ORDER BY fld_4_6 DESC"},
      {"DateOrder", "select " + cols + " from %t where fld_7_11 >= 46000.5 order by fld_7_11 desc, fld_1_1 desc",
       "SELECT " + cols + " FROM log%t WHERE fld_7_11 >= 46000.5 ORDER BY fld_7_11 DESC, fld_1_1 DESC"},
  };
  // Gives ten benchmarks, with names such as BM_GridTextSort/log_before. The lambda copies st
  // because the array is gone when they run; table points to a string literal, which lasts.
  for (const char* table : {"log", "log_before"})
    for (const statement& st : statements)
      benchmark::RegisterBenchmark((std::string("BM_Grid") + st.name + "/" + table).c_str(),
                                   [st, table](benchmark::State& state) {
                                     grid_statement(state, st.access, st.plain, table);
                                   })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
}

// These four are registered during static initialization, ahead of the grid statements added in
// main, and run in this order. The inserts are held to one iteration so that each table ends up
// with exactly kRows rows.
BENCHMARK(BM_AddRecords_BulkOperations)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRecords_SqlitePrepared)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysetOpenAndFetchLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTenValuesByGetData)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_root = root.path();
  HbRootPath();
  g_sqlite_db = g_root + "/plain.sqlite";
  g_odbc_db = g_root + "/hb_data.mdb";
  // Declared after root, so it is destroyed first and the connection closes before root goes.
  odbc_bench_source source(g_odbc_db);
  g_dbc = source.dbc();
  if (!source.ok()) return 1;
  exec(kCreate);
  // Must come before RunSpecifiedBenchmarks, which runs only what is registered by then.
  register_grid_statements();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
