// A writer that the kill test ends with SIGKILL: adds rows a = first, first+1,
// ... to table t through a keyset, as the engine adds records, and after each
// acknowledged addition writes the row's value and the monotonic time of the
// acknowledgement (two int64) to its standard output.
#include <hb_testing.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" const char* HbRootPath(void);

namespace {

int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool write_all(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(1, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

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
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)SQL_CONCUR_LOCK, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_USE_BOOKMARKS, (SQLPOINTER)SQL_UB_ON, SQL_IS_INTEGER);
  if (SQLExecDirect(s, (SQLCHAR*)"select a, b from t where 1 = 0", SQL_NTS) != SQL_SUCCESS) return 4;
  SQLINTEGER a = std::atoi(argv[1]);
  char b[] = "a row of the kill test";
  SQLLEN a_len = 4, b_len = sizeof b - 1;
  SQLBindCol(s, 1, SQL_C_BINARY, &a, 4, &a_len);
  SQLBindCol(s, 2, SQL_C_BINARY, b, b_len, &b_len);
  for (int i = 0; i < 10000000; ++i, ++a) {
    if (SQLBulkOperations(s, SQL_ADD) != SQL_SUCCESS) return 5;
    const int64_t ack[2] = {a, now_ns()};
    if (!write_all(ack, sizeof ack)) break;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return 0;
}
