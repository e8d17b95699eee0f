// The ODBC tests' fixture: a data source in the root and the installer's errors.
#include <hb_testing.h>

#include "odbc_fixture.h"

#include <odbcinst.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "hb_test.h"

// Runs the layer's root preparation (ODBCSYSINI, ODBCINI, odbcinst.ini).
extern "C" const char* HbRootPath(void);

namespace odbctest {

std::string installer_error() {
  DWORD code = 0;
  char msg[512] = {0};
  WORD len = 0;
  if (SQLInstallerError(1, &code, msg, sizeof msg, &len) != SQL_SUCCESS) return {};
  return msg;
}

namespace {
// A "$" stands for NUL, since a C string literal joined to a std::string stops at its first NUL.
// The installer takes a list of NUL-ended attributes closed by an empty one, so "A=1$ B=2$$" ends
// both the last attribute and the list. No path passed in may contain a "$" of its own.
bool config(const std::string& attributes_with_dollars) {
  std::string a = attributes_with_dollars;
  for (auto& c : a)
    if (c == '$') c = '\0';
  return SQLConfigDataSource(nullptr, ODBC_ADD_DSN, kDriver, a.c_str()) != 0;
}
}  // namespace

bool create_db(const std::string& path) { return config("CREATE_DB=\"" + path + "\" General$$"); }

bool compact_db(const std::string& path, const std::string& target) {
  return config("\"COMPACT_DB=\"" + path + "\" \"" + target + "\" General$$");
}

bool repair_db(const std::string& path) { return config("REPAIR_DB=\"" + path + "\"$$"); }

bool add_data_source(const std::string& path, bool safe_transactions) {
  // For "/tmp/db/hb_data.mdb" this is "/tmp/db"; the path needs a slash, or the whole of it is
  // taken.
  std::string folder = path.substr(0, path.rfind('/'));
  return config(std::string("DSN=") + kDsn + "$ DESCRIPTION=Harbelt Database$ DBQ=" + path +
                "$ Exclusive=0$ Threads=5$ MaxScanRows=100$ FIL=MicrosoftAccess$ "
                "ExtendedAnsiSQL=0$ SafeTransactions=" + (safe_transactions ? "1" : "0") +
                "$ DEFAULTDIR=" + folder + "$ MaxBufferSize=1024$$");
}

namespace {

// Shared by the thread that steps a statement and the one in wait(). There is one for the process,
// so two StepSignals alive together would share a flag.
struct step_signal_state {
  std::atomic<bool> stepping{false};
  std::mutex mutex;
  std::condition_variable cv;
};
step_signal_state step_signal;

void stepping(sqlite3_context* context, int, sqlite3_value** a) {
  // Only the first call after a reset notifies; later rows cost one atomic exchange. The empty
  // lock below makes the notification wait until a waiter that saw the flag unset is really
  // asleep. Without it the notification could fall between that check and the sleep, and be lost.
  if (!step_signal.stepping.exchange(true)) {
    { std::lock_guard<std::mutex> lock(step_signal.mutex); }
    step_signal.cv.notify_all();
  }
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  sqlite3_result_double(context, std::fabs(sqlite3_value_double(a[0])));
}

// While registered, SQLite runs this on each connection as it opens.
int add_stepping(sqlite3* db, char**, const sqlite3_api_routines*) {
  // In place of SQLite's abs(), which the dialect calls by that name and
  // the driver never calls itself: a statement calls it as it calls any
  // function of the dialect's.
  return sqlite3_create_function(db, "abs", 1, SQLITE_UTF8, nullptr, stepping, nullptr, nullptr);
}

using auto_extension = void (*)();

}  // namespace

StepSignal::StepSignal() {
  // The flag outlives the object, so a step from an earlier test would otherwise satisfy wait() at
  // once.
  step_signal.stepping = false;
  sqlite3_auto_extension(reinterpret_cast<auto_extension>(add_stepping));
}

// Connections already open keep their abs(); only later ones go without.
StepSignal::~StepSignal() { sqlite3_cancel_auto_extension(reinterpret_cast<auto_extension>(add_stepping)); }

bool StepSignal::wait() {
  std::unique_lock<std::mutex> lock(step_signal.mutex);
  // The predicate also covers a step that came before the wait, which then returns at once.
  return step_signal.cv.wait_for(lock, std::chrono::minutes(1), [] { return step_signal.stepping.load(); });
}

std::string diag(SQLSMALLINT type, SQLHANDLE h, SQLINTEGER* native, std::string* state) {
  SQLCHAR st[6] = {0};
  SQLCHAR msg[1024] = {0};
  SQLINTEGER nat = 0;
  SQLSMALLINT len = 0;
  if (SQLGetDiagRec(type, h, 1, st, &nat, msg, sizeof msg, &len) != SQL_SUCCESS) return {};
  if (native) *native = nat;
  if (state) *state = reinterpret_cast<char*>(st);
  return std::string(reinterpret_cast<char*>(st)) + "(" + std::to_string(nat) + ") " +
         reinterpret_cast<char*>(msg);
}

void Odbc::SetUp() {
  // Must come before the first ODBC call, so that the driver manager finds the prepared settings.
  HbRootPath();
  path = hbtest::make_temp_dir("db") + "/hb_data.mdb";
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_SUCCESS);
  ASSERT_EQ(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                          SQL_IS_INTEGER),
            SQL_SUCCESS);
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
}

