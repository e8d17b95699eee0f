// Reads that never hold up the writes of their connection: the query
// time-out, read-only statements on a connection of their own, and the
// restricted read mode for statements whose text comes from another process.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <sqlite3.h>

#include "hbaccess.h"
#include "hb_waits.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// Never ends by itself.
const char* kEndless =
    "select (with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c)";
// The same, telling a StepSignal once it steps.
const char* kEndlessSignalling =
    "select (with recursive c(x) as (select 1 union all select x + 1 from c where abs(1)) "
    "select count(*) from c)";

// Cancels a statement that is still running after a long time, so a test of
// something that fails to end fails instead of hanging.
class Watchdog {
 public:
  explicit Watchdog(SQLHSTMT s) : thread_([this, s] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!cv_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
        fired_ = true;
        while (!done_) {
          SQLCancel(s);
          cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
        }
      }
    }) {}
  ~Watchdog() { dismiss(); }
  void dismiss() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    guard_.reset();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  // A statement that no cancel ends still ends the run.
  std::optional<hbtest::wait_guard> guard_{std::in_place, hbtest::kWaitMs, "a statement its watchdog cancels"};
  std::thread thread_;
};

class Reads : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    ASSERT_EQ(exec("create table t( k counter primary key, a integer, b text(20) )"), SQL_SUCCESS) << last_message;
    for (int i = 1; i <= 3; ++i)
      ASSERT_EQ(exec("insert into t (a, b) values (" + std::to_string(i) + ", 'x" + std::to_string(i) + "')"),
                SQL_SUCCESS);
    ASSERT_EQ(exec("create view v as select a from t"), SQL_SUCCESS) << last_message;
  }
  // A statement set up as the engine opens its record sets.
  SQLHSTMT record_set(SQLULEN concurrency, bool restricted = false, SQLULEN timeout = 0) {
    SQLHSTMT s = new_stmt();
    SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER);
    SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)concurrency, SQL_IS_INTEGER);
    SQLSetStmtAttr(s, SQL_ATTR_USE_BOOKMARKS, (SQLPOINTER)SQL_UB_ON, SQL_IS_INTEGER);
    if (restricted) {
      EXPECT_EQ(SQLSetStmtAttr(s, SQL_ATTR_HB_RESTRICTED_READ, (SQLPOINTER)1, SQL_IS_UINTEGER), SQL_SUCCESS);
    }
    if (timeout) {
      EXPECT_EQ(SQLSetStmtAttr(s, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)timeout, SQL_IS_UINTEGER), SQL_SUCCESS);
    }
    return s;
  }
  // Adds rows a = from .. to - 1 through a keyset, as the engine adds records.
  void add_rows(SQLINTEGER from, SQLINTEGER to) {
    SQLHSTMT writer = record_set(SQL_CONCUR_LOCK);
    ASSERT_EQ(SQLExecDirect(writer, (SQLCHAR*)"select k, a, b from t where 1 = 0", SQL_NTS), SQL_SUCCESS);
    SQLINTEGER a = 0;
    SQLLEN len = 4;
    SQLBindCol(writer, 2, SQL_C_SLONG, &a, 4, &len);
    for (a = from; a < to; ++a)
      ASSERT_EQ(SQLBulkOperations(writer, SQL_ADD), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, writer);
    SQLFreeHandle(SQL_HANDLE_STMT, writer);
  }
  long count() {
    SQLHSTMT s = new_stmt();
    SQLINTEGER n = -1;
    SQLLEN ind = 0;
    if (SQLExecDirect(s, (SQLCHAR*)"select count(*) from t", SQL_NTS) != SQL_SUCCESS || SQLFetch(s) != SQL_SUCCESS ||
        SQLGetData(s, 1, SQL_C_SLONG, &n, 0, &ind) != SQL_SUCCESS)
      ADD_FAILURE() << diag(SQL_HANDLE_STMT, s);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    return n;
  }
  StepSignal stepping;  // in every connection the test opens
};

