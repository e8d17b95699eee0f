// Each statement form the dialect reads, in the shapes a client writes it:
// with a literal, with a parameter, inside a subquery, on a restricted
// connection, beside a table made by an earlier build. One rule's effect on
// another shows here, as Access answers each.
#include <cstring>
#include <string>
#include <vector>

#include "hbaccess.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

class StatementForms : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    for (const char* sql :
         {"create table one( x integer )", "insert into one values (7)",
          "create table t( id long, n long, s text(20), f yesno, v double )",
          "insert into t values (1, 1, 'apple', True, 1.5)", "insert into t values (2, 2, 'Pear', False, 2.5)",
          "insert into t values (3, 3, 'plum', False, 2.5)", "insert into t values (4, 3, 'APPLE', True, 4)",
          "create table nw( n long, s text(20) )", "insert into nw values (1, 'x')",
          "insert into nw values (2, 'y')", "insert into nw values (3, 'z')"})
      ASSERT_EQ(exec(sql), SQL_SUCCESS) << sql << ": " << last_message;
    // A table made by an earlier build: its texts compared by their bytes.
    ASSERT_TRUE(exec_on_file("create table old (n INTEGER, s VARCHAR(20)); insert into old values (1, 'Apple'), "
                             "(3, 'plum')"));
  }

  // A parameter: a text, or a double when it starts with "d:".
  struct Param {
    std::string text;
    double number = 0;
    bool is_number = false;
    Param(const char* t) : text(t) {
      if (std::strncmp(t, "d:", 2) == 0) is_number = true, number = std::stod(text.substr(2));
    }
  };

  // Every row (columns joined by ";", rows by "|"), or "[state]" when it fails.
  std::string answer(const std::string& sql, const std::vector<Param>& params = {}, bool restricted = false) {
    SQLHSTMT h = new_stmt();
    if (restricted) SQLSetStmtAttr(h, SQL_ATTR_HB_RESTRICTED_READ, (SQLPOINTER)1, SQL_IS_UINTEGER);
    std::vector<Param> p = params;
    std::vector<SQLLEN> lengths(p.size(), SQL_NTS);
    for (size_t i = 0; i < p.size(); ++i) {
      const auto n = static_cast<SQLUSMALLINT>(i + 1);
      if (p[i].is_number) {
        lengths[i] = 0;
        SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &p[i].number, 0, &lengths[i]);
      } else {
        SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, p[i].text.data(), 0, &lengths[i]);
      }
    }
    return rows_or_state(h, SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS), &last_message);
  }

  struct Case {
    const char* sql;
    std::vector<Param> params;
    const char* access;  // Access's answer, or the state of its error in brackets
    bool restricted = false;
  };
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(answer(c.sql, c.params, c.restricted), c.access) << c.sql;
  }
};

// TOP keeps its ties whatever the select holds: parameters (bound once,
// wherever the rewrite repeats them), a percentage, a subquery that reads
// the row around it, a restricted connection.
TEST_F(StatementForms, TopKeepsItsTiesWithParametersAndInCorrelatedSubqueries) {
  check({
      {"select top 2 v from t where v > 1 order by v", {}, "1.5|2.5|2.5"},
      {"select top 2 v from t where v > ? order by v", {"d:1"}, "1.5|2.5|2.5"},
      {"select top 2 v from t where v > ? and s <> ? order by v", {"d:1", "plum"}, "1.5|2.5"},
      {"select top 50 percent n from t where v > ? order by n desc", {"d:0"}, "3|3"},
      {"select top 2 v from t where v > ? order by v", {"d:1"}, "1.5|2.5|2.5", true},
      {"select top 1 id from t order by v desc", {}, "4"},
      {"select top 3 n from t where n > 9 order by n", {}, ""},
      {"select id, (select top 1 m.id from t m where m.id > t.id order by m.id) from t order by id", {},
       "1;2|2;3|3;4|4;null"},
      {"select id from t where n = (select top 1 m.n from t m where m.id > t.id - ? order by m.id desc) order by id",
       {"d:1"}, "3|4"},
      {"select s from t where id in (select top 2 id from t where v >= ? order by v) order by id", {"d:2"},
       "Pear|plum"},
  });
}

