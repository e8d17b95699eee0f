// The log database of an ODBC benchmark: a new file in the benchmark's
// root, made and registered as the data source "Harbelt Database" as the
// engine registers it (SafeTransactions=0), and one connection to it,
// closed when it goes.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <string>

class odbc_bench_source {
 public:
  explicit odbc_bench_source(const std::string& file) {
    const bool made = config("CREATE_DB=\"" + file + "\" General$$") &&
                      config("DSN=Harbelt Database$ DBQ=" + file + "$ Exclusive=0$ SafeTransactions=0$ MaxBufferSize=1024$$");
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, SQL_IS_INTEGER);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    connected_ = made && SQL_SUCCEEDED(SQLConnect(dbc_, (SQLCHAR*)"Harbelt Database", SQL_NTS, (SQLCHAR*)"Admin",
                                                  SQL_NTS, (SQLCHAR*)"", SQL_NTS));
  }
  ~odbc_bench_source() {
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  odbc_bench_source(const odbc_bench_source&) = delete;
  odbc_bench_source& operator=(const odbc_bench_source&) = delete;
  bool ok() const { return connected_; }
  SQLHDBC dbc() const { return dbc_; }
  // Runs a statement on a handle of its own; true when it succeeded or
  // touched no row.
  static bool exec(SQLHDBC dbc, const char* sql) {
    SQLHSTMT s;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
    const SQLRETURN rc = SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  }

 private:
  // The installer's attributes, '$' standing for each NUL.
  static bool config(std::string attrs) {
    for (auto& c : attrs)
      if (c == '$') c = '\0';
    return SQLConfigDataSource(nullptr, ODBC_ADD_DSN, "Microsoft Access Driver (*.mdb)", attrs.c_str());
  }
  SQLHENV env_ = nullptr;
  SQLHDBC dbc_ = nullptr;
  bool connected_ = false;
};
