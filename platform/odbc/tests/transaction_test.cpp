// Commits as other connections see them: held-back changes committed in
// groups (SafeTransactions=0), each statement at once (SafeTransactions=1),
// and explicit transactions in manual-commit mode.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "failing_disk.h"
#include "hb_test.h"
#include "hbaccess.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// The groups a connection commits, as its commit watch reports them.
class CommitReports {
 public:
  void watch(SQLHDBC on) {
    HB_COMMIT_WATCH w{&CommitReports::committed, this};
    ASSERT_EQ(SQLSetConnectAttr(on, SQL_ATTR_HB_COMMIT_WATCH, &w, SQL_IS_POINTER), SQL_SUCCESS);
  }
  // Waits until the report of `changes` rows committed; false when none came
  // within a minute, so a driver that never commits fails instead of hanging.
  bool wait_for(long long changes) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return last_ >= changes; });
  }

 private:
  static void committed(void* context, long long changes) {
    auto* self = static_cast<CommitReports*>(context);
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->last_ = changes;
    }
    self->cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  long long last_ = 0;
};

class Commits : public Odbc {
 protected:
  void open(bool safe_transactions) {
    ASSERT_TRUE(create_db(path)) << installer_error();
    ASSERT_TRUE(add_data_source(path, safe_transactions)) << installer_error();
    ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
    ASSERT_EQ(exec("create table t( a integer )"), SQL_SUCCESS) << last_message;
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);
    // Every group is held until something commits it, so what a test sees
    // does not depend on how fast it runs.
    hold_groups(dbc);
  }
  static void hold_groups(SQLHDBC on) {
    ASSERT_EQ(SQLSetConnectAttr(on, SQL_ATTR_HB_LAZY_COMMIT_MS, (SQLPOINTER)3600000, SQL_IS_UINTEGER),
              SQL_SUCCESS);
  }
  // Rows of t as a connection sees them, through a read-only statement.
  static long count(SQLHDBC on) {
    SQLHSTMT s = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, on, &s);
    SQLINTEGER n = -1;
    SQLLEN ind = 0;
    if (SQLExecDirect(s, (SQLCHAR*)"select count(*) from t", SQL_NTS) != SQL_SUCCESS ||
        SQLFetch(s) != SQL_SUCCESS || SQLGetData(s, 1, SQL_C_SLONG, &n, 0, &ind) != SQL_SUCCESS)
      ADD_FAILURE() << diag(SQL_HANDLE_STMT, s);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    return n;
  }
  // Rows of t as a reader outside this process's driver sees them: only what
  // is committed.
  long outside() {
    sqlite3* db = nullptr;
    long n = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    else
      ADD_FAILURE() << sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  }
  void insert(int a) { ASSERT_EQ(exec("insert into t (a) values (" + std::to_string(a) + ")"), SQL_SUCCESS) << last_message; }
  CommitReports reports;  // outlives TearDown's disconnect, which may report
};

TEST_F(Commits, HeldBackChangesAreCommittedByAReadAnEndOrAClose) {
  open(false);
  insert(1);
  EXPECT_EQ(outside(), 0);  // held back
  // A read-only statement first commits what its connection holds back.
  EXPECT_EQ(count(dbc), 1);
  EXPECT_EQ(outside(), 1);
  // So does a statement of another connection of this process.
  insert(2);
  EXPECT_EQ(outside(), 1);
  EXPECT_EQ(count(connect_another()), 2);
  EXPECT_EQ(outside(), 2);
  // In auto-commit mode SQLEndTran commits the group, whatever it asks.
  insert(3);
  EXPECT_EQ(outside(), 2);
  EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK), SQL_SUCCESS);
  EXPECT_EQ(outside(), 3);
  insert(4);
  EXPECT_EQ(outside(), 3);
  ASSERT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
  connected = false;
  EXPECT_EQ(outside(), 4);
}

TEST_F(Commits, AGroupIsCommittedWhenItIsOldEnough) {
  open(false);
  ASSERT_EQ(SQLSetConnectAttr(dbc, SQL_ATTR_HB_LAZY_COMMIT_MS, (SQLPOINTER)1, SQL_IS_UINTEGER), SQL_SUCCESS);
  reports.watch(dbc);
  insert(1);
  // Nothing more happens on dbc: the committer commits the group by itself.
  ASSERT_TRUE(reports.wait_for(1)) << "never committed";
  EXPECT_EQ(outside(), 1);
  SQLUINTEGER age = 0;
  EXPECT_EQ(SQLGetConnectAttr(dbc, SQL_ATTR_HB_LAZY_COMMIT_MS, &age, SQL_IS_UINTEGER, nullptr), SQL_SUCCESS);
  EXPECT_EQ(age, 1u);
}

