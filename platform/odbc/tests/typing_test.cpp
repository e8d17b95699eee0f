// Computed columns typed by their expressions, as Access types them, before
// any row is read: the same whatever the rows hold, their order, a NULL
// first value or no row at all; and the dialect's operators that SQLite
// spells otherwise (& and /) or lacks (\ and ^).
#include <string>
#include <vector>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

class Typing : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    ASSERT_EQ(
        exec("create table t( k counter primary key, m text(50), n integer, x double, c currency, "
             "d datetime, b byte )"),
        SQL_SUCCESS)
        << last_message;
    ASSERT_EQ(
        exec("insert into t (m, n, x, c, d, b) values ('abc', 1, 0.5, 1.5, #1/2/2020 3:04:05#, 7)"),
        SQL_SUCCESS);
    ASSERT_EQ(
        exec("insert into t (m, n, x, c, d, b) values ('de', 2, 2.25, 0.25, #7/1/2021#, 200)"),
        SQL_SUCCESS);
    ASSERT_EQ(exec("insert into t (m, n, x, c, d, b) values (null, 3, -1, -2, null, 0)"),
              SQL_SUCCESS);
  }
  struct described {
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
  };
  static described describe(SQLHSTMT h) {
    described d;
    EXPECT_EQ(SQLDescribeCol(h, 1, nullptr, 0, nullptr, &d.type, &d.size, &d.digits, nullptr),
              SQL_SUCCESS);
    return d;
  }
  // The first column of each row as text.
  static std::vector<std::string> rows(SQLHSTMT h) {
    std::vector<std::string> out;
    char buf[128];
    SQLLEN ind = 0;
    while (SQLFetch(h) == SQL_SUCCESS) {
      SQLGetData(h, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
      out.push_back(ind == SQL_NULL_DATA ? "<null>" : buf);
    }
    return out;
  }
};

using strings = std::vector<std::string>;

