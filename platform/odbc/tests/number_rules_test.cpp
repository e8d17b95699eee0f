// The dialect's numbers as Access computes them: arithmetic and rounding,
// yes/no values, and numbers put into whole-number columns. Each row is a
// form a client writes, with Access's answer or the error it gives.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "odbc_fixture.h"

using namespace odbctest;

namespace {

class NumberRules : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    for (const char* sql :
         {"create table one( x integer )", "insert into one values (7)", "create table t( v integer, n text(5) )",
          "insert into t values (1, 'a')", "insert into t values (3, 'c')", "insert into t values (2, 'b')",
          "insert into t values (3, 'd')", "insert into t values (4, 'e')", "create table y( id integer, f yesno )",
          "create table w( id integer, l long, s short, b byte, d double )"})
      ASSERT_EQ(exec(sql), SQL_SUCCESS) << sql << ": " << last_message;
  }
  // Every row of a statement (columns joined by ";", rows by "|"), or the
  // state of its error in brackets, whether it comes at the execution or at
  // a fetch. p, when given, is bound to the first marker.
  std::string answer(const std::string& sql, SQLSMALLINT c_type = 0, const void* p = nullptr, SQLLEN length = 0) {
    SQLHSTMT h = new_stmt();
    SQLRETURN rc = SQLPrepare(h, (SQLCHAR*)sql.c_str(), SQL_NTS);
    SQLLEN indicator = length;
    if (rc == SQL_SUCCESS && c_type)
      rc = SQLBindParameter(h, 1, SQL_PARAM_INPUT, c_type, SQL_VARCHAR, 40, 0, const_cast<void*>(p),
                            std::max<SQLLEN>(length, 0), &indicator);
    if (SQL_SUCCEEDED(rc)) rc = SQLExecute(h);
    return rows_or_state(h, rc);
  }
  struct Case {
    const char* sql;
    const char* access;  // Access's answer, or the state of its error in brackets
  };
  void check(const Case& c) { EXPECT_EQ(answer(c.sql), c.access) << c.sql; }
};

// Division and Mod refuse a zero divisor, Mod takes whole numbers, + joins
// two texts, Round rounds half to even, Format formats or refuses, and TOP
// keeps the rows that tie with its last one.
TEST_F(NumberRules, ArithmeticAndRoundingAsAccessComputes) {
  const Case cases[] = {
      {"select 1/0 from one", "[22012]"},
      {"select x / (x - 7) from one", "[22012]"},
      {"select x mod 0 from one", "[22012]"},
      {"select 7.5 mod 2, 6.5 mod 4, -7.5 mod 2, x mod 2.5 from one", "0;2;0;1"},
      {"select x mod 3 * 2 from one", "1"},
      {"select 'abc' + 'def', n + 'x', 'a' + n + 'b' from t where v = 1", "abcdef;ax;aab"},
      {"select 'abc' + 1 from one", "[42000]"},
      {"select round(2.5, 0), round(-2.5, 0), round(0.125, 2), round(2.675, 2), round(3.5) from one",
       "2;-2;0.12;2.68;4"},
      {"select format(46370.75, 'yyyy-mm-dd hh:nn'), format(1234.5, '0.00'), format(1234.5, '#,##0.00') from one",
       "2026-12-14 18:00;1234.50;1,234.50"},
      {"select format(-0.125, '0.0%'), format(0, '0.0;(0.0);\"zero\"'), format(-2, '0;(0)'), format(x, 'Yes/No') "
       "from one",
       "-12.5%;zero;(2);Yes"},
      {"select format(46370, 'dddd d mmmm yyyy'), format(0.75, 'h:nn AM/PM') from one",
       "Monday 14 December 2026;6:00 PM"},
      {"select format(x, 'bogus') from one", "[42000]"},
      {"select format(x, 'Short Date') from one", "[42000]"},
      {"select top 3 v, n from t order by v", "1;a|2;b|3;c|3;d"},
      {"select top 50 percent v from t order by v", "1|2|3|3"},
  };
  for (const Case& c : cases) check(c);
  // Functions the dialect does not have stay refused.
  for (const char* sql : {"select left('abc', 1) from one", "select year(now()) from one"})
    EXPECT_EQ(answer(sql), "[42000]") << sql;
}

// True is -1, and so is every yes/no value that holds Yes, however it was
// written: it reads -1 and is found by = -1 and = true.
TEST_F(NumberRules, YesIsMinusOne) {
  EXPECT_EQ(answer("select true, false, x from one where true = -1"), "-1;0;7");
  const unsigned char bit = 1;
  const SQLINTEGER five = 5;
  struct Written {
    const char* sql;
    SQLSMALLINT c_type;
    const void* value;
    SQLLEN length;
  };
  const Written forms[] = {
      {"insert into y values (1, true)", 0, nullptr, 0},
      {"insert into y values (2, 1)", 0, nullptr, 0},
      {"insert into y (id, f) values (3, ?)", SQL_C_BIT, &bit, 1},
      {"insert into y (id, f) values (4, ?)", SQL_C_SLONG, &five, 4},
      {"insert into y (id, f) values (5, ?)", SQL_C_CHAR, "1", SQL_NTS},
      {"insert into y (id, f) select 6, x from one", 0, nullptr, 0},
  };
  int id = 0;
  for (const Written& w : forms) {
    ++id;
    SCOPED_TRACE(w.sql);
    EXPECT_EQ(answer(w.sql, w.c_type, w.value, w.length), "");
    const std::string row = std::to_string(id);
    EXPECT_EQ(answer("select f from y where id = " + row), "-1");
    EXPECT_EQ(answer("select count(*) from y where f = -1 and id = " + row), "1");
    EXPECT_EQ(answer("select count(*) from y where f = true and id = " + row), "1");
  }
  // A file made before kept Yes as 1: it reads -1 all the same.
  ASSERT_TRUE(exec_on_file("insert into y values (9, 1)"));
  EXPECT_EQ(answer("select f from y where id = 9"), "-1");
}