void Odbc::TearDown() {
  // Connections go before the environment they were allocated from, and each is disconnected
  // before it is freed. The checks below let this run after a SetUp() that stopped halfway.
  for (SQLHDBC other : others) {
    SQLDisconnect(other);
    SQLFreeHandle(SQL_HANDLE_DBC, other);
  }
  if (connected) SQLDisconnect(dbc);
  if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
}

SQLRETURN Odbc::connect() {
  SQLRETURN rc = SQLConnect(dbc, (SQLCHAR*)kDsn, SQL_NTS, (SQLCHAR*)"Admin", SQL_NTS,
                            (SQLCHAR*)"", SQL_NTS);
  connected = SQL_SUCCEEDED(rc);
  return rc;
}

SQLHDBC Odbc::connect_another() {
  SQLHDBC other = nullptr;
  EXPECT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env, &other), SQL_SUCCESS);
  EXPECT_EQ(SQLConnect(other, (SQLCHAR*)kDsn, SQL_NTS, (SQLCHAR*)"Admin", SQL_NTS, (SQLCHAR*)"", SQL_NTS),
            SQL_SUCCESS)
      << diag(SQL_HANDLE_DBC, other);
  // Kept even when the connection failed, so that TearDown() still frees the handle.
  others.push_back(other);
  return other;
}

void Odbc::open_new_database() {
  ASSERT_TRUE(create_db(path)) << installer_error();
  ASSERT_TRUE(add_data_source(path)) << installer_error();
  ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
}

std::string rows_or_state(SQLHSTMT h, SQLRETURN rc, std::string* message) {
  std::string out;
  SQLSMALLINT columns = 0;
  // A statement without a result set has no columns, so it is never fetched and gives "".
  if (SQL_SUCCEEDED(rc)) SQLNumResultCols(h, &columns);
  // rc takes over each fetch's result: the end of the rows leaves SQL_NO_DATA, while a failing
  // fetch leaves SQL_ERROR for the check below.
  while (SQL_SUCCEEDED(rc) && columns > 0 && (rc = SQLFetch(h)) == SQL_SUCCESS) {
    out += out.empty() ? "" : "|";
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      char text[128] = {0};
      SQLLEN ind = 0;
      SQLGetData(h, c, SQL_C_CHAR, text, sizeof text, &ind);
      out += (c > 1 ? ";" : "") + std::string(ind == SQL_NULL_DATA ? "null" : text);
    }
  }
  if (rc == SQL_ERROR) {
    std::string state;
    const std::string text = diag(SQL_HANDLE_STMT, h, nullptr, &state);
    if (message) *message = text;
    // Replaces any rows already read, so an error at the third fetch gives only its state, as
    // "[22012]".
    out = "[" + state + "]";
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return out;
}

SQLHSTMT Odbc::new_stmt() {
  SQLHSTMT s = nullptr;
  EXPECT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s), SQL_SUCCESS);
  return s;
}

bool Odbc::exec_on_file(const std::string& sql) {
  // An open write transaction on dbc would keep the second connection from writing.
  if (SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT) != SQL_SUCCESS) return false;
  sqlite3* raw = nullptr;
  bool done = sqlite3_open(path.c_str(), &raw) == SQLITE_OK;
  if (done) {
    sqlite3_busy_timeout(raw, 5000);
    done = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Runs after a failed open too, as SQLite usually hands back a handle even then.
  sqlite3_close(raw);
  return done;
}

SQLRETURN Odbc::exec(const std::string& sql) {
  SQLHSTMT s = new_stmt();
  SQLRETURN rc = SQLExecDirect(s, (SQLCHAR*)sql.c_str(), SQL_NTS);
  // Cleared on every run, so a success leaves no error from an earlier statement.
  last_state.clear();
  last_native = 0;
  last_message.clear();
  // Read before the handle is freed, since its records go with it.
  if (rc == SQL_ERROR) last_message = diag(SQL_HANDLE_STMT, s, &last_native, &last_state);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  return rc;
}

}  // namespace odbctest