TEST_F(Reads, AStatementPastItsTimeLimitFailsWithHYT00) {
  struct Case {
    const char* name;
    SQLULEN cursor;
    const char* sql;
  };
  const Case cases[] = {
      {"keyset read", SQL_CURSOR_KEYSET_DRIVEN,
       "select k from t where a < (with recursive c(x) as (select 1 union all select x + 1 from c) "
       "select count(*) from c)"},
      {"static read", SQL_CURSOR_STATIC, kEndless},
      {"change", SQL_CURSOR_FORWARD_ONLY,
       "insert into t (a) select x from (with recursive c(x) as (select 1 union all select x + 1 from c) "
       "select x from c)"},
  };
  for (const auto& c : cases) {
    SQLHSTMT s = record_set(SQL_CONCUR_READ_ONLY, false, 1);
    SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)c.cursor, SQL_IS_INTEGER);
    SQLULEN timeout = 0;
    SQLGetStmtAttr(s, SQL_ATTR_QUERY_TIMEOUT, &timeout, 0, nullptr);
    EXPECT_EQ(timeout, 1u);
    Watchdog watchdog(s);
    EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)c.sql, SQL_NTS), SQL_ERROR) << c.name;
    watchdog.dismiss();
    std::string state;
    diag(SQL_HANDLE_STMT, s, nullptr, &state);
    EXPECT_EQ(state, "HYT00") << c.name;
    EXPECT_FALSE(watchdog.fired()) << c.name;
    SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
  EXPECT_EQ(count(), 3);  // the change took only itself back
}

// A change held back in a group is not taken down by a later change that
// runs out of time.
TEST_F(Reads, AChangeOutOfTimeLeavesEarlierHeldBackChanges) {
  ASSERT_EQ(SQLSetConnectAttr(dbc, SQL_ATTR_HB_LAZY_COMMIT_MS, (SQLPOINTER)3600000, SQL_IS_UINTEGER), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into t (a) values (4)"), SQL_SUCCESS);
  SQLHSTMT s = record_set(SQL_CONCUR_LOCK, false, 1);
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_FORWARD_ONLY, SQL_IS_INTEGER);
  Watchdog watchdog(s);
  EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)"delete from t where a < (with recursive c(x) as (select 1 union all "
                                      "select x + 1 from c) select count(*) from c)",
                          SQL_NTS),
            SQL_ERROR);
  watchdog.dismiss();
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  SQLHDBC other = connect_another();
  SQLHSTMT o = nullptr;
  SQLAllocHandle(SQL_HANDLE_STMT, other, &o);
  ASSERT_EQ(SQLExecDirect(o, (SQLCHAR*)"select count(*) from t", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(o), SQL_SUCCESS);
  SQLINTEGER n = 0;
  SQLGetData(o, 1, SQL_C_SLONG, &n, 0, nullptr);
  EXPECT_EQ(n, 4);
  SQLFreeHandle(SQL_HANDLE_STMT, o);
}

// The engine's writer and a long read-only statement on the same ODBC
// connection, from two threads: the writes go on while the read steps.
TEST_F(Reads, AReadOnlyStatementNeverHoldsUpTheWrites) {
  SQLHSTMT reader = record_set(SQL_CONCUR_READ_ONLY);
  std::mutex m;
  bool ended = false;
  SQLRETURN read_rc = SQL_SUCCESS;
  std::string read_state;
  std::thread read([&] {
    read_rc = SQLExecDirect(reader, (SQLCHAR*)kEndlessSignalling, SQL_NTS);
    diag(SQL_HANDLE_STMT, reader, nullptr, &read_state);
    std::lock_guard<std::mutex> lock(m);
    ended = true;
  });
  // Frees the writes if the read holds them up, and ends the read if it
  // never steps; the test goes on to the join whatever fails.
  Watchdog watchdog(reader);
  EXPECT_TRUE(stepping.wait()) << "the read never started";
  add_rows(100, 300);
  EXPECT_EQ(exec("update t set b = 'y' where a = 1"), SQL_SUCCESS);
  EXPECT_FALSE(watchdog.fired());
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_FALSE(ended);  // the endless read still runs
  }
  // One cancel, while the read steps, ends it.
  EXPECT_EQ(SQLCancel(reader), SQL_SUCCESS);
  read.join();
  watchdog.dismiss();
  EXPECT_EQ(read_rc, SQL_ERROR);
  EXPECT_EQ(read_state, "HY008");
  SQLFreeHandle(SQL_HANDLE_STMT, reader);
  EXPECT_EQ(count(), 203);
}