// DISTINCT with literals and markers among its items, on texts that differ
// only in case.
TEST_F(StatementForms, DistinctTakesLiteralsAndMarkers) {
  check({
      {"select distinct ucase(s), 5 from t where n <> 2 order by 1", {}, "APPLE;5|PLUM;5"},
      {"select count(*) from (select distinct s & ? from t where n = 1 or id = 4)", {"x"}, "1"},
      {"select distinct ucase(s), ? from t where n = 1 or id = 4", {"d:2.5"}, "APPLE;2.5"},
      {"select count(*) from (select distinct s, 5 from t)", {}, "3"},
      {"select distinct s, 5 from old where s = 'APPLE'", {}, "Apple;5"},
  });
}

// A minus before True or a date never makes "--", which SQLite would read
// as a comment.
TEST_F(StatementForms, MinusBeforeTrueOrADateStaysAMinus) {
  check({
      {"select n -true\nfrom t where id = 1", {}, "2"},
      {"select id from t where f <> -true or n = 2 order by id", {}, "1|2|3|4"},
      {"select count(*) from t where v < -#1/1/1800#", {}, "4"},
      {"select id from t where n = (select x -true from one) - 5", {}, "3|4"},
  });
}

// A subquery's own columns are its own tables' first: the case rule of a
// table made before serves its comparison.
TEST_F(StatementForms, SubqueryColumnsAreReadInTheirOwnScope) {
  check({
      {"select n from nw where n in (select n from old where s = 'apple') order by n", {}, "1"},
      {"select n from nw where n in (select n from old where s = ?) order by n", {"PLUM"}, "3"},
      {"select n from nw where exists (select 1 from old where old.n = nw.n and s = 'APPLE')", {}, "1"},
      {"select n from nw where n in (select n from old where s = 'apple') order by n", {}, "1", true},
  });
}

// "set s = Null" empties the field; in a condition "= Null" asks IS NULL.
TEST_F(StatementForms, SetNullEmptiesTheFieldAndEqualsNullAsksIsNull) {
  ASSERT_EQ(exec("update t set s = Null where id = 3"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("update t set s = Null, v = null where n = (select x - 6 from one)"), SQL_SUCCESS) << last_message;
  check({
      {"select id from t where s = Null order by id", {}, "1|3"},
      {"select id from t where s <> Null order by id", {}, "2|4"},
      {"select id from t where v = null", {}, "1"},
  });
}

// True is -1 wherever a truth value is read as a value.
TEST_F(StatementForms, ComparisonsNotAndOrGiveMinusOneForTrue) {
  check({
      {"select Not 0, 6 And 3, 1 < 2, 0 Or 0, 2 = 3 from one", {}, "-1;-1;-1;0;0"},
      {"select id from t where (n > 2) = True order by id", {}, "3|4"},
      {"select id from t where (n > ?) = True order by id", {"d:2"}, "3|4"},
      {"select id from t where (s = 'apple') = -1 order by id", {}, "1|4"},
      {"select (x > 5) + 1, x = 7 as same from one", {}, "0;-1"},
      {"select x from one where exists (select id from t where (n = 3) = -1)", {}, "7"},
      {"select x > 5 from one", {}, "-1", true},
  });
}

// A subquery read as one value refuses a second row.
TEST_F(StatementForms, ASubqueryReadAsOneValueHasAtMostOneRow) {
  check({
      {"select id, (select n from t) from t", {}, "[42000]"},
      {"select id from t where n = (select n from t where v > ?)", {"d:2"}, "[42000]"},
      {"select id, (select n from t where id = 2) from t where id = 1", {}, "1;2"},
      {"select id, (select max(n) from t) from t where id = 1", {}, "1;3"},
      {"select id, (select n from t m where m.id = t.id + 1) from t order by id", {}, "1;2|2;3|3;3|4;null"},
      {"select x, (select n from t) from one", {}, "[42000]", true},
      // TOP 1 keeps its ties: two rows.
      {"select x, (select top 1 n from t order by n desc) from one", {}, "[42000]"},
      {"select x, (select top 1 id from t order by n desc, id) from one", {}, "7;3"},
      // DISTINCT, TOP and LIMIT cut the rows; more than one left is refused all the
      // same, and one left (or an aggregate) is the value.
      {"select id, (select distinct n from t) from t", {}, "[42000]"},
      {"select id from t where n = (select distinct n from t where v > ?)", {"d:2"}, "[42000]"},
      {"select x, (select top 2 n from t order by n) from one", {}, "[42000]"},
      {"select x, (select top 2 n from t) from one", {}, "[42000]"},
      {"select x, (select n from t order by n limit 2) from one", {}, "[42000]"},
      {"select x, (select n from t order by n limit 2) from one", {}, "[42000]", true},
      {"select x, (select distinct n from t where id > ?) from one", {"d:2"}, "7;3"},
      {"select x, (select top 1 n from t order by n) from one", {}, "7;1"},
      {"select x, (select distinct max(n) from t) from one", {}, "7;3"},
  });
  EXPECT_NE(answer("select id, (select n from t) from t").find('['), std::string::npos);
  EXPECT_NE(last_message.find("At most one record can be returned by this subquery"), std::string::npos)
      << last_message;
  // The subquery's column is labelled as written, not by the rule that serves it.
  SQLHSTMT h = new_stmt();
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select id, (select n from t where id = 2) from t where id = 1", SQL_NTS),
            SQL_SUCCESS);
  SQLCHAR name[64] = {0};
  SQLSMALLINT length = 0;
  ASSERT_EQ(SQLDescribeCol(h, 2, name, sizeof name, &length, nullptr, nullptr, nullptr, nullptr), SQL_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "(select n from t where id = 2)");
  SQLFreeHandle(SQL_HANDLE_STMT, h);
}

