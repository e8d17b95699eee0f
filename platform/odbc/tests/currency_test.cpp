// Currency: one encoding whatever statement writes it (the amount as a REAL
// rounded to four places), every operator seeing that amount, the range
// refused beyond 15 significant digits, and tables made before read as they
// were written.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "currency_rewrite.h"
#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

class Currency : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    ASSERT_EQ(exec("create table m( id integer, c currency )"), SQL_SUCCESS) << last_message;
  }
  // Column 1 of each row as text, and the error that ends them.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    SQLHSTMT h = new_stmt();
    if (SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS) != SQL_SUCCESS) {
      out.push_back("error " + diag(SQL_HANDLE_STMT, h));
    } else {
      char buf[64];
      SQLLEN ind = 0;
      SQLRETURN rc;
      while ((rc = SQLFetch(h)) == SQL_SUCCESS) {
        SQLGetData(h, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
        out.push_back(ind == SQL_NULL_DATA ? "<null>" : buf);
      }
      // A value refused as it is computed fails the fetch.
      if (rc == SQL_ERROR) out.push_back("error " + diag(SQL_HANDLE_STMT, h));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return out;
  }
  // The storage class and value SQLite keeps, read past the driver.
  std::vector<std::string> stored(const std::string& sql) {
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    std::vector<std::string> out;
    sqlite3* raw = nullptr;
    if (sqlite3_open(path.c_str(), &raw) != SQLITE_OK) return out;
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
      out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return out;
  }
  // Binds one parameter of the C type and runs the prepared statement.
  SQLRETURN run_with(const std::string& sql, SQLSMALLINT c_type, SQLSMALLINT sql_type,
                     std::string bytes, SQLLEN length, std::string* state = nullptr) {
    SQLHSTMT h = new_stmt();
    SQLRETURN rc = SQLPrepare(h, (SQLCHAR*)sql.c_str(), SQL_NTS);
    if (rc == SQL_SUCCESS)
      rc = SQLBindParameter(h, 1, SQL_PARAM_INPUT, c_type, sql_type, 19, 4, bytes.data(),
                            static_cast<SQLLEN>(bytes.size()), &length);
    if (rc == SQL_SUCCESS) rc = SQLExecute(h);
    if (state) diag(SQL_HANDLE_STMT, h, nullptr, state);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return rc;
  }
};

using strings = std::vector<std::string>;