TEST_F(Reads, RestrictedStatementsReadOnlyTheTablesWithTheDialectsFunctions) {
  const char* allowed[] = {
      "select k, a, b from t where a = 2",
      "select count(*), max(a), min(b), sum(a), avg(a) from t",
      "select iif(a > 1, 'x', 'y'), CStr(a), CLng(a), Int(a), Len(b), UCase(b), LCase(b) from t where b like 'x*'",
      "select k from t where a in (select a from t where k > 1) and Now() > DateValue(#1/1/2000#)",
      "select top 2 a from t order by a desc",
      "select b & '-' & a, Format(a, '0.00'), Round(a / 3, 2), a mod 2 from t",
      // Tables read for none of their columns: a count, the counter key
      // alone (also what a keyset reads), one side of a self-join.
      "select count(*) from t",
      "select count(*) from main.t",
      "select k from t",
      "select k from t where k > 1 order by k",
      "select x.a from t x, t y where x.k = y.k",
      "select x.k, y.k from t x, t y where x.a < y.a",
      "select count(*) from (select k from t)",
  };
  for (const char* sql : allowed) {
    SQLHSTMT s = record_set(SQL_CONCUR_READ_ONLY, true, 2);
    EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS), SQL_SUCCESS) << sql << ": " << diag(SQL_HANDLE_STMT, s);
    EXPECT_EQ(SQLFetchScroll(s, SQL_FETCH_FIRST, 0), SQL_SUCCESS) << sql;
    SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
  const char* refused[] = {
      "select * from sqlite_master",
      "select count(*) from sqlite_master",
      "select name from sqlite_schema",
      "select * from sqlite_sequence",
      "select * from pragma_table_info('t')",
      "select * from dbstat",
      "select a from v",
      "select count(*) from v",
      "select count(*) from sqlite_schema",
      "select count(*) from temp.sqlite_master",
      "select x.k from t x, sqlite_master y",
      "select count(*) from t x, v y",
      "select k from t where k in (select rowid from sqlite_master)",
      "select fts3_tokenizer('simple')",
      "select hex(b) from t",
      "select randomblob(1000000000)",
      "select load_extension('x')",
      "insert into t (a) values (9)",
      "update t set a = 9",
      "delete from t",
      "create table u( a integer )",
      "drop table t",
      "alter table t add c integer,d integer",
      "pragma user_version",
      "attach 'other.db' as other",
  };
  for (const char* sql : refused) {
    SQLHSTMT s = record_set(SQL_CONCUR_READ_ONLY, true, 2);
    EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS), SQL_ERROR) << sql;
    std::string state;
    diag(SQL_HANDLE_STMT, s, nullptr, &state);
    EXPECT_EQ(state, "42000") << sql << ": " << diag(SQL_HANDLE_STMT, s);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
  EXPECT_EQ(count(), 3);
  // The same texts without the mode read as before.
  SQLHSTMT s = record_set(SQL_CONCUR_READ_ONLY);
  EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)"select a from v", SQL_NTS), SQL_SUCCESS);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// fts3_tokenizer() with one argument would give the address of SQLite's
// tokenizer module: no statement calls it, as no function the dialect lacks.
TEST_F(Reads, NoStatementGetsATokenizerAddress) {
  for (SQLULEN concurrency : {SQL_CONCUR_LOCK, SQL_CONCUR_READ_ONLY}) {
    SQLHSTMT s = new_stmt();
    SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)concurrency, SQL_IS_INTEGER);
    ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"select fts3_tokenizer('simple')", SQL_NTS), SQL_ERROR);
    EXPECT_NE(diag(SQL_HANDLE_STMT, s).find("Undefined function 'fts3_tokenizer'"), std::string::npos);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
}

// The most memory SQLite held at once since the last reset, in KiB: what
// the statements built, whatever the process's allocator keeps besides (a
// sanitizer's quarantine holds freed blocks too). The driver shares this
// process's SQLite; the rows it holds itself are bounded by the HY001 case.
// Starting anew, the memory it holds now.
long sqlite_peak_kb(bool reset) {
  sqlite3_int64 now = 0, high = 0;
  if (sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &high, reset ? 1 : 0) != SQLITE_OK) return -1;
  return static_cast<long>((reset ? now : high) / 1024);
}

