// bench-libs: odbc odbcinst sqlite3
// 100,000 rows of a long, a text, a double, a date and a currency amount
// inserted through the driver manager and our Access driver, laid out as
// pyodbc lays out its parameters (row-wise; the text as UTF-16, the date
// as a timestamp structure, the amount as SQL_C_NUMERIC): once as one
// parameter array, once row by row through the same prepared statement
// (the bind offset moved to each row), and as the baseline SQLite's own
// prepared insert of the same values in one transaction on a file of the
// same settings. The array must take no longer than the rows one by one.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_root.h"
#include "odbc_bench_source.h"

extern "C" const char* HbRootPath(void);

namespace {

constexpr int kRows = 100000;
constexpr int kTextUnits = 256;  // pyodbc binds a text column of 255 characters so

SQLHDBC g_dbc = nullptr;
sqlite3* g_sqlite = nullptr;

struct Row {
  int64_t n;
  SQLLEN n_length;
  char16_t text[kTextUnits];
  SQLLEN text_length;
  double x;
  SQLLEN x_length;
  SQL_TIMESTAMP_STRUCT d;
  SQLLEN d_length;
  SQL_NUMERIC_STRUCT c;
  SQLLEN c_length;
};

// The values as SQLite keeps them, for the baseline.
struct Plain {
  std::string text;
  double day;
  double amount;
};

std::vector<Row> g_rows;
std::vector<Plain> g_plain;

void make_rows() {
  g_rows.assign(kRows, Row{});
  g_plain.resize(kRows);
  for (int i = 0; i < kRows; ++i) {
    Row& r = g_rows[i];
    r.n = i;
    char text[40];
    const int n = std::snprintf(text, sizeof text, "name %d", i);
    for (int k = 0; k < n; ++k) r.text[k] = static_cast<char16_t>(text[k]);
    r.text_length = n * 2;
    r.x = i * 0.5;
    r.d = {2021, 1, static_cast<SQLUSMALLINT>(1 + i % 28), static_cast<SQLUSMALLINT>(i / 3600 % 24),
           static_cast<SQLUSMALLINT>(i / 60 % 60), static_cast<SQLUSMALLINT>(i % 60), 0};
    r.c.precision = 19;
    r.c.scale = 2;
    r.c.sign = 1;
    std::memcpy(r.c.val, &r.n, sizeof r.n);  // i hundredths
    r.n_length = r.x_length = 8;
    r.d_length = sizeof r.d;
    r.c_length = sizeof r.c;
    g_plain[i] = {text, 44197.0 + i % 28 + (i % 86400) / 86400.0, i / 100.0};
  }
}

bool exec(const char* sql) { return odbc_bench_source::exec(g_dbc, sql); }

// The insert prepared with the five parameters bound to rows[0], row-wise.
SQLHSTMT prepared_insert(SQLULEN rows, SQLULEN* offset) {
  SQLHSTMT s;
  SQLAllocHandle(SQL_HANDLE_STMT, g_dbc, &s);
  SQLPrepare(s, (SQLCHAR*)"insert into b values (?, ?, ?, ?, ?)", SQL_NTS);
  SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)sizeof(Row), 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)rows, 0);
  if (offset) SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_OFFSET_PTR, offset, 0);
  Row& r = g_rows[0];
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 10, 0, &r.n, 8, &r.n_length);
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR, 255, 0, r.text, sizeof r.text, &r.text_length);
  SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &r.x, 8, &r.x_length);
  SQLBindParameter(s, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &r.d, sizeof r.d,
                   &r.d_length);
  SQLBindParameter(s, 5, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 19, 4, &r.c, sizeof r.c, &r.c_length);
  return s;
}

// Empties the tables between runs, outside the time measured.
void empty(benchmark::State& state) {
  state.PauseTiming();
  exec("delete from b");
  SQLEndTran(SQL_HANDLE_DBC, g_dbc, SQL_COMMIT);
  sqlite3_exec(g_sqlite, "DELETE FROM b", nullptr, nullptr, nullptr);
  state.ResumeTiming();
}

void BM_Insert100000_DriverOneArray(benchmark::State& state) {
  SQLHSTMT s = prepared_insert(kRows, nullptr);
  for (auto _ : state) {
    empty(state);
    if (SQLExecute(s) != SQL_SUCCESS) state.SkipWithError("array insert failed");
    SQLEndTran(SQL_HANDLE_DBC, g_dbc, SQL_COMMIT);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Insert100000_DriverRowByRow(benchmark::State& state) {
  SQLULEN offset = 0;
  SQLHSTMT s = prepared_insert(1, &offset);
  for (auto _ : state) {
    empty(state);
    for (int i = 0; i < kRows; ++i) {
      offset = static_cast<SQLULEN>(i) * sizeof(Row);
      if (SQLExecute(s) != SQL_SUCCESS) {
        state.SkipWithError("insert failed");
        break;
      }
    }
    SQLEndTran(SQL_HANDLE_DBC, g_dbc, SQL_COMMIT);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Insert100000_SqlitePreparedInOneTransaction(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g_sqlite, "INSERT INTO b VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
  for (auto _ : state) {
    empty(state);
    sqlite3_exec(g_sqlite, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const Plain& p = g_plain[i];
      sqlite3_bind_int64(st, 1, g_rows[i].n);
      sqlite3_bind_text(st, 2, p.text.data(), static_cast<int>(p.text.size()), SQLITE_STATIC);
      sqlite3_bind_double(st, 3, g_rows[i].x);
      sqlite3_bind_double(st, 4, p.day);
      sqlite3_bind_double(st, 5, p.amount);
      if (sqlite3_step(st) != SQLITE_DONE) {
        state.SkipWithError("insert failed");
        break;
      }
      sqlite3_reset(st);
    }
    sqlite3_exec(g_sqlite, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_Insert100000_SqlitePreparedInOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert100000_DriverRowByRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert100000_DriverOneArray)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  HbRootPath();
  const std::string sqlite_db = root.path() + "/plain.sqlite";
  make_rows();
  odbc_bench_source source(root.path() + "/hb_data.mdb");
  g_dbc = source.dbc();
  if (!source.ok() || !exec("create table b( n long, s text(255), x double, d datetime, c currency )") ||
      sqlite3_open(sqlite_db.c_str(), &g_sqlite) != SQLITE_OK)
    return 1;
  // The same settings the driver gives its file with SafeTransactions=0.
  sqlite3_exec(g_sqlite,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-1024;"
               "CREATE TABLE b (n INTEGER, s VARCHAR(255), x DOUBLE, d DATETIME, c REAL)",
               nullptr, nullptr, nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sqlite3_close(g_sqlite);
  return 0;
}
