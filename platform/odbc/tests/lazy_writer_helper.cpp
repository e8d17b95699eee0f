// A writer that the kill test ends with SIGKILL: adds rows a = first, first+1,
// ... to table t through a keyset, as the engine adds records, and reports on
// its standard output each acknowledged addition and, from the driver's commit
// watch, each group of held-back rows committed.
#include <hb_testing.h>
#include <signal.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstdlib>

#include "hbaccess.h"
#include "writer_events.h"

extern "C" const char* HbRootPath(void);

namespace {

// One record per write: the pipe keeps it whole against the committer
// thread's records.
bool send(writer_events::kind what, int64_t value) {
  const writer_events::record r{what, value};
  return ::write(1, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
}

// The writer's connection changes nothing but its own additions, so the
// driver's count of changes is the count of rows committed from the first on.
void committed(void*, long long changes) { send(writer_events::kind::committed, changes); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  signal(SIGPIPE, SIG_IGN);  // a reader that went away ends the loop
  HbRootPath();
  SQLHENV env = nullptr;
  SQLHDBC dbc = nullptr;
  SQLHSTMT s = nullptr;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, SQL_IS_INTEGER);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)"Harbelt Database", SQL_NTS, (SQLCHAR*)"Admin", SQL_NTS,
                                (SQLCHAR*)"", SQL_NTS)))
    return 3;
  HB_COMMIT_WATCH watch{committed, nullptr};
  if (SQLSetConnectAttr(dbc, SQL_ATTR_HB_COMMIT_WATCH, &watch, SQL_IS_POINTER) != SQL_SUCCESS) return 4;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)SQL_CONCUR_LOCK, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_USE_BOOKMARKS, (SQLPOINTER)SQL_UB_ON, SQL_IS_INTEGER);
  if (SQLExecDirect(s, (SQLCHAR*)"select a, b from t where 1 = 0", SQL_NTS) != SQL_SUCCESS) return 5;
  SQLINTEGER a = std::atoi(argv[1]);
  char b[] = "a row of the kill test";
  SQLLEN a_len = 4, b_len = sizeof b - 1;
  SQLBindCol(s, 1, SQL_C_BINARY, &a, 4, &a_len);
  SQLBindCol(s, 2, SQL_C_BINARY, b, b_len, &b_len);
  for (int i = 0; i < 10000000; ++i, ++a) {
    if (SQLBulkOperations(s, SQL_ADD) != SQL_SUCCESS) return 6;
    if (!send(writer_events::kind::acknowledged, a)) break;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return 0;
}
