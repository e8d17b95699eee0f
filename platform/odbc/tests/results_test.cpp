// What a client reads back through unixODBC: its own changes while other
// cursors of its connection stay open, computed columns typed by their
// values, exact currency, sizes and ranges enforced, and dates to the
// millisecond.
#include <cstring>
#include <string>
#include <vector>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

class Results : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
  }
  void TearDown() override {
    for (SQLHSTMT h : handles) SQLFreeHandle(SQL_HANDLE_STMT, h);
    Odbc::TearDown();
  }
  SQLHSTMT stmt() {
    handles.push_back(new_stmt());
    return handles.back();
  }
  // Column 1 of every row a statement gives on h, as text.
  std::vector<std::string> column(SQLHSTMT h, const std::string& sql) {
    std::vector<std::string> out;
    SQLFreeStmt(h, SQL_CLOSE);
    if (SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS) != SQL_SUCCESS) {
      out.push_back("error " + diag(SQL_HANDLE_STMT, h));
      return out;
    }
    char buf[256];
    SQLLEN ind = 0;
    while (SQLFetch(h) == SQL_SUCCESS) {
      SQLGetData(h, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
      out.push_back(ind == SQL_NULL_DATA ? "<null>" : buf);
    }
    SQLFreeStmt(h, SQL_CLOSE);
    return out;
  }
  std::vector<SQLHSTMT> handles;
};

using strings = std::vector<std::string>;

// A select left open with one row fetched, as a Perl program keeps one
// while it writes: the connection's other statements still see each change.
TEST_F(Results, OwnChangesShowWhileAnotherCursorIsOpen) {
  ASSERT_EQ(exec("create table t( k counter primary key, n integer )"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("insert into t (n) values (1)"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into t (n) values (10)"), SQL_SUCCESS);
  SQLHSTMT open = stmt();
  ASSERT_EQ(SQLExecDirect(open, (SQLCHAR*)"select n from t order by k", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(open), SQL_SUCCESS);

  SQLHSTMT other = stmt();
  ASSERT_EQ(SQLExecDirect(other, (SQLCHAR*)"insert into t (n) values (2)", SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(column(other, "select n from t where n < 10 order by n"), (strings{"1", "2"}));
  ASSERT_EQ(exec("create table u( m integer )"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("insert into u (m) values (5)"), SQL_SUCCESS) << last_message;
  EXPECT_EQ(column(other, "select m from u"), strings{"5"});
  // A third cursor opened while two are open sees them too.
  SQLHSTMT third = stmt();
  ASSERT_EQ(SQLExecDirect(third, (SQLCHAR*)"select m from u", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(third), SQL_SUCCESS);
  ASSERT_EQ(exec("update u set m = 6"), SQL_SUCCESS);
  EXPECT_EQ(column(other, "select m from u"), strings{"6"});

  // The first cursor goes on from where it was.
  SQLINTEGER n = 0;
  SQLLEN ind = 0;
  ASSERT_EQ(SQLFetch(open), SQL_SUCCESS);
  ASSERT_EQ(SQLGetData(open, 1, SQL_C_SLONG, &n, 0, &ind), SQL_SUCCESS);
  EXPECT_EQ(n, 10);
}

}  // namespace

namespace {

// Each computed column is typed by the value SQLite gives it; a column
// keeps its declared type and size.
TEST_F(Results, ComputedColumnsAreTypedByTheirValues) {
  ASSERT_EQ(exec("create table t( k counter primary key, m text(50), n integer, x double )"), SQL_SUCCESS);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(exec("insert into t (m, n, x) values ('abc', 7, 0.5)"), SQL_SUCCESS);
  struct Case {
    const char* expression;
    SQLSMALLINT type;
    SQLULEN size;
    const char* shown;
  };
  const Case cases[] = {
      {"count(*)", SQL_INTEGER, 10, "50"},
      {"sum(n)", SQL_INTEGER, 10, "350"},
      {"max(n)", SQL_INTEGER, 10, "7"},
      {"min(m)", SQL_VARCHAR, 50, "abc"},
      {"1 + 1", SQL_INTEGER, 10, "2"},
      {"1.5 * 2", SQL_DOUBLE, 15, "3"},
      {"len(m)", SQL_INTEGER, 10, "3"},
      {"sum(x)", SQL_DOUBLE, 15, "25"},
      {"count(*) * 100000000", SQL_BIGINT, 19, "5000000000"},
      {"m || 'd'", SQL_VARCHAR, 255, "abcd"},
      {"m", SQL_VARCHAR, 50, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::string sql = std::string("select ") + c.expression + " from t";
    // Described once prepared, and again once run.
    for (bool run : {false, true}) {
      SQLHSTMT h = stmt();
      ASSERT_EQ(SQLPrepare(h, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
      if (run) {
        ASSERT_EQ(SQLExecute(h), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
      }
      SQLSMALLINT type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      ASSERT_EQ(SQLDescribeCol(h, 1, nullptr, 0, nullptr, &type, &size, &digits, &nullable), SQL_SUCCESS);
      EXPECT_EQ(type, c.type);
      EXPECT_EQ(size, c.size);
      if (run) {
        char buf[64] = {0};
        SQLLEN ind = 0;
        ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
        ASSERT_EQ(SQLGetData(h, 1, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_SUCCESS);
        EXPECT_STREQ(buf, c.shown);
      }
    }
  }
  // The catalogue gives a text column its declared size.
  SQLHSTMT h = stmt();
  ASSERT_EQ(SQLColumns(h, nullptr, 0, nullptr, 0, (SQLCHAR*)"t", SQL_NTS, (SQLCHAR*)"m", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  SQLINTEGER size = 0;
  SQLLEN ind = 0;
  ASSERT_EQ(SQLGetData(h, 7, SQL_C_SLONG, &size, 0, &ind), SQL_SUCCESS);
  EXPECT_EQ(size, 50);
}

}  // namespace