// Each expression over the three rows in key order, described prepared and
// run on every kind of cursor, and the texts it gives.
TEST_F(Typing, ComputedColumnsAreTypedByTheirExpressions) {
  struct Case {
    const char* expression;
    SQLSMALLINT type;
    SQLULEN size;
    strings shown;
  };
  const Case cases[] = {
      {"count(*)", SQL_INTEGER, 10, {"3"}},
      {"sum(n)", SQL_BIGINT, 19, {"6"}},
      {"avg(n)", SQL_DOUBLE, 15, {"2"}},
      {"max(n)", SQL_INTEGER, 10, {"3"}},
      {"min(m)", SQL_VARCHAR, 50, {"abc"}},
      {"max(b)", SQL_TINYINT, 3, {"200"}},
      {"n + 1", SQL_BIGINT, 19, {"2", "3", "4"}},
      {"count(*) * 100000000", SQL_BIGINT, 19, {"300000000"}},
      {"1.5 * 2", SQL_DOUBLE, 15, {"3", "3", "3"}},
      {"x * n", SQL_DOUBLE, 15, {"0.5", "4.5", "-3"}},
      {"7 / 2", SQL_DOUBLE, 15, {"3.5", "3.5", "3.5"}},
      {"n / 2", SQL_DOUBLE, 15, {"0.5", "1", "1.5"}},
      {"n mod 2", SQL_INTEGER, 10, {"1", "0", "1"}},
      {"-n", SQL_INTEGER, 10, {"-1", "-2", "-3"}},
      {"len(m)", SQL_INTEGER, 10, {"3", "2", "<null>"}},
      {"'x' & m", SQL_VARCHAR, 255, {"xabc", "xde", "x"}},
      {"m & n & 'z'", SQL_VARCHAR, 255, {"abc1z", "de2z", "3z"}},
      {"m || 'd'", SQL_VARCHAR, 255, {"abcd", "ded", "<null>"}},
      {"cstr(n)", SQL_VARCHAR, 255, {"1", "2", "3"}},
      {"iif(n = 1, 1, 2.5)", SQL_DOUBLE, 15, {"1", "2.5", "2.5"}},
      {"iif(n = 1, null, 5)", SQL_INTEGER, 10, {"<null>", "5", "5"}},
      {"iif(n = 3, b, 70000)", SQL_INTEGER, 10, {"70000", "70000", "0"}},
      {"iif(n = 1, 'one', m)", SQL_VARCHAR, 255, {"one", "de", "<null>"}},
      {"n > 1", SQL_INTEGER, 10, {"0", "-1", "-1"}},
      {"c", SQL_DECIMAL, 19, {"1.5", "0.25", "-2"}},
      {"c + 1", SQL_DECIMAL, 19, {"2.5", "1.25", "-1"}},
      {"c * 2", SQL_DECIMAL, 19, {"3", "0.5", "-4"}},
      {"c * x", SQL_DOUBLE, 15, {"0.75", "0.5625", "2"}},
      {"sum(c)", SQL_DECIMAL, 19, {"-0.25"}},
      {"avg(c)", SQL_DECIMAL, 19, {"-0.0833"}},
      {"d + 1", SQL_TYPE_TIMESTAMP, 23, {"2020-01-03 03:04:05", "2021-07-02 00:00:00", "<null>"}},
      {"max(d)", SQL_TYPE_TIMESTAMP, 23, {"2021-07-01 00:00:00"}},
      {"cdate(n)",
       SQL_TYPE_TIMESTAMP,
       23,
       {"1899-12-31 00:00:00", "1900-01-01 00:00:00", "1900-01-02 00:00:00"}},
      {"null", SQL_VARCHAR, 255, {"<null>", "<null>", "<null>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::string sql = std::string("select ") + c.expression + " from t order by k";
    for (SQLULEN cursor : {SQL_CURSOR_FORWARD_ONLY, SQL_CURSOR_STATIC, SQL_CURSOR_KEYSET_DRIVEN}) {
      for (bool run : {false, true}) {
        SQLHSTMT h = new_stmt();
        SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)cursor, SQL_IS_INTEGER);
        ASSERT_EQ(SQLPrepare(h, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_SUCCESS)
            << diag(SQL_HANDLE_STMT, h);
        if (run) {
          ASSERT_EQ(SQLExecute(h), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
        }
        const described d = describe(h);
        EXPECT_EQ(d.type, c.type) << cursor;
        EXPECT_EQ(d.size, c.size) << cursor;
        if (run) {
          EXPECT_EQ(rows(h), c.shown) << cursor;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, h);
      }
    }
  }
}

// The type does not follow the rows: another order, a NULL first value or
// no row at all leave it as the expression gives it.
TEST_F(Typing, RowsDoNotChangeAColumnsType) {
  struct Case {
    const char* sql;
    SQLSMALLINT type;
    strings shown;
  };
  const Case cases[] = {
      {"select iif(n = 1, 1, 2.5) from t order by n desc", SQL_DOUBLE, {"2.5", "2.5", "1"}},
      {"select iif(n = 1, 1, 2.5) from t where n = 1", SQL_DOUBLE, {"1"}},
      {"select iif(n = 1, null, 5) from t order by n", SQL_INTEGER, {"<null>", "5", "5"}},
      {"select sum(n) from t where n > 5", SQL_BIGINT, {"<null>"}},
      {"select avg(x) from t where n > 5", SQL_DOUBLE, {"<null>"}},
      {"select n / 2 from t where n > 5", SQL_DOUBLE, {}},
      {"select 'x' & m from t where n > 5", SQL_VARCHAR, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    SQLHSTMT h = new_stmt();
    ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)c.sql, SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
    EXPECT_EQ(describe(h).type, c.type);
    EXPECT_EQ(rows(h), c.shown);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
}

// & joins texts (a NULL as an empty text, NULL when every operand is one),
// binding looser than arithmetic and tighter than comparisons; / divides as
// real numbers; \ and ^ are refused rather than run as other operators.
TEST_F(Typing, TheDialectsOperatorsDoWhatAccessDoes) {
  struct Case {
    const char* sql;
    strings shown;  // empty with state: refused
    const char* state;
  };
  const Case cases[] = {
      {"select 'x' & m from t order by k", {"xabc", "xde", "x"}, ""},
      {"select m & null from t where n = 3", {"<null>"}, ""},
      {"select n + 1 & 'a' from t where n = 1", {"2a"}, ""},
      {"select count(*) from t where m & 'c' = 'abcc'", {"1"}, ""},
      {"select (m & 'x') & (n & 'y') from t where n = 2", {"dex2y"}, ""},
      {"select iif(n = 1, 'a' & 'b', 'c') from t where n = 1", {"ab"}, ""},
      {"select 7/2, 1/4 from t where n = 1", {"3.5"}, ""},
      {"select n / 2 * 2 from t where n = 3", {"3"}, ""},
      {"select 2 * 3 / 4 from t where n = 3", {"1.5"}, ""},
      {"select 7 \\ 2 from t", {}, "42000"},
      {"select 2 ^ 3 from t", {}, "42000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    SQLHSTMT h = new_stmt();
    const SQLRETURN rc = SQLExecDirect(h, (SQLCHAR*)c.sql, SQL_NTS);
    if (*c.state) {
      EXPECT_EQ(rc, SQL_ERROR);
      std::string state;
      diag(SQL_HANDLE_STMT, h, nullptr, &state);
      EXPECT_EQ(state, c.state);
    } else {
      ASSERT_EQ(rc, SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
      EXPECT_EQ(rows(h), c.shown);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
}

}  // namespace
