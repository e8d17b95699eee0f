// Values as Access types them: what a date, number or GUID column takes,
// dates as literals and in arithmetic, the functions whose SQLite namesakes
// answer otherwise, declared references, and a statement text holding a
// NUL. Each row is a form a client writes, with Access's answer or the
// state of the error it gives, tried in the shapes a client writes it in.
#include <cmath>
#include <limits>
#include <string>

#include "hbaccess.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

class AccessValues : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    for (const char* sql : {"create table one( x integer )", "insert into one values (7)",
                            "create table v( id integer, d datetime, r double, g guid, b longbinary )",
                            "create table z( id integer )", "insert into z values (1)", "insert into z values (2)"})
      ASSERT_EQ(exec(sql), SQL_SUCCESS) << sql << ": " << last_message;
  }
  // Every row of a statement (columns joined by ";", rows by "|"), or the
  // state of its error in brackets. p, when given, is bound to the first
  // marker; restricted runs it as a statement from another process.
  std::string answer(const std::string& sql, SQLSMALLINT c_type = 0, const void* p = nullptr, SQLLEN length = 0,
                     bool restricted = false) {
    SQLHSTMT h = new_stmt();
    if (restricted) SQLSetStmtAttr(h, SQL_ATTR_HB_RESTRICTED_READ, (SQLPOINTER)1, SQL_IS_UINTEGER);
    SQLRETURN rc = SQLPrepare(h, (SQLCHAR*)sql.data(), static_cast<SQLINTEGER>(sql.size()));
    SQLLEN indicator = length;
    if (rc == SQL_SUCCESS && c_type)
      rc = SQLBindParameter(h, 1, SQL_PARAM_INPUT, c_type,
                            c_type == SQL_C_DOUBLE               ? SQL_DOUBLE
                            : c_type == SQL_C_TYPE_TIMESTAMP ? SQL_TYPE_TIMESTAMP
                                                                 : SQL_VARCHAR,
                            40, 0, const_cast<void*>(p), std::max<SQLLEN>(length, 0), &indicator);
    if (SQL_SUCCEEDED(rc)) rc = SQLExecute(h);
    return rows_or_state(h, rc);
  }
  // The SQL type a select's first column is described with.
  SQLSMALLINT described(const std::string& sql) {
    SQLHSTMT h = new_stmt();
    SQLSMALLINT type = 0;
    if (SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS) == SQL_SUCCESS)
      SQLDescribeCol(h, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return type;
  }
  struct Case {
    const char* sql;
    const char* access;  // Access's answer, or the state of its error in brackets
  };
};

// A text that is no date, number or GUID is refused by such a column,
// written as a literal, by an update, copied by insert ... select, or as a
// parameter; one that spells a value of the column's kind goes in as that
// value. Infinity is no number a DOUBLE keeps.
TEST_F(AccessValues, ColumnsTakeOnlyValuesOfTheirKind) {
  const Case refused[] = {
      {"insert into v (id, d) values (1, 'not a date')", "[22018]"},
      {"insert into v (id, r) values (1, 'xyz')", "[22018]"},
      {"insert into v (id, g) values (1, 'not a guid')", "[22018]"},
      {"insert into v (id, r) select 1, 'xyz' from one", "[22018]"},
      {"insert into v (id, r) values (1, 1e308 * 10)", "[22003]"},
      {"insert into v values (1, 'not a date', 1, null, null)", "[22018]"},
  };
  for (const Case& c : refused) EXPECT_EQ(answer(c.sql), c.access) << c.sql;
  EXPECT_EQ(answer("select count(*) from v"), "0");
  const Case taken[] = {
      {"insert into v (id, d, r, g) values (1, '12/1/2026 8:00', ' 2.5 ', '{0a0b0c0d-1111-2222-3333-44445555abcd}')",
       ""},
      {"insert into v (id, d, r) values (2, '2026-12-01 08:00:00.250', '3')", ""},
      {"update v set d = 'never' where id = 1", "[22018]"},
      {"update v set r = 'many' where id = 1", "[22018]"},
      {"update v set g = 'nothing' where id = 1", "[22018]"},
      {"select id, d, r, g from v order by id",
       "1;2026-12-01 08:00:00;2.5;{0A0B0C0D-1111-2222-3333-44445555ABCD}|2;2026-12-01 08:00:00.250;3;null"},
      {"select id from v where g = {guid {0A0B0C0D-1111-2222-3333-44445555ABCD}}", "1"},
      {"select id from v where d = #12/1/2026 8:00#", "1"},
  };
  for (const Case& c : taken) EXPECT_EQ(answer(c.sql), c.access) << c.sql;
  const char* guid = "{0A0B0C0D-1111-2222-3333-44445555abcd}";
  EXPECT_EQ(answer("select id from v where g = ?", SQL_C_CHAR, guid, SQL_NTS), "1");
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(answer("insert into v (id, r) values (3, ?)", SQL_C_DOUBLE, &infinity, 8), "[22003]");
  // Whole numbers beyond 64 bits give a Double.
  EXPECT_EQ(described("select 9223372036854775807 + 1 from one"), SQL_DOUBLE);
  EXPECT_EQ(answer("select 9223372036854775807 + 1 from one"), "9223372036854775808");
  EXPECT_EQ(answer("insert into v (id, b) values (4, 0x0506)"), "");
  EXPECT_EQ(answer("select b, len(b) from v where id = 4"), "0506;2");
}