// A computed infinity is an overflow, as Access's arithmetic refuses it:
// in a select's items, from a parameter, inside a subquery, in a condition,
// however the cursor reads its rows.
TEST_F(StatementForms, AComputedInfinityIsAnOverflow) {
  check({
      {"select 1e308 * 10 from one", {}, "[22003]"},
      {"select id, v * 1e308 from t order by id", {}, "[22003]"},
      {"select id, v * ? from t", {"d:1e308"}, "[22003]"},
      {"select x, (select max(v) * 1e308 from t) from one", {}, "[22003]"},
      {"select id from t where v + 1e308 + 1e308 > 0", {}, "[22003]"},
      {"select x * 1e308 * 10 from one", {}, "[22003]", true},
      {"select id, v * 1e307 > 2e307 from t where id = 4", {}, "4;-1"},
  });
  EXPECT_EQ(answer("select 1e308 * 10 from one"), "[22003]");
  EXPECT_NE(last_message.find("Overflow"), std::string::npos) << last_message;
  // An infinity an earlier build stored reads as it is; computed with, it overflows.
  ASSERT_TRUE(exec_on_file("insert into old values (9e999, 'inf')"));
  EXPECT_EQ(answer("select n from old where s = 'inf'"), "inf");
  EXPECT_EQ(answer("select n * 2 from old where s = 'inf'"), "[22003]");
  for (SQLULEN cursor : {SQL_CURSOR_STATIC, SQL_CURSOR_KEYSET_DRIVEN}) {
    SQLHSTMT h = new_stmt();
    SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)cursor, 0);
    EXPECT_EQ(rows_or_state(h, SQLExecDirect(h, (SQLCHAR*)"select id, v * 1e308 from t", SQL_NTS)), "[22003]")
        << cursor;
  }
}

// A number compared with a whole-number or yes/no column is compared as
// given; only a stored one is rounded.
TEST_F(StatementForms, AParameterComparedWithAWholeNumberColumnIsComparedAsGiven) {
  check({
      {"select id from t where n >= ? order by id", {"d:2.5"}, "3|4"},
      {"select id from t where n >= ? order by id", {"2.5"}, "3|4"},
      {"select count(*) from t where n = ?", {"d:2.5"}, "0"},
      {"select count(*) from t where f = ?", {"d:5"}, "0"},
      {"select count(*) from t where f = ?", {"d:-1"}, "2"},
      {"select id from t where id in (select id from t where n between ? and ?) order by id", {"d:1.5", "d:2.5"},
       "2"},
      {"select id from t where n >= ? order by id", {"d:2.5"}, "3|4", true},
  });
  ASSERT_NE(exec("delete from nw where n = 2.5"), SQL_ERROR);
  SQLHSTMT h = new_stmt();
  double half = 2.5;
  SQLLEN length = 0;
  SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &half, 0, &length);
  ASSERT_NE(SQLExecDirect(h, (SQLCHAR*)"delete from nw where n = ?", SQL_NTS), SQL_ERROR);
  // Stored, the same number is rounded half to even.
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"update nw set n = ? where n = 3", SQL_NTS), SQL_SUCCESS);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  EXPECT_EQ(answer("select n from nw order by n"), "1|2|2");
}

