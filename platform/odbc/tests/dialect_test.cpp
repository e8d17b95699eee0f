// The Access dialect rewriter, by statement pairs.
#include <gtest/gtest.h>

#include <limits>

#include "access_dates.h"
#include "access_dialect.h"
#include "select_shape.h"

using hb::odbc::rewrite_access_sql;

namespace {

struct Pair {
  const char* access;
  std::vector<std::string> sqlite;
};

const Pair kPairs[] = {
    {"create table t1( fld_1_1 autoincrement not null,fld_2_6 integer,fld_0_13 integer , "
     "primary key (fld_1_1 ) )",
     {"CREATE TABLE t1 (fld_1_1 INTEGER PRIMARY KEY AUTOINCREMENT not null, fld_2_6 INTEGER "
      "CONSTRAINT \"22003 fld_2_6\" CHECK (fld_2_6 BETWEEN -2147483648 AND 2147483647), fld_0_13 INTEGER "
      "CONSTRAINT \"22003 fld_0_13\" CHECK (fld_0_13 BETWEEN -2147483648 AND 2147483647))"}},
    {"create table t( a byte,b smallint,c integer,d memo,e longbinary,f timestamp,g guid,"
     "h datetime )",
     // A byte, short and long column refuse a number beyond their range.
     {"CREATE TABLE t (a TINYINT CONSTRAINT \"22003 a\" CHECK (a BETWEEN 0 AND 255), b SMALLINT CONSTRAINT "
      "\"22003 b\" CHECK (b BETWEEN -32768 AND 32767), c INTEGER CONSTRAINT \"22003 c\" CHECK (c BETWEEN "
      "-2147483648 AND 2147483647), d TEXT COLLATE NOCASE, e BLOB, f DATETIME, g GUID, h DATETIME)"}},
    {"create table t( a integer,b text(50) , primary key (a ) )",
     // A text column refuses a longer text.
     {"CREATE TABLE t (a INTEGER CONSTRAINT \"22003 a\" CHECK (a BETWEEN -2147483648 AND 2147483647), "
      "b VARCHAR(50) COLLATE NOCASE CONSTRAINT \"22001 b\" CHECK (length(b) <= 50), primary key (a ))"}},
    {"alter table t1 add fld_3_9 memo,fld_4_11 timestamp",
     {"ALTER TABLE t1 ADD COLUMN fld_3_9 TEXT COLLATE NOCASE", "ALTER TABLE t1 ADD COLUMN fld_4_11 DATETIME"}},
    {"alter table t1 drop fld_3_9,fld_4_11",
     {"ALTER TABLE t1 DROP COLUMN fld_3_9", "ALTER TABLE t1 DROP COLUMN fld_4_11"}},
    {"DROP INDEX t1_2 on t1", {"DROP INDEX t1_2"}},
    {"CREATE INDEX t1_2 ON t1 ( fld_2_6 ASC )", {"CREATE INDEX t1_2 ON t1 ( fld_2_6 ASC )"}},
    {"delete * from t1 where a = 1", {"delete from t1 where a = 1"}},
    {"drop table T1", {"drop table T1"}},
    {"select * from t where f < #7/14/2005 12:00:00#", {"select * from t where f < hb_cdate(38547.5)"}},
    {"select * from t where f >= #12/30/1899# and f < #1/1/1900 6:00:00 PM#",
     {"select * from t where f >= hb_cdate(0) and f < hb_cdate(2.75)"}},
    {"select * from t where s like 'a*b?c%d_e\\f'",
     // The pattern stays as written: like() reads the dialect's wildcards.
     {"select * from t where s like 'a*b?c%d_e\\f'"}},
    {"select * from t where s not like \"*x*\"",
     {"select * from t where s not like '*x*'"}},
    {"select * from t where a<>null and b = NULL and c != null",
     {"select * from t where a IS NOT NULL and b IS NULL and c IS NOT NULL"}},
    // Mod takes whole numbers and binds looser than * and /, + joins texts
    // beside anything but a number literal, True is -1.
    {"select a mod 3, a mod b * c mod d, x + 1 mod 2 from t",
     {"select hb_mod(a, 3) AS [a mod 3], hb_mod(hb_mod(a, b * c), d) AS [a mod b * c mod d], "
      "hb_add(x, hb_mod(1, 2)) AS [x + 1 mod 2] from t"}},
    {"select a + b - c + 1, 'x' + (n + m) & 'y' from t where k = -a + b and c = true",
     {"select hb_add(hb_add(a, b) - c, 1) AS [a + b - c + 1], hb_cat(hb_add('x', (hb_add(n, m))), 'y') AS "
      "['x' + (n + m) & 'y'] from t where k = hb_add(-a, b) and c = -1"}},
    // A literal the dialect spells otherwise leaves the column's name as written.
    {"select d - #1/1/2026#, \"q\", s from t",
     {"select d - hb_cdate(46023) AS [d - #1/1/2026#], 'q' AS [\"q\"], s from t"}},
    {"select iif(a>1,'x','y'), Now(), Date(), DateValue(d), CDate('1/2/2000'), CStr(a), "
     "CLng(b), Int(c), Len(s), UCase(s), LCase(s) from t",
     {"select iif(a>1,'x','y'), hb_now() AS [Now()], hb_date() AS [Date()], hb_datevalue(d) AS [DateValue(d)], "
      "hb_cdate('1/2/2000') AS [CDate('1/2/2000')], hb_cstr(a) AS [CStr(a)], hb_clng(b) AS [CLng(b)], hb_int(c) AS "
      "[Int(c)], length(s) AS [Len(s)], hb_ucase(s) AS [UCase(s)], hb_lcase(s) AS [LCase(s)] from t"}},
    {"select date, len from t", {"select date, len from t"}},
    {"select * from t where s = \"it's\"", {"select * from t where s = 'it''s'"}},
    {"select * from t where g = {guid {0a0b0c0d-1111-2222-3333-444455556666}}",
     {"select * from t where g = '{0A0B0C0D-1111-2222-3333-444455556666}'"}},
    {"delete from t where k < ( SELECT max(k) from t ) - 50",
     {"delete from t where k < ( SELECT max(k) from t ) - 50"}},
    {"delete from t where d < 38000.500", {"delete from t where d < 38000.500"}},
    {"select 'a*b' from t;", {"select 'a*b' from t"}},
    // Conditions and statements as the log views, filters and cleaner build them.
    {"c > (Now() - CDate(3.000000)) and c <= Now()",
     {"c > (hb_now() - hb_cdate(3.000000)) and c <= hb_now()"}},
    {"c <> null and DateValue(c) = DateValue(Now())",
     {"c IS NOT NULL and hb_datevalue(c) = hb_datevalue(hb_now())"}},
    {"select distinct CStr(fld_30058_9) from context_reason where fld_30058_9 <> null",
     {"select distinct hb_cstr(fld_30058_9) AS [CStr(fld_30058_9)] from context_reason where fld_30058_9 IS NOT "
      "NULL"}},
    {"select * from t order by iif(fld_7_4>=0,fld_7_4,65536+fld_7_4) desc",
     {"select * from t order by iif(fld_7_4>=0,fld_7_4,hb_add(65536, fld_7_4)) desc"}},
    {"select * from t where  ( fld_3_12 like '?0A0B0C0D-1111-2222-3333-444455556666?' ) ",
     {"select * from t where  ( fld_3_12 like '?0A0B0C0D-1111-2222-3333-444455556666?' ) "}},
    {"delete from t where fld_2_11 <> null and CDate(fld_2_11) <= CDate(38000.500000)",
     {"delete from t where fld_2_11 IS NOT NULL and hb_cdate(fld_2_11) <= hb_cdate(38000.500000)"}},
    // A counter declared the key is the one key.
    {"create table t9 (id counter primary key, a text)",
     {"CREATE TABLE t9 (id INTEGER PRIMARY KEY AUTOINCREMENT, a VARCHAR(255) COLLATE NOCASE CONSTRAINT \"22001 a\" CHECK "
      "(length(a) <= 255))"}},
    {"create table t9 (id autoincrement constraint pk primary key not null, a text)",
     {"CREATE TABLE t9 (id INTEGER PRIMARY KEY AUTOINCREMENT not null, a VARCHAR(255) COLLATE NOCASE CONSTRAINT \"22001 a\" "
      "CHECK (length(a) <= 255))"}},
    // TOP n and TOP n PERCENT, also in a subquery; with an order, the rows
    // that tie with the last one too (counted by their rank in that order;
    // in a subquery, which may read the row around it, ranked by a window).
    {"select top 3 a, b * 2 as c from t order by a desc, c, 1",
     {"select a, b * 2 as c from t order by a desc, c, 1 LIMIT (SELECT count(*) FROM (SELECT rank() OVER "
      "(ORDER BY a desc, (b * 2), (a)) AS hb_rank FROM  t ) WHERE hb_rank <= 3)"}},
    {"SELECT DISTINCT TOP 2 a FROM t", {"SELECT DISTINCT a FROM t LIMIT 2"}},
    {"select distinct top 2 a, b from t where a > 1 order by b",
     {"select distinct a, b from t where a > 1 order by b LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY "
      "hb_top_2) AS hb_rank FROM (SELECT DISTINCT a AS hb_top_1, b AS hb_top_2 from t where a > 1 )) WHERE "
      "hb_rank <= 2)"}},
    {"select * from t where a in (select top 1 b from u order by b)",
     {"select * from t where a in (SELECT hb_top_1 AS [b] FROM (SELECT b AS hb_top_1, rank() OVER (ORDER BY b) AS "
      "hb_rank, count(*) OVER () AS hb_count FROM  u ) WHERE hb_rank <= 1 ORDER BY hb_rank)"}},
    {"select top 10 percent a from t where a > 1",
     {"select a from t where a > 1 LIMIT (SELECT hb_add(CAST(p AS INTEGER), (p > CAST(p AS INTEGER))) FROM "
      "(SELECT count(*) * 10 / hb_divisor( 100.0) AS p FROM (select a from t where a > 1)))"}},
    {"select top 1 a from t where d < #7/14/2005 12:00:00#", {"select a from t where d < hb_cdate(38547.5) LIMIT 1"}},
    // A currency column keeps its amount as a REAL, within 15 significant digits.
    {"create table m( id integer, c currency, k money )",
     {"CREATE TABLE m (id INTEGER CONSTRAINT \"22003 id\" CHECK (id BETWEEN -2147483648 AND 2147483647), "
      "c CURRENCY REAL CONSTRAINT \"22003 c\" CHECK (c BETWEEN -99999999999.9999 AND 99999999999.9999), "
      "k CURRENCY REAL CONSTRAINT \"22003 k\" CHECK (k BETWEEN -99999999999.9999 AND 99999999999.9999))"}},
    {"alter table m add d currency",
     {"ALTER TABLE m ADD COLUMN d CURRENCY REAL CONSTRAINT \"22003 d\" CHECK (d BETWEEN -99999999999.9999 AND "
      "99999999999.9999)"}},
    // & joins texts, to the nearest operator of lower precedence; an item
    // without a name of its own keeps its text as written for its label.
    {"select 'x' & name from t", {"select hb_cat('x', name) AS ['x' & name] from t"}},
    {"select a+1 & b & 'c' as j, d from t where e & f = 'gh' and g like 'a*'",
     {"select hb_cat(hb_add(a, 1), b, 'c') as j, d from t where hb_cat(e, f) = 'gh' and g like 'a*'"}},
    {"select iif(a = 1, b & (c & d), '-') n from t",
     {"select iif(a = 1, hb_cat(b, (hb_cat(c, d))), '-') n from t"}},
    // / divides as real numbers.
    // The divisor is checked: no division by zero.
    {"select 7/2, a / b * c, a / -round(b, 1) from t where x/2 > 1",
     {"select 7/ hb_divisor(2) AS [7/2], a / hb_divisor( b) * c AS [a / b * c], a / hb_divisor( -hb_round(b, 1)) AS "
      "[a / -round(b, 1)] from t where x/ hb_divisor(2) > 1"}},
    // Markers are numbered, so a part TOP repeats binds the same values.
    {"select a from t where b > ? and c = ?", {"select a from t where b > ?1 and c = ?2"}},
    {"select top 2 a from t where b > ? order by a",
     {"select a from t where b > ?1 order by a LIMIT (SELECT CASE WHEN count(*) < 2 THEN -1 ELSE (SELECT count(*) "
      "FROM  t  WHERE ( b > ?1 ) AND (a <= (SELECT a FROM  t  WHERE ( b > ?1 )  ORDER BY a ASC LIMIT 1 OFFSET 2 - "
      "1) OR a IS NULL)) END FROM (SELECT 1 FROM  t  WHERE ( b > ?1 )  LIMIT 2))"}},
    // An order on an expression compares the expression; the rules after
    // TOP read what it adds as they read the statement.
    {"select top 2 a + 1 from t order by a + 1 desc",
     {"select hb_add(a, 1) AS [a + 1] from t order by hb_add(a, 1) desc LIMIT (SELECT CASE WHEN count(*) < 2 THEN -1 "
      "ELSE (SELECT count(*) FROM  t  WHERE ((hb_add(a, 1) ) >= (SELECT hb_add(a, 1)  FROM  t  ORDER BY hb_add(a, 1)  "
      "DESC LIMIT 1 OFFSET 2 - 1) OR (SELECT hb_add(a, 1)  FROM  t  ORDER BY hb_add(a, 1)  DESC LIMIT 1 OFFSET 2 - 1) "
      "IS NULL)) END FROM (SELECT 1 FROM  t  LIMIT 2))"}},
    // A minus before True or a date stays a minus, never a comment.
    {"select n -true, n -#12/29/1899#, n - -1 from t", {"select n - -1 AS [n -true], n -hb_cdate(-1) AS [n -#12/29/1899#], n - -1 from t"}},
    // An assignment of Null empties the field; a condition asks IS NULL.
    {"update t set a = Null, b = 1 where c = Null or d <> null",
     {"update t set a = Null, b = 1 where c IS NULL or d IS NOT NULL"}},
    // True is -1 wherever a truth value is read as a value; a condition
    // stays as SQLite reads it.
    {"select a = b, not c, (d > 1) + 1 as e from t where (a > 1) = True and b < 2",
     {"select -(a = b) AS [a = b], -(not c) AS [not c], hb_add(-(d > 1), 1) as e from t where -(a > 1) = -1 and "
      "b < 2"}},
    // A subquery read as one value refuses a second row; one aggregate
    // without groups has one.
    {"select a, (select b from u where u.k = t.k) from t where c = (select max(d) from u)",
     {"select a, (SELECT hb_value FROM (select b AS hb_value, count(*) OVER () AS hb_rows from u where u.k = t.k) "
      "WHERE hb_single(hb_rows)) AS [(select b from u where u.k = t.k)] from t where c = (select max(d) from u)"}},
};

TEST(AccessDialect, RewritesEachStatementForm) {
  for (const auto& p : kPairs) {
    std::vector<std::string> out;
    std::string error;
    ASSERT_TRUE(rewrite_access_sql(p.access, out, error)) << p.access << ": " << error;
    EXPECT_EQ(out, p.sqlite) << p.access;
  }
}

TEST(AccessDialect, RefusesMalformedInput) {
  const char* bad[] = {
      "select * from t where d < #13/45/2005#",  // no such date
      "select * from t where d < #7/14/2005",    // unterminated date
      "select 'abc from t",                       // unterminated text
      "select 1; drop table t",                   // a second statement
      "create table t",                           // no columns
      "alter table t add a autoincrement",        // SQLite cannot add a key column
      "select {fn now()}",                        // escapes other than GUIDs
      "select top x a from t",                    // TOP without a count
      "select top 2.5 a from t",                  // a fraction of a row
      "select top 2 a from t union select b from u",
      "select 7 \\ 2 from t",                   // integer division: not translated
      "select 2 ^ 3 from t",                      // a power: not translated
      "select left(a, 1) from t",                 // a function the dialect lacks
      "select a from t where b in (select upper(c) from u)",
      "",
  };
  for (const char* sql : bad) {
    std::vector<std::string> out;
    std::string error;
    EXPECT_FALSE(rewrite_access_sql(sql, out, error)) << sql;
    EXPECT_FALSE(error.empty()) << sql;
  }
}

TEST(AccessDialect, DateLiteralsAndTexts) {
  EXPECT_EQ(hb::odbc::parse_access_date("7/14/2005 12:0:0"), 38547.5);
  EXPECT_EQ(hb::odbc::parse_access_date("2005-07-14 12:00"), 38547.5);
  EXPECT_EQ(hb::odbc::parse_access_date("12/30/1899"), 0.0);
  EXPECT_EQ(hb::odbc::parse_access_date("2/29/2001"), std::nullopt);
  EXPECT_EQ(hb::odbc::parse_access_date("1/1/2000 25:00"), std::nullopt);
  EXPECT_EQ(hb::odbc::format_access_date(38547.5), "2005-07-14 12:00:00");
}

// A date column may hold any number: one without a calendar date reads as
// the number it is.
TEST(AccessDialect, NumbersBeyondTheDatesReadAsNumbers) {
  struct Case {
    double days;
    const char* text;
  } cases[] = {
      {-657434, "0100-01-01 00:00:00"},
      {2958465.5, "9999-12-31 12:00:00"},
      {-657435, "-657435"},
      {2958466, "2958466"},
      {1e300, "1e+300"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(hb::odbc::format_access_date(c.days), c.text) << c.days;
}

// The shapes read from a statement's tokens.
std::optional<hb::odbc::select_shape> single_table(const std::string& sql) {
  return hb::odbc::single_table_select(hb::odbc::tokens_of(sql));
}
std::optional<hb::odbc::min_max_shape> min_max(const std::string& sql) {
  return hb::odbc::min_max_columns(hb::odbc::tokens_of(sql));
}

TEST(AccessDialect, SingleTableSelectShape) {
  auto shape = single_table("select a, b from log_t x where a > 1 order by b");
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->select_list, "a, b");
  EXPECT_EQ(shape->table_part, "log_t x");
  EXPECT_EQ(shape->table, "log_t");
  EXPECT_EQ(shape->after_from, " log_t x where a > 1 order by b");
  EXPECT_TRUE(single_table("select * from [t 1] where a in (select b from u)"));
  for (const char* many : {"select distinct a from t", "select a from t, u",
                           "select a from t join u on t.a = u.a", "select a from t group by a",
                           "select a from (select a from t)", "select a from t union select a from u",
                           "update t set a = 1"})
    EXPECT_FALSE(single_table(many)) << many;
}

TEST(AccessDialect, MinMaxColumnsOfASelect) {
  auto m = min_max(
      "select max(fld_5_11), MIN ( t.d ) as first, count(*), min(a) b, min(a + 1) from log1 t "
      "join u on t.a = u.a, [v w] where a > 1");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->columns, (std::vector<std::string>{"fld_5_11", "d", "", "a", ""}));
  EXPECT_EQ(m->tables, (std::vector<std::string>{"log1", "u", "v w"}));
  EXPECT_FALSE(min_max("select *, max(d) from t"));
  EXPECT_FALSE(min_max("delete from t"));
}

}  // namespace