// Date literals are dates: in arithmetic, beside other dates, in the OLE
// form on both sides of 30 December 1899, as parameters and reads have them.
TEST_F(AccessValues, DateLiteralsAreDatesOnBothSidesOfTheEpoch) {
  const Case cases[] = {
      {"select #1/1/2026# + 1 from one", "2026-01-02 00:00:00"},
      {"select iif(x is null, #1/1/2026#, #1/2/2026#) from one", "2026-01-02 00:00:00"},
      {"select round(#1/5/2026 10:00# - #1/1/2026#, 4) from one", "4.4167"},
      {"select x from one where x < -#1/1/1800#", "7"},
      {"insert into v (id, d) values (5, #12/29/1899 06:00#)", ""},
      {"insert into v (id, d) values (6, #1/1/1800 18:00#)", ""},
      {"select d from v where id = 5", "1899-12-29 06:00:00"},
      {"select d from v where id = 6", "1800-01-01 18:00:00"},
      {"select count(*) from v where d = #12/29/1899 06:00#", "1"},
      {"select (select d from v where id = 6) from one", "1800-01-01 18:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.sql), c.access) << c.sql;
    // A read from another process sees the same.
    if (std::string(c.sql).rfind("select", 0) == 0) {
      EXPECT_EQ(answer(c.sql, 0, nullptr, 0, true), c.access) << "restricted: " << c.sql;
    }
  }
  EXPECT_EQ(described("select #1/1/2026# + 1 from one"), SQL_TYPE_TIMESTAMP);
  EXPECT_EQ(described("select iif(x is null, #1/1/2026#, #1/2/2026#) from one"), SQL_TYPE_TIMESTAMP);
  EXPECT_EQ(described("select #1/5/2026# - #1/1/2026# from one"), SQL_DOUBLE);
  EXPECT_EQ(described("select time() from one"), SQL_TYPE_TIMESTAMP);
  // Read back as a parameter writes it.
  SQL_TIMESTAMP_STRUCT ts{1899, 12, 29, 6, 0, 0, 0};
  SQLHSTMT h = new_stmt();
  SQLLEN size = sizeof ts;
  ASSERT_EQ(SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &ts, sizeof ts,
                             &size),
            SQL_SUCCESS);
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select count(*) from v where d = ?", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  SQLINTEGER n = 0;
  SQLGetData(h, 1, SQL_C_SLONG, &n, 0, nullptr);
  EXPECT_EQ(n, 1);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
}