template <typename T>
std::string raw(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The same amount written by every form of statement a client uses is kept
// the same way, and found and computed with as one amount.
TEST_F(Currency, EveryStatementFormKeepsOneEncoding) {
  ASSERT_EQ(exec("create table src( id integer, c currency, n integer, x double )"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into src values (0, 1.5, 3, 1.5)"), SQL_SUCCESS) << last_message;
  SQL_NUMERIC_STRUCT numeric{};
  numeric.precision = 19;
  numeric.scale = 4;
  numeric.sign = 1;
  numeric.val[0] = 15000 & 0xFF;
  numeric.val[1] = 15000 >> 8;
  struct Form {
    const char* sql;
    SQLSMALLINT c_type;  // 0: no parameter
    std::string bytes;
    SQLLEN length;
  };
  const Form forms[] = {
      {"insert into m values (1, 1.5)", 0, "", 0},
      {"insert into m (id, c) values (2, 1.5)", 0, "", 0},
      {"insert into m (id, c) select 3, c from src", 0, "", 0},
      {"insert into m select 4, c from src", 0, "", 0},
      {"insert into m (id, c) select 5, x from src", 0, "", 0},
      {"insert into m (id, c) values (6, 3 / 2)", 0, "", 0},
      {"insert into m (id, c) values (7, ?)", SQL_C_CHAR, "1.5", SQL_NTS},
      {"insert into m values (8, ?)", SQL_C_CHAR, "1.50", SQL_NTS},
      {"insert into m values (9, ?)", SQL_C_DOUBLE, raw(1.5), 0},
      {"insert into m values (10, ?)", SQL_C_NUMERIC, raw(numeric), 0},
      {"insert into m values (11, ?)", SQL_C_BINARY, raw(int64_t{15000}), 8},
      {"insert into m (id) values (12)", 0, "", 0},
      {"update m set c = 1.5 where id = 12", 0, "", 0},
      {"insert into m (id) values (13)", 0, "", 0},
      {"update m set c = ? where id = 13", SQL_C_CHAR, "1.5", SQL_NTS},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.sql);
    if (f.c_type == 0) {
      ASSERT_EQ(exec(f.sql), SQL_SUCCESS) << last_message;
    } else {
      ASSERT_EQ(run_with(f.sql, f.c_type, f.c_type == SQL_C_DOUBLE ? SQL_DOUBLE : SQL_DECIMAL,
                         f.bytes, f.length),
                SQL_SUCCESS);
    }
  }
  const std::string n = "13";
  EXPECT_EQ(stored("select distinct typeof(c) || ' ' || c from m"), strings{"real 1.5"});
  EXPECT_EQ(column("select count(*) from m where c = 1.5"), strings{n});
  EXPECT_EQ(column("select count(*) from m where c in (1.5, 7)"), strings{n});
  EXPECT_EQ(column("select count(*) from m where c between 1.4999 and 1.5"), strings{n});
  EXPECT_EQ(column("select count(*) from m, src where m.c = src.c"), strings{n});
  EXPECT_EQ(column("select distinct c + 1 from m"), strings{"2.5"});
  EXPECT_EQ(column("select distinct c * 2 from m"), strings{"3"});
  EXPECT_EQ(column("select sum(c) from m"), strings{"19.5"});
  EXPECT_EQ(column("select avg(c) from m"), strings{"1.5"});
  EXPECT_EQ(column("select min(c) from m"), strings{"1.5"});
}

// Amounts that a double holds only approximately still compare and add up
// to the ten-thousandth, and read back in every C type as the amount.
TEST_F(Currency, OperatorsSeeTheAmount) {
  ASSERT_EQ(exec("insert into m (id, c) values (1, 0.1)"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into m values (2, 0.2)"), SQL_SUCCESS);
  EXPECT_EQ(column("select avg(c) from m"), strings{"0.15"});
  EXPECT_EQ(column("select sum(c) from m"), strings{"0.3"});
  EXPECT_EQ(column("select c * 3 from m order by id"), (strings{"0.3", "0.6"}));
  EXPECT_EQ(column("select id from m where c = 0.2"), strings{"2"});
  EXPECT_EQ(column("select max(c) - min(c) from m"), strings{"0.1"});
  // A value an update or insert computes is kept rounded, as its literal would be.
  ASSERT_EQ(exec("insert into m (id, c) select 3, c + c from m where id = 2"), SQL_SUCCESS)
      << last_message;
  ASSERT_EQ(exec("update m set c = c * 3 where id = 1"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("insert into m values (4, 0.1 + 0.2)"), SQL_SUCCESS) << last_message;
  EXPECT_EQ(column("select id from m where c = 0.3 order by id"), (strings{"1", "4"}));
  EXPECT_EQ(column("select id from m where c = 0.4"), strings{"3"});
  EXPECT_EQ(stored("select typeof(c) from m where id = 1"), strings{"real"});

  SQLHSTMT h = new_stmt();
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select c from m where id = 2", SQL_NTS), SQL_SUCCESS);
  SQLSMALLINT type = 0, digits = 0;
  SQLULEN size = 0;
  ASSERT_EQ(SQLDescribeCol(h, 1, nullptr, 0, nullptr, &type, &size, &digits, nullptr), SQL_SUCCESS);
  EXPECT_EQ(type, SQL_DECIMAL);
  EXPECT_EQ(size, 19u);
  EXPECT_EQ(digits, 4);
  SQLLEN ind = 0;
  // Each C type from a fresh read of the row.
  auto next_row = [&] {
    SQLFreeStmt(h, SQL_CLOSE);
    EXPECT_EQ(SQLExecDirect(h, (SQLCHAR*)"select c from m where id = 2", SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(h), SQL_SUCCESS);
  };
  next_row();
  double d = 0;
  ASSERT_EQ(SQLGetData(h, 1, SQL_C_DOUBLE, &d, 0, &ind), SQL_SUCCESS);
  EXPECT_EQ(d, 0.2);
  next_row();
  int64_t cy = 0;
  ASSERT_EQ(SQLGetData(h, 1, SQL_C_BINARY, &cy, sizeof cy, &ind), SQL_SUCCESS);
  EXPECT_EQ(cy, 2000);
  next_row();
  SQL_NUMERIC_STRUCT out{};
  ASSERT_EQ(SQLGetData(h, 1, SQL_C_NUMERIC, &out, sizeof out, &ind), SQL_SUCCESS);
  EXPECT_EQ(out.scale, 4);
  EXPECT_EQ(out.val[0] | out.val[1] << 8, 2000);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
}

// A parameter of each C type goes in as its amount, and the same parameter
// finds the row it wrote.
TEST_F(Currency, ParametersOfEachCTypeAreExact) {
  SQL_NUMERIC_STRUCT in{};
  in.precision = 19;
  in.scale = 4;
  in.sign = 1;
  const uint64_t digits = 123456789;  // 12345.6789
  std::memcpy(in.val, &digits, 8);
  struct Case {
    SQLSMALLINT c_type;
    SQLSMALLINT sql_type;
    std::string bytes;
    SQLLEN length;
    const char* shown;
  };
  const Case cases[] = {
      {SQL_C_NUMERIC, SQL_DECIMAL, raw(in), 0, "12345.6789"},
      {SQL_C_CHAR, SQL_DECIMAL, "-99999999999.9999", SQL_NTS, "-99999999999.9999"},
      {SQL_C_CHAR, SQL_VARCHAR, "0.00005", SQL_NTS, "0.0001"},
      {SQL_C_WCHAR, SQL_WVARCHAR, std::string(reinterpret_cast<const char*>(u"1.5"), 6), 6, "1.5"},
      {SQL_C_DOUBLE, SQL_DOUBLE, raw(2.25), 0, "2.25"},
      {SQL_C_DOUBLE, SQL_DOUBLE, raw(0.1 + 0.2), 0, "0.3"},
      {SQL_C_SLONG, SQL_INTEGER, raw(int32_t{-7}), 0, "-7"},
      {SQL_C_BINARY, SQL_DECIMAL, raw(int64_t{15}), 8, "0.0015"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    exec("delete from m");
    ASSERT_EQ(run_with("insert into m (c) values (?)", c.c_type, c.sql_type, c.bytes, c.length),
              SQL_SUCCESS);
    EXPECT_EQ(column("select c from m"), strings{c.shown});
    SQLHSTMT q = new_stmt();
    ASSERT_EQ(SQLPrepare(q, (SQLCHAR*)"select count(*) from m where c = ?", SQL_NTS), SQL_SUCCESS);
    std::string buffer = c.bytes;
    SQLLEN len = c.length;
    ASSERT_EQ(SQLBindParameter(q, 1, SQL_PARAM_INPUT, c.c_type, c.sql_type, 19, 4, buffer.data(),
                               static_cast<SQLLEN>(buffer.size()), &len),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(q), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, q);
    SQLINTEGER found = 0;
    SQLLEN ind = 0;
    ASSERT_EQ(SQLFetch(q), SQL_SUCCESS);
    SQLGetData(q, 1, SQL_C_SLONG, &found, 0, &ind);
    EXPECT_EQ(found, 1);
    SQLFreeHandle(SQL_HANDLE_STMT, q);
  }
}

// Up to 15 significant digits an amount is kept exactly; beyond, it is
// refused with 22003 whatever writes it, never kept as another value.
TEST_F(Currency, TheRangeIsRefusedBeyondFifteenDigits) {
  const char* kept[] = {"99999999999.9999", "-99999999999.9999", "12345678901.2345", "0.0001",
                        "-0.0001"};
  int id = 0;
  for (const char* v : kept) {
    SCOPED_TRACE(v);
    ASSERT_EQ(exec("insert into m values (" + std::to_string(++id) + ", " + v + ")"), SQL_SUCCESS)
        << last_message;
    EXPECT_EQ(column("select c from m where id = " + std::to_string(id)), strings{v});
    EXPECT_EQ(column("select count(*) from m where c = " + std::string(v)), strings{"1"});
    ASSERT_EQ(
        run_with("insert into m (id, c) values (100, ?)", SQL_C_CHAR, SQL_DECIMAL, v, SQL_NTS),
        SQL_SUCCESS);
    EXPECT_EQ(column("select c from m where id = 100"), strings{v});
    ASSERT_EQ(exec("delete from m where id = 100"), SQL_SUCCESS);
  }
  struct Refused {
    const char* sql;
    SQLSMALLINT c_type;
    std::string bytes;
    SQLLEN length;
  };
  const Refused refused[] = {
      {"insert into m (id, c) values (9, 922337203685477.5808)", 0, "", 0},
      {"insert into m (id, c) values (9, 1e15)", 0, "", 0},
      {"insert into m values (9, 100000000000)", 0, "", 0},
      {"update m set c = c * 1000000 where id = 1", 0, "", 0},
      {"insert into m (id, c) values (9, ?)", SQL_C_CHAR, "100000000000", SQL_NTS},
      {"insert into m values (9, ?)", SQL_C_DOUBLE, raw(1e15), 0},
      {"insert into m values (9, ?)", SQL_C_BINARY, raw(INT64_MAX), 8},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.sql);
    std::string state;
    if (r.c_type == 0) {
      EXPECT_EQ(exec(r.sql), SQL_ERROR);
      state = last_state;
    } else {
      EXPECT_EQ(run_with(r.sql, r.c_type, SQL_DECIMAL, r.bytes, r.length, &state), SQL_ERROR);
    }
    EXPECT_EQ(state, "22003");
  }
  EXPECT_EQ(column("select count(*) from m where id = 9"), strings{"0"});
  EXPECT_EQ(column("select c from m where id = 1"), strings{"99999999999.9999"});
}

// A table made before kept ten-thousandths as INTEGERs and amounts written
// without a column list as REALs: both read as they did, and the driver
// writes such a table as it did. A whole amount written without a column
// list is the one it cannot tell from ten-thousandths.
TEST_F(Currency, ATableMadeBeforeReadsAsItWasWritten) {
  ASSERT_TRUE(exec_on_file("create table old (id INTEGER, c CURRENCY);"
                           "insert into old values (1, 15000), (2, 2.5), (3, 2), (4, -9223372036854775808)"));
  EXPECT_EQ(column("select c from old order by id"),
            (strings{"1.5", "2.5", "0.0002", "-922337203685477.5808"}));
  ASSERT_EQ(exec("insert into old (id, c) values (5, 3.25)"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(
      run_with("insert into old (id, c) values (6, ?)", SQL_C_CHAR, SQL_DECIMAL, "-7", SQL_NTS),
      SQL_SUCCESS);
  // A literal with an exponent or a spaced sign, and a statement after a
  // comment, alike.
  for (const char* sql : {"insert into old (id, c) values (7, 2.5e-1)", "insert into old (id, c) values (8, - 1.5)",
                          "/* a note */ insert into old (id, c) values (9, 1.25)"})
    ASSERT_EQ(exec(sql), SQL_SUCCESS) << sql << ": " << last_message;
  EXPECT_EQ(stored("select typeof(c) || ' ' || c from old where id > 4 order by id"),
            (strings{"integer 32500", "integer -70000", "integer 2500", "integer -15000", "integer 12500"}));
  EXPECT_EQ(column("select id from old where c = 3.25"), strings{"5"});
  EXPECT_EQ(column("select id from old where c = 25E-2 or c = - 1.5 order by id"), (strings{"7", "8"}));
  EXPECT_EQ(column("select c from old where id > 4 order by id"), (strings{"3.25", "-7", "0.25", "-1.5", "1.25"}));
}

// A sum, an average and + - * of currency are computed on the exact
// amounts: they compare equal to the same amount written as a literal, and
// a computed amount beyond the column's range is refused as a stored one is.
TEST_F(Currency, ComputedAmountsAreExactAndWithinTheRange) {
  ASSERT_EQ(exec("create table ten( c currency )"), SQL_SUCCESS);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(exec("insert into ten values (0.1)"), SQL_SUCCESS);
  for (const char* sql : {"insert into m values (1, 0.1)", "insert into m values (2, 0.2)",
                          "insert into m values (3, 99999999999.9999)", "insert into m values (4, -99999999999.9999)",
                          "insert into m values (5, 0.3)"})
    ASSERT_EQ(exec(sql), SQL_SUCCESS) << last_message;
  struct Case {
    const char* sql;
    const char* access;  // the first column of the first row, or the state of the error
  };
  const Case cases[] = {
      {"select count(*) from m where id < 3 having sum(c) = 0.3", "2"},
      {"select count(*) from ten having sum(c) = 1", "10"},
      {"select count(*) from m where id < 3 having avg(c) = 0.15", "2"},
      {"select count(*) from m a, m b where a.id = 1 and b.id = 2 and a.c + b.c = 0.3", "1"},
      {"select count(*) from m where id = 1 and c * 3 = 0.3", "1"},
      {"select count(*) from m a, m b where a.id = 5 and b.id = 2 and a.c - b.c = 0.1", "1"},
      {"select c * 2 from m where id = 3", "error 22003"},
      {"select c - 1 from m where id = 4", "error 22003"},
      {"select sum(c) from m where id <> 4", "error 22003"},
  };
  for (const Case& c : cases) {
    const strings got = column(c.sql);
    EXPECT_EQ(got.empty() ? std::string("no row") : got[0].substr(0, c.access[0] == 'e' ? 11 : std::string::npos),
              c.access)
        << c.sql;
  }
}

// A table made before (ten-thousandths) and a new one (amounts) meet by
// their amounts: joined, united, summed and copied into each other.
TEST_F(Currency, ATableMadeBeforeMeetsANewOneByItsAmounts) {
  ASSERT_TRUE(exec_on_file("create table old (id INTEGER, c CURRENCY); insert into old values (1, 15000), (2, 20000)"));
  ASSERT_EQ(exec("insert into m values (1, 1.5)"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into m values (2, 2)"), SQL_SUCCESS);
  struct Case {
    const char* sql;
    strings access;
  };
  const Case cases[] = {
      {"select o.id from m join old o on m.c = o.c order by 1", {"1", "2"}},
      {"select o.id from m, old o where m.id = 1 and o.c = m.c", {"1"}},
      {"select c from m union all select c from old", {"1.5", "2", "1.5", "2"}},
      {"select sum(c) from (select c from m union all select c from old)", {"7"}},
      {"select c * 2 + 1 from old where id = 1", {"4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(column(c.sql), c.access) << c.sql;
  ASSERT_EQ(exec("insert into m (id, c) select 3, c from old where id = 1"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("insert into old (id, c) select 3, c + 1 from m where id = 1"), SQL_SUCCESS) << last_message;
  EXPECT_EQ(stored("select c from m where id = 3"), strings{"1.5"});
  EXPECT_EQ(stored("select c from old where id = 3"), strings{"25000"});
}

// The rewrite by statement pairs (in SQLite's words, as the dialect hands
// them on), over a new table (c an amount), one made before (c in
// ten-thousandths) and one with no currency.
std::optional<hb::odbc::access_type> rewrite_columns(const std::string& table, const std::string& column) {
  using hb::odbc::access_type;
  struct Column {
    const char *table, *name;
    access_type type;
  };
  static const Column columns[] = {
      {"new", "c", access_type::currency},       {"new", "desc", access_type::currency},
      {"new", "n", access_type::integer},        {"old", "c", access_type::scaled_currency},
      {"old", "n", access_type::integer},        {"t", "n", access_type::integer},
      {"t", "d", access_type::datetime},         {"t", "s", access_type::text},
  };
  for (const Column& c : columns)
    if (table == c.table && column == c.name) return c.type;
  return std::nullopt;
}

std::string rewritten(const std::string& sql, bool single_table) {
  std::vector<hb::odbc::token> t = hb::odbc::tokens_of(sql);
  hb::odbc::exact_currency(t, rewrite_columns, single_table);
  return hb::odbc::print(t);
}

TEST(CurrencyRewrite, ComputesOnAmountsAndReadsTenThousandthsAsAmounts) {
  struct Pair {
    const char* in;
    bool single_table;
    const char* out;  // nullptr: unchanged
  };
  const Pair pairs[] = {
      // Nothing of currency, and a date that is not read as a text.
      {"select * from t where n = 1 order by n desc", true, nullptr},
      {"select sum(n), hb_add(n, 1), d - 1 from t", true, nullptr},
      {"select n from t, old where t.n = old.n", false, nullptr},
      // Sums, averages and + - * of amounts; an item rewritten keeps its name.
      {"select sum(c), avg(c) as a from new group by n", true,
       "select hb_cursum(c) AS \"sum(c)\", hb_curavg(c) as a from new group by n"},
      {"select hb_add(c, 1), c - n, c * 2, n - 1 from new", true,
       "select hb_curadd(c, 1) AS \"hb_add(c, 1)\", hb_cursub(c, n) AS \"c - n\", hb_curmul(c, 2) AS \"c * 2\", "
       "n - 1 from new"},
      {"select sum(\"c\"), sum(new.c) from new", true,
       "select hb_cursum(\"c\") AS \"sum(\"\"c\"\")\", hb_cursum(new.c) AS \"sum(new.c)\" from new"},
      {"select\n  c - 1 -- owed\nfrom new", true, "select\n  hb_cursub(c, 1) AS \"c - 1\" -- owed\nfrom new"},
      {"select sum( c /* amt */ ) from new", true, "select hb_cursum( c /* amt */ ) AS \"sum( c /* amt */ )\" from new"},
      {"select hb_amount(n) + 1, hb_cursum(n) - 1 from t", true,
       "select hb_amount(n) + 1, hb_cursub(hb_cursum(n), 1) AS \"hb_cursum(n) - 1\" from t"},
      {"select sum(desc) from new order by n desc", true, "select hb_cursum(desc) AS \"sum(desc)\" from new order by n desc"},
      {"select y.c * 2 from (select c from new) y", true, "select hb_curmul(y.c, 2) AS \"y.c * 2\" from (select c from new) y"},
      {"select n from t where n in (select sum(c) from new)", false,
       "select n from t where n in (select hb_cursum(c) from new)"},
      // Ten-thousandths kept as stored beside a number or marker of a statement of one table.
      {"select c from old where c > 5 and c = ?1", true, nullptr},
      {"update old set c = ?1 where c = ?2", true, nullptr},
      {"select c from old where c > 5 and c = ?1", false, "select c from old where hb_amount(c) > 5 and hb_amount(c) = ?1"},
      {"update old set c = hb_add(c, 1) where n = ?1", true, "update old set c = hb_curadd(hb_amount(c), 1) where n = ?1"},
      {"delete from old where c > ?1 or hb_add(c, 1) > 2", true,
       "delete from old where c > ?1 or hb_curadd(hb_amount(c), 1) > 2"},
      {"insert into new (n, c) select n, hb_add(c, 1) from old", false,
       "insert into new (n, c) select n, hb_curadd(hb_amount(c), 1) from old"},
      {"select sum(c) from (select c from old union all select c from new)", false,
       "select hb_cursum(c) AS \"sum(c)\" from (select hb_amount(c) from old union all select c from new)"},
      // Wherever the column meets other values.
      {"select o.c from new, old o where o.c = new.c order by o.c", false,
       "select o.c from new, old o where hb_amount(o.c) = new.c order by hb_amount(o.c)"},
      {"select n from t, old where s like c", false, "select n from t, old where s like hb_amount(c)"},
      {"select n from t, old where n is distinct from c", false,
       "select n from t, old where n is distinct from hb_amount(c)"},
      {"select n from t, old where n between c and 2", false, "select n from t, old where n between hb_amount(c) and 2"},
      {"select n from t, old where n = c collate binary", false,
       "select n from t, old where n = hb_amount(c) collate binary"},
      {"select n from t, old order by c desc", false, "select n from t, old order by hb_amount(c) desc"},
      {"select case when n > 0 then c else 0 end from old, t", false,
       "select case when n > 0 then hb_amount(c) else 0 end AS \"case when n > 0 then c else 0 end\" from old, t"},
      {"select n from t where exists (select 1 from old where old.c > t.n)", false,
       "select n from t where exists (select 1 from old where hb_amount(old.c) > t.n)"},
      // A date read as a text.
      {"select hb_cat('at ', d), hb_cstr(d), hb_ucase(s) from t", true,
       "select hb_cat('at ', hb_datetext(d)) AS \"hb_cat('at ', d)\", hb_cstr(hb_datetext(d)) AS \"hb_cstr(d)\", "
       "hb_ucase(s) from t"},
      {"insert into t (s) values (hb_cstr(hb_now()))", false, "insert into t (s) values (hb_cstr(hb_datetext(hb_now())))"},
  };
  for (const Pair& p : pairs) EXPECT_EQ(rewritten(p.in, p.single_table), p.out ? p.out : p.in) << p.in;
}

}  // namespace