// A real number put into a long, short or byte column is rounded half to
// even, as a literal, a text, a parameter, a computed value or a row
// copied; a NaN is refused rather than kept as NULL.
TEST_F(NumberRules, NumbersIntoWholeColumnsAreRoundedHalfToEven) {
  const double half = 2.5, byte_top = 255.4, nan = std::numeric_limits<double>::quiet_NaN();
  const unsigned char nan_bytes[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
  struct Written {
    const char* sql;
    SQLSMALLINT c_type;
    const void* value;
    SQLLEN length;
    const char* kept;  // l, s, b, d of the row, or the state of the error
  };
  const Written forms[] = {
      {"insert into w values (1, 2.7, -2.7, 2.5, 0)", 0, nullptr, 0, "3;-3;2;0"},
      {"insert into w values (2, '3.9', '-3.5', '0.5', 0)", 0, nullptr, 0, "4;-4;0;0"},
      {"insert into w (id, l) values (3, ?)", SQL_C_DOUBLE, &half, 8, "2;null;null;null"},
      {"insert into w (id, s) values (4, ?)", SQL_C_CHAR, "-2.7", SQL_NTS, "null;-3;null;null"},
      {"insert into w (id, b) values (5, ?)", SQL_C_DOUBLE, &byte_top, 8, "null;null;255;null"},
      {"insert into w (id, l, d) select 6, x / 2, x / 2 from one", 0, nullptr, 0, "4;null;null;3.5"},
      {"insert into w (id, d) values (7, ?)", SQL_C_DOUBLE, &nan, 8, "[22003]"},
      {"insert into w (id, d) values (7, ?)", SQL_C_BINARY, nan_bytes, 8, "[22003]"},
      {"-- a note first\ninsert into w values (8, 2.5, 3.5, 254.5, 0)", 0, nullptr, 0, "2;4;254;0"},
  };
  for (const Written& w : forms) {
    SCOPED_TRACE(w.sql);
    const std::string result = answer(w.sql, w.c_type, w.value, w.length);
    if (w.kept[0] == '[' || result != "") {
      EXPECT_EQ(result, w.kept[0] == '[' ? w.kept : "");
      continue;
    }
    const std::string id = std::string(w.sql).substr(std::string(w.sql).find_first_of("0123456789"), 1);
    EXPECT_EQ(answer("select l, s, b, d from w where id = " + id), w.kept);
  }
  EXPECT_EQ(answer("select count(*) from w where id = 7"), "0");
  ASSERT_EQ(answer("update w set l = 7.5, s = s + 0.5 where id = 4"), "");
  EXPECT_EQ(answer("select l, s from w where id = 4"), "8;-2");
  // A column whose name is not plain ASCII takes the same rule.
  ASSERT_EQ(answer("create table maße( id integer, höhe long )"), "");
  ASSERT_EQ(answer("insert into maße (id, höhe) values (1, 2.5)"), "");
  EXPECT_EQ(answer("select höhe from maße"), "2");
}

// The record set's additions take the same rules: a real into a long
// column rounded, a NaN refused, Yes kept as -1.
TEST_F(NumberRules, BulkAdditionsKeepNumbersAsStatementsDo) {
  SQLHSTMT h = new_stmt();
  SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER);
  SQLSetStmtAttr(h, SQL_ATTR_CONCURRENCY, (SQLPOINTER)SQL_CONCUR_LOCK, SQL_IS_INTEGER);
  ASSERT_EQ(exec("alter table w add f yesno"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select id, l, d, f from w", SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
  SQLINTEGER id = 1;
  double l = 6.5, d = std::numeric_limits<double>::quiet_NaN();
  unsigned char f = 1;
  SQLLEN four = 4, eight = 8, one = 1;
  SQLBindCol(h, 1, SQL_C_SLONG, &id, 4, &four);
  SQLBindCol(h, 2, SQL_C_DOUBLE, &l, 8, &eight);
  SQLBindCol(h, 3, SQL_C_DOUBLE, &d, 8, &eight);
  SQLBindCol(h, 4, SQL_C_BINARY, &f, 1, &one);
  EXPECT_EQ(SQLBulkOperations(h, SQL_ADD), SQL_ERROR);
  std::string state;
  diag(SQL_HANDLE_STMT, h, nullptr, &state);
  EXPECT_EQ(state, "22003");
  d = 1;
  ASSERT_EQ(SQLBulkOperations(h, SQL_ADD), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  EXPECT_EQ(answer("select id, l, d, f, f * 1 from w"), "1;6;1;-1;-1");
}

}  // namespace