// A date read as a text (joined by &, given to CStr, UCase or LCase) shows
// in the General Date form of the default US settings, whichever way the
// date comes: a literal, a column, date arithmetic, a parameter, inside a
// subquery, on a connection of another process. The text reads back as the
// same date; a number stays its number's text.
TEST_F(AccessValues, DatesReadAsTextShowTheGeneralDateForm) {
  ASSERT_EQ(answer("insert into v (id, d) values (1, #12/1/2026 8:00#)"), "");
  ASSERT_EQ(answer("insert into v (id, d) values (2, #12/30/1899 18:30:05#)"), "");
  const Case cases[] = {
      {"select 'Connection at ' & #12/1/2026 8:00# from one", "Connection at 12/1/2026 8:00:00 AM"},
      {"select 'Connection at ' & d from v where id = 1", "Connection at 12/1/2026 8:00:00 AM"},
      {"select cstr(d) from v where id = 2", "6:30:05 PM"},
      {"select 'at ' & (select d from v where id = 1) from one", "at 12/1/2026 8:00:00 AM"},
      {"select cstr(#1/1/2026#) from one", "1/1/2026"},
      {"select cstr(#12/29/1899 06:00#) from one", "12/29/1899 6:00:00 AM"},
      {"select cstr(#1/1/2026 23:59:59# + 1) from one", "1/2/2026 11:59:59 PM"},
      {"select lcase(#1/1/2026 12:05#) & ucase(d) from v where id = 2", "1/1/2026 12:05:00 pm6:30:05 PM"},
      {"select cstr(iif(x = 7, #1/1/2026#, null)) & '; ' & cstr(x) & ' ' & 2.5 from one", "1/1/2026; 7 2.5"},
      {"select count(*) from v where d = cdate(cstr(d)) and d = datevalue(cstr(d)) + (d - int(d))", "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.sql), c.access) << c.sql;
    EXPECT_EQ(answer(c.sql, 0, nullptr, 0, true), c.access) << "restricted: " << c.sql;
    const std::string sql(c.sql);
    EXPECT_EQ(answer("select (" + sql + ") from z where id = 1"), c.access) << "in a subquery: " << c.sql;
  }
  // The text goes back into a date column as the same date.
  EXPECT_EQ(answer("insert into v (id, d) select id + 10, cstr(d) from v"), "");
  EXPECT_EQ(answer("select count(*) from v where d in (#12/1/2026 8:00#, #12/30/1899 18:30:05#)"), "4");
  // A date parameter, which no column types, joined into a text.
  SQL_TIMESTAMP_STRUCT ts{2026, 12, 1, 8, 0, 0, 0};
  SQLHSTMT h = new_stmt();
  SQLLEN size = sizeof ts;
  for (SQLUSMALLINT k : {1, 2, 3})
    ASSERT_EQ(SQLBindParameter(h, k, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &ts,
                               sizeof ts, &size),
              SQL_SUCCESS);
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select 'at ' & ?, cstr(?), (select ucase(?) from one) from one", SQL_NTS),
            SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  for (SQLUSMALLINT c : {1, 2, 3}) {
    char text[64] = {0};
    SQLGetData(h, c, SQL_C_CHAR, text, sizeof text, nullptr);
    EXPECT_EQ(std::string(text), c == 1 ? "at 12/1/2026 8:00:00 AM" : "12/1/2026 8:00:00 AM") << c;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  // A date parameter inside arithmetic or an iif joined into a text is a
  // date there too; a number bound to the same marker stays a number.
  const double number = 2.5;
  const struct {
    const char* sql;
    const void* value;
    const char* access;
  } bound[] = {
      {"select 'x' & (? + 1) from one", &ts, "x12/2/2026 8:00:00 AM"},
      {"select cstr(iif(x = 7, ?, null)) from one", &ts, "12/1/2026 8:00:00 AM"},
      {"select 'x' & (? + 1) from one", &number, "x3.5"},
  };
  for (const auto& c : bound) {
    const SQLSMALLINT type = c.value == &ts ? SQL_C_TYPE_TIMESTAMP : SQL_C_DOUBLE;
    const SQLLEN bytes = c.value == &ts ? sizeof ts : sizeof number;
    const std::string sql(c.sql);
    EXPECT_EQ(answer(sql, type, c.value, bytes), c.access) << c.sql;
    EXPECT_EQ(answer(sql, type, c.value, bytes, true), c.access) << "restricted: " << c.sql;
    EXPECT_EQ(answer("select (" + sql + ") from z where id = 1", type, c.value, bytes), c.access)
        << "in a subquery: " << c.sql;
  }
  // As pyodbc does: prepared, executed, the bindings reset, then fetched.
  h = new_stmt();
  SQLLEN length = sizeof ts;
  ASSERT_EQ(SQLPrepare(h, (SQLCHAR*)"select 'x' & (? + 1) from one", SQL_NTS), SQL_SUCCESS);
  SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19, 0, &ts, sizeof ts, &length);
  ASSERT_EQ(SQLExecute(h), SQL_SUCCESS);
  SQLFreeStmt(h, SQL_RESET_PARAMS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  char text[64] = {0};
  SQLGetData(h, 1, SQL_C_CHAR, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "x12/2/2026 8:00:00 AM");
  SQLFreeHandle(SQL_HANDLE_STMT, h);
}

// The functions the dialect names as SQLite names its own answer as
// Access's do, in a select, a subquery and a statement of another process.
TEST_F(AccessValues, FunctionsAnswerAsAccessDoes) {
  struct Call {
    const char* sql;
    const char* access;
    bool offered;  // to statements of another process
  } cases[] = {
      {"select instr('ABC', 'b'), instr(2, 'abcabc', 'C'), instr('Grüße', 'SSE'), instr('Grüße', 'ÜSS') from one",
       "2;3;0;0", false},
      {"select instr('Ärger', 'rG'), instr('xÄrger', 'ä') from one", "2;2", false},
      {"select hex(255), hex(-1), hex(x), hex('16') from one", "FF;FFFFFFFF;7;10", false},
      {"select round(log(100), 3) from one", "4.605", false},
      {"select hex('abc') from one", "[22018]", false},
      {"select clng('12abc') from one", "[22018]", true},
      {"select clng(' 12 '), clng('2.5') from one", "12;2", true},
  };
  for (const Call& c : cases) {
    EXPECT_EQ(answer(c.sql), c.access) << c.sql;
    const std::string sql(c.sql);
    const std::string inner = sql.substr(7, sql.find(" from one") - 7);
    if (inner.find(',') == std::string::npos) {
      EXPECT_EQ(answer("select (select " + inner + " from one) from one"), c.access) << "in a subquery: " << c.sql;
    }
    if (c.offered) {
      EXPECT_EQ(answer(c.sql, 0, nullptr, 0, true), c.access) << "restricted: " << c.sql;
    }
  }
  // Time() is the local time of day on the day the numbers count from.
  const std::string time = answer("select time() from one");
  EXPECT_EQ(time.substr(0, 11), "1899-12-30 ") << time;
}

// Counter seeds and steps SQLite cannot keep are refused rather than
// dropped; declared references are kept.
TEST_F(AccessValues, CountersAndReferencesAreKeptOrRefused) {
  EXPECT_EQ(answer("create table k( id autoincrement(100, 5), n long )"), "[42000]");
  EXPECT_EQ(answer("create table k( id counter(1000, 10), n long )"), "[42000]");
  EXPECT_EQ(answer("create table k( id counter(1, 1), n long )"), "");
  ASSERT_EQ(exec("create table p( id long primary key )"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("create table c( id long, pid long references p (id) )"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("insert into p values (1)"), SQL_SUCCESS);
  EXPECT_EQ(answer("insert into c values (1, 1)"), "");
  EXPECT_EQ(answer("insert into c values (2, 99)"), "[23000]");
  EXPECT_EQ(answer("delete from p where id = 1"), "[23000]");
  EXPECT_EQ(answer("select count(*) from c"), "1");
}

// A NUL inside a statement's text is refused, never the end of it: SQLite
// would run the statement without what follows. A NUL that only ends the
// text (a length that counts the terminator) is no part of it.
TEST_F(AccessValues, ANulInsideAStatementIsRefused) {
  const std::string nul(1, '\0');
  for (const std::string& sql : {"delete from z" + nul + " where id = 1", "select id from z" + nul + " where id = 1"})
    EXPECT_EQ(answer(sql), "[42000]");
  SQLHSTMT h = new_stmt();
  const std::string direct = "delete from z" + nul + " where id = 1";
  EXPECT_EQ(SQLExecDirect(h, (SQLCHAR*)direct.data(), static_cast<SQLINTEGER>(direct.size())), SQL_ERROR);
  const std::u16string wide = u"delete from z" + std::u16string(1, u'\0') + u" where id = 2";
  EXPECT_EQ(SQLExecDirectW(h, (SQLWCHAR*)wide.data(), static_cast<SQLINTEGER>(wide.size())), SQL_ERROR);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  EXPECT_EQ(answer("select count(*) from z"), "2");
  EXPECT_EQ(answer("select id from z where id = 2" + nul), "2");
}

// Format: a NULL takes the fourth section, the zero section serves a zero
// whatever literal digits the first holds, and a wide pattern costs time
// in proportion to its width.
TEST_F(AccessValues, FormatSectionsAndWidths) {
  const Case cases[] = {
      {"select format(null, '0;(0);\"zero\";\"nil\"') from one", "nil"},
      {"select format(null, '0;(0);\"zero\"') from one", "null"},
      {"select format(0, '\"No.1 \"0;(0);\"zero\"'), format(5, '\"No.1 \"0;(0);\"zero\"') from one", "zero;No.1 5"},
      {"select format(1234567, '#,##0'), format(12, '0000') from one", "1,234,567;0012"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.sql), c.access) << c.sql;
  const std::string wide = answer("select len(format(1, '" + std::string(60000, '0') + "')) from one");
  EXPECT_EQ(wide, "60000");
}

}  // namespace