TEST_F(Commits, SafeTransactionsCommitEveryStatement) {
  open(true);
  insert(1);
  EXPECT_EQ(outside(), 1);
  // Bulk additions too.
  SQLHSTMT s = new_stmt();
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)SQL_CONCUR_LOCK, SQL_IS_INTEGER);
  ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"select a from t where 1 = 0", SQL_NTS), SQL_SUCCESS);
  SQLINTEGER a = 2;
  SQLLEN len = 4;
  SQLBindCol(s, 1, SQL_C_SLONG, &a, 4, &len);
  ASSERT_EQ(SQLBulkOperations(s, SQL_ADD), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(outside(), 2);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// With SafeTransactions=1 the release of an array's savepoint (or of the
// statements one text runs) is the commit. A commit that fails, as on a full
// disk, fails the call with the driver's diagnostic, keeps none of the
// changes, and leaves no transaction open for the next statement to join.
TEST_F(Commits, ACommitThatFailsIsAnErrorAndLeavesNothingOpen) {
  FailingDisk disk;
  open(true);
  SQLHSTMT array = new_stmt();
  ASSERT_EQ(SQLPrepare(array, (SQLCHAR*)"insert into t (a) values (?)", SQL_NTS), SQL_SUCCESS);
  SQLINTEGER values[20];
  SQLUSMALLINT status[20];
  for (int i = 0; i < 20; ++i) values[i] = 100 + i;
  SQLSetStmtAttr(array, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)20, 0);
  SQLSetStmtAttr(array, SQL_ATTR_PARAM_STATUS_PTR, status, 0);
  ASSERT_EQ(SQLBindParameter(array, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, values, 0, nullptr),
            SQL_SUCCESS);
  struct Change {
    const char* what;
    std::function<SQLRETURN()> run;
  };
  const Change changes[] = {
      {"an array of parameters", [&] { return SQLExecute(array); }},
      {"the statements of one text", [&] { return exec("alter table t add b integer, c integer"); }},
  };
  int a = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    disk.fill();
    EXPECT_EQ(change.run(), SQL_ERROR);
    EXPECT_GT(disk.refused_writes(), 0);
    disk.empty();
    insert(++a);
    // Only that row: the failed change is gone, and the row was committed
    // at once rather than joining a transaction the failure left open.
    EXPECT_EQ(outside(), a);
  }
  std::string state;
  SQLINTEGER native = 0;
  const std::string message = diag(SQL_HANDLE_STMT, array, &native, &state);
  EXPECT_EQ(state, "HY000") << message;
  EXPECT_NE(message.find("disk is full"), std::string::npos) << message;
  EXPECT_EQ(status[0], SQL_PARAM_ERROR);
  EXPECT_EQ(status[19], SQL_PARAM_ERROR);
  EXPECT_EQ(exec("select b from t"), SQL_ERROR);  // the columns were not added
  SQLFreeHandle(SQL_HANDLE_STMT, array);
}

TEST_F(Commits, ExplicitTransactionsCommitAndRollBack) {
  for (bool safe : {false, true}) {
    SCOPED_TRACE(safe ? "SafeTransactions=1" : "SafeTransactions=0");
    if (connected) {
      ASSERT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
      connected = false;
      path = hbtest::make_temp_dir("again") + "/hb_data.mdb";
    }
    open(safe);
    SQLHDBC other = connect_another();
    SQLUSMALLINT capable = 0;
    ASSERT_EQ(SQLGetInfo(dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr), SQL_SUCCESS);
    EXPECT_EQ(capable, SQL_TC_ALL);
    ASSERT_EQ(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, SQL_IS_UINTEGER),
              SQL_SUCCESS)
        << diag(SQL_HANDLE_DBC, dbc);
    insert(1);
    insert(2);
    EXPECT_EQ(count(dbc), 2);  // the transaction sees its own changes
    EXPECT_EQ(count(other), 0);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(count(other), 2);
    insert(3);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env, SQL_ROLLBACK), SQL_SUCCESS);
    EXPECT_EQ(count(dbc), 2);
    EXPECT_EQ(count(other), 2);
    // A disconnect does not end a transaction that holds changes.
    insert(4);
    EXPECT_EQ(SQLDisconnect(dbc), SQL_ERROR);
    std::string state;
    diag(SQL_HANDLE_DBC, dbc, nullptr, &state);
    EXPECT_EQ(state, "25000");
    // Back to auto-commit: the open transaction is committed.
    ASSERT_EQ(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, SQL_IS_UINTEGER),
              SQL_SUCCESS);
    EXPECT_EQ(count(other), 3);
    for (SQLHDBC o : others) {
      SQLDisconnect(o);
      SQLFreeHandle(SQL_HANDLE_DBC, o);
    }
    others.clear();
  }
}

}  // namespace