// A function the dialect lacks is refused by its name, as written; the
// dialect's own are served on every connection.
TEST_F(StatementForms, AFunctionTheDialectLacksIsRefusedByName) {
  for (bool restricted : {false, true}) {
    for (const char* sql : {"select left(s, 1) from t", "select s from t where upper(s) = 'PLUM'",
                            "select x from one where x in (select length(s) from t)", "select hb_now() from one",
                            "select [upper](s) from t", "select `length`(s) from t"}) {
      EXPECT_EQ(answer(sql, {}, restricted), "[42000]") << sql;
      EXPECT_NE(last_message.find("Undefined function '"), std::string::npos) << sql << ": " << last_message;
    }
  }
  // One of the dialect's own with too few or too many arguments.
  for (bool restricted : {false, true}) {
    for (const char* sql : {"select iif(n > 1, 2) from t", "select cstr() from t", "select len(s, 1) from t",
                            "select now(1) from one", "select s from t where round() = 1",
                            "select x from one where x in (select iif(n, 1) from t)"}) {
      EXPECT_EQ(answer(sql, {}, restricted), "[42000]") << sql;
      EXPECT_NE(last_message.find("Wrong number of arguments used with function in query expression '"),
                std::string::npos)
          << sql << ": " << last_message;
    }
  }
  EXPECT_EQ(answer("select 1 + iif(n > 1, 2) from t"), "[42000]");
  EXPECT_NE(last_message.find("in query expression 'iif(n > 1, 2)'"), std::string::npos) << last_message;
  EXPECT_NE(answer("select left(s, 1) from t").find("42000"), std::string::npos);
  EXPECT_NE(last_message.find("Undefined function 'left' in expression"), std::string::npos) << last_message;
  check({
      {"select len(s), ucase(s), iif(n > 1, 'a', 'b') from t where id = 2", {}, "4;PEAR;a"},
      {"select count(*), max(n), abs(-2), round(2.5) from t", {}, "4;3;2;2"},
      {"select len(s) from t where id = 1", {}, "5", true},
      {"select format(n), round(v), count(*) from t where id = 2", {}, "2;2;1"},
  });
}

// The log's own statements, as its viewer and cleaner write them, run end
// to end: the clear's "<> null" and day number, Today, a value list, a port
// of 32768 or more kept as a short, and a size with decimals.
TEST_F(StatementForms, TheLogsOwnStatementsRunAsWritten) {
  for (const char* sql :
       {"create table conns( fld_1_1 counter primary key, fld_7_11 datetime, fld_4_4 short, fld_12_8 long, "
        "fld_30_9 text(50) )",
        "insert into conns (fld_7_11, fld_4_4, fld_12_8, fld_30_9) values (46000.25, 80, 1024, 'Blocked')",
        "insert into conns (fld_7_11, fld_4_4, fld_12_8, fld_30_9) values (Now(), -25536, 1025, 'blocked')",
        "insert into conns (fld_7_11, fld_4_4, fld_12_8, fld_30_9) values (null, 443, 2048, null)"})
    ASSERT_EQ(exec(sql), SQL_SUCCESS) << sql << ": " << last_message;
  check({
      {"select count(*) from conns where fld_7_11 <> null and DateValue(fld_7_11) = DateValue(Now())", {}, "1"},
      {"select count(*) from (select distinct CStr(fld_30_9) from conns where fld_30_9 <> null)", {}, "1"},
      {"select fld_12_8 from conns where ( iif(fld_4_4>=0,fld_4_4,65536+fld_4_4) >= ? ) order by fld_1_1",
       {"d:32768"}, "1025"},
      {"select fld_12_8 from conns where ( fld_12_8 >= ? ) order by fld_1_1", {"d:1024.5"}, "1025|2048"},
      {"select fld_12_8 from conns where ( fld_12_8 >= ? ) order by fld_1_1", {"d:1024.5"}, "1025|2048", true},
  });
  ASSERT_EQ(exec("delete from conns where fld_7_11 <> null and CDate(fld_7_11) <= CDate(46001.500000000)"),
            SQL_SUCCESS)
      << last_message;
  EXPECT_EQ(answer("select fld_12_8 from conns order by fld_1_1"), "1025|2048");
}

}  // namespace
