// bench-libs: odbc odbcinst sqlite3
// Bound parameters through the driver manager and our Access driver, side by
// side with SQLite's own prepared statements on a file of the same settings:
// 10,000 inserts through one prepared statement with parameter arrays of
// 100 (SafeTransactions=0) against one transaction of prepared inserts, and
// a select of one row by key, 10,000 times, against SQLite's prepared select.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_root.h"
#include "odbc_bench_source.h"

extern "C" const char* HbRootPath(void);

namespace {

// The driver insert loop steps by kArray and sends a full array each time, so kInserts has to be a
// multiple of kArray: 10,000 / 100 gives 100 executes.
constexpr int kInserts = 10000;
constexpr int kArray = 100;
constexpr int kSelects = 10000;

std::string g_sqlite_db;
// main sets both handles before the benchmarks run. g_dbc is borrowed from the odbc_bench_source
// there, so nothing here frees it.
SQLHDBC g_dbc = nullptr;
sqlite3* g_sqlite = nullptr;

// One row's values: a process path, a count, a date and a size.
struct Row {
  // The longest names, App10 to App49, take 30 characters and a terminator, so they fit.
  char name[40];
  SQLLEN name_len;
  SQLINTEGER n;
  double when;
  double size;
};

bool exec(const char* sql) { return odbc_bench_source::exec(g_dbc, sql); }

// For i = 51 this gives App1, n 51 and size 1251. The date counts in days, so i / 86400.0 moves it
// on by one second per row.
void fill(Row& r, int i) {
  r.name_len = std::snprintf(r.name, sizeof r.name, "C:\\Program Files\\App%d\\app.exe", i % 50);
  r.n = i;
  r.when = 46000.5 + i / 86400.0;
  r.size = 1200 + i;
}

void BM_Insert10000_DriverArraysOf100(benchmark::State& state) {
  SQLHSTMT s;
  SQLAllocHandle(SQL_HANDLE_STMT, g_dbc, &s);
  SQLPrepare(s, (SQLCHAR*)"insert into t (name, n, d, x) values (?, ?, ?, ?)", SQL_NTS);
  static Row rows[kArray];
  // A non-zero bind type means binding by row: the value for set k is read at the bound address
  // plus k * sizeof(Row), and name_len is found the same way. That is why only rows[0] is bound
  // below.
  SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)sizeof(Row), 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)kArray, 0);
  // The column size 39 leaves out the terminator that the buffer length 40 counts; both follow the
  // size of Row::name and must change with it.
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 39, 0, rows[0].name, 40, &rows[0].name_len);
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &rows[0].n, 0, nullptr);
  SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &rows[0].when, 0, nullptr);
  SQLBindParameter(s, 4, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &rows[0].size, 0, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kInserts; i += kArray) {
      // The bindings hold addresses, not values, so refilling the same array is enough before the
      // next execute.
      for (int k = 0; k < kArray; ++k) fill(rows[k], i + k);
      if (SQLExecute(s) != SQL_SUCCESS) {
        state.SkipWithError("insert failed");
        break;
      }
    }
    // Everything written is committed before the time stops.
    SQLEndTran(SQL_HANDLE_DBC, g_dbc, SQL_COMMIT);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  state.SetItemsProcessed(state.iterations() * kInserts);
}

void BM_Insert10000_SqlitePreparedInOneTransaction(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g_sqlite, "INSERT INTO t (name, n, d, x) VALUES (?, ?, ?, ?)", -1, &st, nullptr);
  Row r;
  for (auto _ : state) {
    // Without an open transaction SQLite would commit after every single insert.
    sqlite3_exec(g_sqlite, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kInserts; ++i) {
      fill(r, i);
      // SQLITE_STATIC makes SQLite keep the pointer without copying, so r.name must stay unchanged
      // until the step is done; the next fill comes after the reset.
      sqlite3_bind_text(st, 1, r.name, static_cast<int>(r.name_len), SQLITE_STATIC);
      sqlite3_bind_int(st, 2, r.n);
      sqlite3_bind_double(st, 3, r.when);
      sqlite3_bind_double(st, 4, r.size);
      if (sqlite3_step(st) != SQLITE_DONE) {
        state.SkipWithError("insert failed");
        break;
      }
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(st);
    }
    sqlite3_exec(g_sqlite, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kInserts);
}

void BM_Select10000ByKey_DriverPrepared(benchmark::State& state) {
  SQLHSTMT s;
  SQLAllocHandle(SQL_HANDLE_STMT, g_dbc, &s);
  SQLPrepare(s, (SQLCHAR*)"select name from t where k = ?", SQL_NTS);
  SQLINTEGER key = 0;
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, nullptr);
  char name[64];
  SQLLEN len = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSelects; ++i) {
      // Keys start at 1, so i = 0 looks up 1 and i = 9999 looks up 10,000. The driver reads key
      // through its bound address at SQLExecute.
      key = i % kInserts + 1;
      // A name cut short would return SQL_SUCCESS_WITH_INFO and count as a failure; 64 bytes hold
      // the longest name.
      if (SQLExecute(s) != SQL_SUCCESS || SQLFetch(s) != SQL_SUCCESS ||
          SQLGetData(s, 1, SQL_C_CHAR, name, sizeof name, &len) != SQL_SUCCESS) {
        state.SkipWithError("select failed");
        break;
      }
      // The prepared statement can't be executed again while its cursor is open. Closing keeps the
      // plan and the binding.
      SQLCloseCursor(s);
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  state.SetItemsProcessed(state.iterations() * kSelects);
}

void BM_Select10000ByKey_SqlitePrepared(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g_sqlite, "SELECT name FROM t WHERE k = ?", -1, &st, nullptr);
  char name[64];
  for (auto _ : state) {
    for (int i = 0; i < kSelects; ++i) {
      sqlite3_bind_int(st, 1, i % kInserts + 1);
      if (sqlite3_step(st) != SQLITE_ROW) {
        state.SkipWithError("select failed");
        break;
      }
      // The text belongs to the statement and is valid only until the reset, so it is copied out
      // first, as SQLGetData does on the driver's side.
      const auto* text = sqlite3_column_text(st, 0);
      std::snprintf(name, sizeof name, "%s", reinterpret_cast<const char*>(text));
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kSelects);
}

// The order counts: the selects look up rows that the two insert benchmarks put in, so a filter
// that leaves the inserts out leaves the selects without rows.
BENCHMARK(BM_Insert10000_DriverArraysOf100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert10000_SqlitePreparedInOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select10000ByKey_DriverPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select10000ByKey_SqlitePrepared)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Declared before source, so it is destroyed after it; both database files lie under its path.
  bench_root root;
  if (!root.ok()) return 1;
  HbRootPath();
  g_sqlite_db = root.path() + "/plain.sqlite";
  odbc_bench_source source(root.path() + "/hb_data.mdb");
  g_dbc = source.dbc();
  int rc = 1;
  if (source.ok() && exec("create table t( k counter primary key, name text(255), n integer, d datetime, x double )") &&
      sqlite3_open(g_sqlite_db.c_str(), &g_sqlite) == SQLITE_OK) {
    // The same settings the driver gives its file with SafeTransactions=0.
    sqlite3_exec(g_sqlite,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-1024;"
                 "CREATE TABLE t (k INTEGER PRIMARY KEY, name VARCHAR(255), n INTEGER, d DATETIME, x DOUBLE)",
                 nullptr, nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rc = 0;
  }
  // Closing a null handle does nothing, which covers the case where the table failed and the open
  // was never reached.
  sqlite3_close(g_sqlite);
  return rc;
}
