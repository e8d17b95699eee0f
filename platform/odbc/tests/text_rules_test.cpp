// The dialect's text rules through the driver manager: texts compared,
// sorted, grouped and keyed ignoring case for every letter, like patterns
// with the dialect's wildcards, and the catalogue's answers on types and
// keys; a file made before the rules keeps its bytes and gets the rules.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

class TextRules : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
  }
  // Every row of the statement's result as "a,b;c,d", the parameters bound
  // as texts; "[state]" when it fails.
  std::string answer(const std::string& sql, const std::vector<std::string>& params = {}) {
    SQLHSTMT s = new_stmt();
    std::string out = run(s, sql, params);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    return out;
  }
  void fill(const std::string& table, const std::vector<std::string>& values) {
    for (const std::string& v : values)
      ASSERT_EQ(exec("insert into " + table + " values ('" + v + "')"), SQL_SUCCESS) << v << " " << last_message;
  }

 private:
  std::string run(SQLHSTMT s, const std::string& sql, const std::vector<std::string>& params) {
    std::vector<SQLLEN> lengths(params.size(), SQL_NTS);
    for (size_t i = 0; i < params.size(); ++i)
      SQLBindParameter(s, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0,
                       const_cast<char*>(params[i].c_str()), 0, &lengths[i]);
    if (!SQL_SUCCEEDED(SQLExecDirect(s, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
      std::string state;
      diag(SQL_HANDLE_STMT, s, nullptr, &state);
      return "[" + state + "]";
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(s, &columns);
    std::string out;
    // A statement may fail at its first row (a pattern is read there).
    for (SQLRETURN rc; columns > 0 && (rc = SQLFetch(s)) != SQL_NO_DATA;) {
      if (rc == SQL_ERROR) {
        std::string state;
        diag(SQL_HANDLE_STMT, s, nullptr, &state);
        return "[" + state + "]";
      }
      if (!out.empty()) out += ";";
      for (SQLSMALLINT c = 1; c <= columns; ++c) {
        char buf[256] = {0};
        SQLLEN ind = 0;
        SQLGetData(s, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buf, sizeof buf, &ind);
        out += (c > 1 ? "," : "") + std::string(ind == SQL_NULL_DATA ? "null" : buf);
      }
    }
    return out;
  }
};

struct Case {
  const char* sql;
  std::vector<std::string> params;
  const char* expected;  // the rows, or "[state]" of the error
};

// Texts differing only in case are one text wherever texts meet: in each
// comparison, sort, group, distinct row, min, max and key, for every letter
// Unicode folds simply; UCase and LCase map every letter.
TEST_F(TextRules, TextsAndKeysIgnoreCase) {
  ASSERT_EQ(exec("create table p( k counter primary key, path text(60), n integer, g guid )"), SQL_SUCCESS);
  for (const char* row : {"'C:\\Apps\\Mail.exe', 1, null", "'c:\\apps\\mail.exe', 2, null",
                          "'C:\\APPS\\MAIL.EXE', 3, {guid {0A0B0C0D-1111-2222-3333-444455556666}}",
                          "'Grüße', 4, null", "'GRÜSSE', 5, null", "'B1', 6, null", "'a2', 7, null",
                          "'Ärger', 8, null", "'c3', 9, null"})
    ASSERT_EQ(exec(std::string("insert into p (path, n, g) values (") + row + ")"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("create table twice( k text(10) primary key )"), SQL_SUCCESS);
  ASSERT_EQ(exec("create table once( a text(10), m memo )"), SQL_SUCCESS);
  ASSERT_EQ(exec("create unique index once_a on once (a)"), SQL_SUCCESS);
  ASSERT_EQ(exec("create unique index once_m on once (m)"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into twice values ('x')"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into once values ('grüße', 'Ärger')"), SQL_SUCCESS);
  const Case cases[] = {
      {"select count(*) from p where path = 'c:\\apps\\mail.exe'", {}, "3"},
      {"select count(*) from p where path <> 'C:\\APPS\\MAIL.EXE'", {}, "6"},
      {"select count(*) from p where path = ?", {"c:\\APPS\\mail.EXE"}, "3"},
      {"select count(*) from p where path in ('c:\\apps\\mail.exe', 'x')", {}, "3"},
      {"select n from p where path = 'grüße'", {}, "4"},
      {"select n from p where path between 'A2' and 'b1' order by n", {}, "6;7"},
      {"select count(*) from p group by path order by count(*) desc", {}, "3;1;1;1;1;1;1"},
      {"select count(*) from (select distinct path from p)", {}, "7"},
      {"select count(*) from (select distinct CStr(path) from p)", {}, "7"},
      {"select path from p where n > 5 order by path", {}, "a2;B1;c3;Ärger"},
      {"select min(path), max(path) from p where n > 5", {}, "a2,Ärger"},
      {"select UCase(path), LCase(path) from p where n = 4 or n = 8 order by n", {}, "GRÜßE,grüße;ÄRGER,ärger"},
      {"select count(*) from p where UCase(path) = 'grüße'", {}, "1"},
      {"select n from p where g = ?", {"{0a0b0c0d-1111-2222-3333-444455556666}"}, "3"},
      {"insert into twice values ('X')", {}, "[23000]"},
      {"insert into once (a) values ('GRÜßE')", {}, "[23000]"},
      {"insert into once (m) values ('ärger')", {}, "[23000]"},
      {"select k from twice where k = 'X'", {}, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.sql, c.params), c.expected) << c.sql;
}

// like with the dialect's patterns, written in the statement or given as a
// parameter: * and ? the wildcards, # a digit, [...] a list or range, !
// negating it, brackets quoting; % and _ ordinary characters; every letter
// without its case.
TEST_F(TextRules, LikeTakesTheDialectsPatterns) {
  ASSERT_EQ(exec("create table w( v text(20) )"), SQL_SUCCESS);
  fill("w", {"abc", "a5c", "a*c", "a%c", "a_c", "Bcd", "xyz", "Grüße", "[ab]"});
  struct LikeCase {
    const char* pattern;
    const char* expected;  // the matching values, in the table's order
  };
  const LikeCase cases[] = {
      {"a*", "abc;a5c;a*c;a%c;a_c"},
      {"a?c", "abc;a5c;a*c;a%c;a_c"},
      {"a#c", "a5c"},
      {"a%c", "a%c"},
      {"a_c", "a_c"},
      {"[a-b]*", "abc;a5c;a*c;a%c;a_c;Bcd"},
      {"[!a-c]*", "xyz;Grüße;[ab]"},
      {"a[*]c", "a*c"},
      {"[[]*", "[ab]"},
      {"A[B-C]C", "abc"},
      {"GRÜ*", "Grüße"},
      {"a[]bc", "abc"},
      {"a[b", "[42000]"},
      {"[c-a]*", "[42000]"},
  };
  for (const LikeCase& c : cases) {
    const std::string literal = answer(std::string("select v from w where v like '") + c.pattern + "'");
    EXPECT_EQ(literal, c.expected) << "literal " << c.pattern;
    EXPECT_EQ(answer("select v from w where v like ?", {c.pattern}), c.expected) << "parameter " << c.pattern;
  }
  EXPECT_EQ(answer("select count(*) from w where v not like 'a*'"), "4");
}

// The text of sqlite_master, as plain SQLite reads the file.
std::string schema_of(const std::string& file) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    sqlite3_exec(
        db, "SELECT sql FROM sqlite_master ORDER BY name",
        [](void* o, int, char** v, char**) {
          *static_cast<std::string*>(o) += std::string(v[0] ? v[0] : "") + "\n";
          return 0;
        },
        &out, nullptr);
  sqlite3_close(db);
  return out;
}

// A log written by an earlier build: its text columns compare by their
// bytes in the file and its key index holds two names differing only in
// case. It opens, every row stays, its texts follow the rules, and nothing
// in the file is rewritten; its key still refuses its own duplicate.
TEST_F(TextRules, FilesMadeBeforeKeepTheirBytesAndGetTheRules) {
  ASSERT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
  connected = false;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string made =
      "CREATE TABLE hb_connections (fld_1901_1 INTEGER PRIMARY KEY AUTOINCREMENT not null, fld_1903_9 TEXT, "
      "fld_0_13 INTEGER CONSTRAINT \"22003 fld_0_13\" CHECK (fld_0_13 BETWEEN -2147483648 AND 2147483647));"
      "CREATE TABLE names (k VARCHAR(10) CONSTRAINT \"22001 k\" CHECK (length(k) <= 10), n INTEGER);"
      "CREATE UNIQUE INDEX names_k ON names (k);"
      "INSERT INTO names VALUES ('x', 1), ('X', 2), ('y', 3);";
  for (int i = 0; i < 60; ++i)
    made += std::string("INSERT INTO hb_connections (fld_1903_9, fld_0_13) VALUES ('") +
            (i < 50 ? "C:\\Program Files\\Mail\\MAIL.EXE" : "C:\\Other.exe") + "', 40);";
  ASSERT_EQ(sqlite3_exec(db, made.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  const std::string schema = schema_of(path);

  ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
  const Case cases[] = {
      {"select count(*) from hb_connections where fld_1903_9 = 'c:\\program files\\mail\\mail.exe'", {}, "50"},
      {"select count(*) from hb_connections where fld_1903_9 = ?", {"c:\\program files\\mail\\mail.exe"}, "50"},
      {"select count(*) from names", {}, "3"},
      {"select n from names where k = 'x' order by n", {}, "1;2"},
      {"select count(*) from (select distinct k from names)", {}, "2"},
      {"insert into names values ('x', 4)", {}, "[23000]"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.sql, c.params), c.expected) << c.sql;
  EXPECT_EQ(schema_of(path), schema);
}

// A file the driver made reads in plain SQLite, whose NOCASE folds ASCII
// letters: the texts, their order and their ASCII comparisons are there.
TEST_F(TextRules, NewFilesStayReadableByPlainSqlite) {
  ASSERT_EQ(exec("create table p( k counter primary key, path text(60) )"), SQL_SUCCESS);
  fill("p (path)", {"C:\\Apps\\Mail.exe", "c:\\apps\\mail.exe", "b", "A"});
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string rows;
  const int rc = sqlite3_exec(
      db, "SELECT path FROM p ORDER BY path; SELECT count(*) FROM p WHERE path = 'C:\\APPS\\MAIL.EXE'",
      [](void* o, int, char** v, char**) {
        *static_cast<std::string*>(o) += std::string(v[0]) + ";";
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(rc, SQLITE_OK);
  EXPECT_EQ(rows, "A;b;C:\\Apps\\Mail.exe;c:\\apps\\mail.exe;2;");
}

}  // namespace