TEST_F(Reads, RestrictedStatementsBuildNoValueOrResultBeyondTheirBounds) {
  // A string doubled forty times (by || and by &); 512 KiB values from a recursive query,
  // held as rows; an expression nested deeper than any filter; a long
  // compound; a LIKE pattern long enough to make one comparison slow.
  std::string deep = "select k from t where a = ";
  for (int i = 0; i < 150; ++i) deep += "-(";
  deep += "1";
  for (int i = 0; i < 150; ++i) deep += ")";
  std::string compound = "select a from t";
  for (int i = 0; i < 10; ++i) compound += " union select a from t";
  struct Case {
    std::string sql;
    const char* state;
  } cases[] = {
      {"select (with recursive c(x,n) as (select 'ab',0 union all select x||x,n+1 from c where n<40) "
       "select max(len(x)) from c)",
       "HY000"},
      {"select (with recursive c(x,n) as (select 'ab',0 union all select x & x,n+1 from c where n<40) "
       "select max(len(x)) from c)",
       "HY000"},
      {"select x from (with recursive c(x,n) as (select 'ab',0 union all select iif(n<18, x||x, x),n+1 from c "
       "where n<300) select x from c)",
       "HY001"},
      {deep, "42000"},
      {compound, "42000"},
      {"select k from t where b like '" + std::string(300, 'x') + "'", "42000"},
  };
  const long before = sqlite_peak_kb(true);
  ASSERT_GT(before, 0);
  for (const Case& c : cases) {
    // The time limit has its own test: here it is far off, so that a slow
    // machine meets each bound before it.
    SQLHSTMT s = record_set(SQL_CONCUR_READ_ONLY, true, 30);
    Watchdog watchdog(s);
    EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)c.sql.c_str(), SQL_NTS), SQL_ERROR) << c.sql.substr(0, 80);
    watchdog.dismiss();
    std::string state;
    const std::string message = diag(SQL_HANDLE_STMT, s, nullptr, &state);
    EXPECT_EQ(state, c.state) << c.sql.substr(0, 80) << ": " << message;
    EXPECT_FALSE(watchdog.fired());
    SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
  EXPECT_LT(sqlite_peak_kb(false) - before, 64 * 1024) << "KiB more at SQLite's peak";
  // The same doubling, stopped short of the bound (a row of the recursive
  // query holds its value and its counter), still runs.
  SQLHSTMT s = record_set(SQL_CONCUR_READ_ONLY, true, 2);
  EXPECT_EQ(SQLExecDirect(s,
                          (SQLCHAR*)"select (with recursive c(x,n) as (select 'ab',0 union all select x||x,n+1 from c "
                                    "where n<18) select max(len(x)) from c)",
                          SQL_NTS),
            SQL_SUCCESS)
      << diag(SQL_HANDLE_STMT, s);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// length() of this process's connections, made a step that reaches no
// progress check: it returns only once its connection was interrupted
// (or after a minute, when nothing interrupts it).
void length_until_interrupted(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3* db = sqlite3_context_db_handle(context);
  std::mutex m;
  std::condition_variable never;
  std::unique_lock<std::mutex> lock(m);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (sqlite3_exec(db, "select 1", nullptr, nullptr, nullptr) != SQLITE_INTERRUPT &&
         std::chrono::steady_clock::now() < give_up)
    never.wait_for(lock, std::chrono::milliseconds(2));
  sqlite3_result_int(context, 0);
}
int add_slow_length(sqlite3* db, char**, const sqlite3_api_routines*) {
  return sqlite3_create_function(db, "length", 1, SQLITE_UTF8, nullptr, length_until_interrupted, nullptr, nullptr);
}

TEST_F(Reads, ARestrictedStatementIsStoppedAtItsDeadlineHoweverFewItsSteps) {
  using auto_extension = void (*)();
  sqlite3_auto_extension(reinterpret_cast<auto_extension>(add_slow_length));
  SQLHDBC other = connect_another();
  SQLHSTMT s = nullptr;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, other, &s), SQL_SUCCESS);
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_STATIC, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_HB_RESTRICTED_READ, (SQLPOINTER)1, SQL_IS_UINTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)1, SQL_IS_UINTEGER);
  const SQLRETURN rc = SQLExecDirect(s, (SQLCHAR*)"select Len(b) from t", SQL_NTS);
  sqlite3_cancel_auto_extension(reinterpret_cast<auto_extension>(add_slow_length));
  EXPECT_EQ(rc, SQL_ERROR);
  std::string state;
  diag(SQL_HANDLE_STMT, s, nullptr, &state);
  EXPECT_EQ(state, "HYT00");
  // The connection's next statement runs.
  EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)"select k from t", SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

}  // namespace
