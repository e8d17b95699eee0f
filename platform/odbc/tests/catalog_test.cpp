// What the catalogue and the descriptions say of a table's columns and
// keys: each number column's precision, a sized binary column, the primary
// key's index and a text marker's size, as the Access driver gives them.
#include <functional>
#include <string>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// Makes two small tables through the ODBC C API and checks what the driver says of them, each
// answer flattened to a short text. SetUp creates the tables c and named in a new database and
// allocates the one statement handle that the helpers share. The helpers hand the return code of a
// call to rows, which reads the result and then closes the cursor and drops the bindings, so that
// the next probe can use the same handle. The test pairs lambdas with expected texts and runs them
// in the order written.
class Catalogue : public Odbc {
 protected:
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    // A failed ASSERT in SetUp keeps GoogleTest from running the test body, though TearDown still
    // runs, with s still null.
    ASSERT_EQ(exec("create table c( k counter primary key, l long, d double, s short, b byte, t text(3), "
                   "bin binary(16) )"),
              SQL_SUCCESS)
        << last_message;
    ASSERT_EQ(exec("create table named( name text(10) primary key, n integer )"), SQL_SUCCESS) << last_message;
    s = new_stmt();
  }
  void TearDown() override {
    // The statement is freed before the base tears down, since a statement handle does not outlive
    // its connection.
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    Odbc::TearDown();
  }
  // The given columns of every row of the open result, "a,b;c,d"; "[state]" when the call failed.
  std::string rows(SQLRETURN rc, std::initializer_list<int> columns) {
    std::string out;
    if (!SQL_SUCCEEDED(rc)) {
      std::string state;
      diag(SQL_HANDLE_STMT, s, nullptr, &state);
      out = "[" + state + "]";
    }
    // The loop ends at the first fetch that gives anything but SQL_SUCCESS. After an insert there
    // is no result to fetch, so a successful one leaves the text empty, which is what the check of
    // 16 bytes expects.
    while (SQL_SUCCEEDED(rc) && SQLFetch(s) == SQL_SUCCESS) {
      if (!out.empty()) out += ";";
      bool first = true;
      for (int c : columns) {
        char buf[128] = {0};
        SQLLEN ind = 0;
        SQLGetData(s, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buf, sizeof buf, &ind);
        out += (first ? "" : ",") + std::string(ind == SQL_NULL_DATA ? "null" : buf);
        first = false;
      }
    }
    SQLFreeStmt(s, SQL_CLOSE);
    // insert_bytes binds the addresses of its own locals. Dropping the bindings here keeps s from
    // pointing at them once that method has returned.
    SQLFreeStmt(s, SQL_RESET_PARAMS);
    return out;
  }
  std::string column(const char* name) {
    return rows(SQLColumns(s, nullptr, 0, nullptr, 0, (SQLCHAR*)"c", SQL_NTS, (SQLCHAR*)name, SQL_NTS), {6, 5, 7});
  }
  std::string statistics(const char* table) {
    return rows(SQLStatistics(s, nullptr, 0, nullptr, 0, (SQLCHAR*)table, SQL_NTS, SQL_INDEX_ALL, SQL_ENSURE),
                {6, 4, 9});
  }
  // The type and size SQLDescribeCol gives the select's first column.
  std::string described(const char* sql) {
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (SQLPrepare(s, (SQLCHAR*)sql, SQL_NTS) != SQL_SUCCESS ||
        SQLDescribeCol(s, 1, nullptr, 0, nullptr, &type, &size, &digits, &nullable) != SQL_SUCCESS)
      return "failed";
    SQLFreeStmt(s, SQL_CLOSE);
    return std::to_string(type) + "," + std::to_string(size);
  }
  // The statement is prepared but not run, so the type and size come from the column the marker is
  // stored in or compared with: for t text(3) that is SQL_VARCHAR, 12, and size 3.
  std::string parameter(const char* sql) {
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (SQLPrepare(s, (SQLCHAR*)sql, SQL_NTS) != SQL_SUCCESS ||
        SQLDescribeParam(s, 1, &type, &size, &digits, &nullable) != SQL_SUCCESS)
      return "failed";
    return std::to_string(type) + "," + std::to_string(size);
  }
  std::string insert_bytes(size_t n) {
    const std::string bytes(n, '\x5a');
    SQLLEN length = static_cast<SQLLEN>(n);
    SQLPrepare(s, (SQLCHAR*)"insert into c (bin) values (?)", SQL_NTS);
    SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, n, 0, const_cast<char*>(bytes.data()),
                     length, &length);
    return rows(SQLExecute(s), {});
  }
  SQLHSTMT s = nullptr;
};

TEST_F(Catalogue, AnswersAsTheAccessDriverDoes) {
  struct Case {
    const char* what;
    std::function<std::string()> probe;
    const char* expected;
  };
  const Case cases[] = {
      // TYPE_NAME, DATA_TYPE and COLUMN_SIZE: the precision, as SQLDescribeCol gives it.
      {"long column", [&] { return column("l"); }, "INTEGER,4,10"},
      {"double column", [&] { return column("d"); }, "DOUBLE,8,15"},
      {"short column", [&] { return column("s"); }, "SMALLINT,5,5"},
      {"byte column", [&] { return column("b"); }, "BYTE,-6,3"},
      {"binary(16) column", [&] { return column("bin"); }, "BINARY,-2,16"},
      {"binary(16) described", [&] { return described("select bin from c"); }, "-2,16"},
      {"17 bytes into binary(16)", [&] { return insert_bytes(17); }, "[22001]"},
      {"text(3) marker", [&] { return parameter("insert into c (t) values (?)"); }, "12,3"},
      {"text(3) marker compared", [&] { return parameter("select k from c where t = ?"); }, "12,3"},
      // INDEX_NAME, NON_UNIQUE, COLUMN_NAME.
      {"text key's index", [&] { return statistics("named"); }, "PrimaryKey,0,name"},
      {"counter key's index", [&] { return statistics("c"); }, "PrimaryKey,0,k"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.probe(), c.expected) << c.what;
  // What fits is kept as it was given.
  EXPECT_EQ(insert_bytes(16), "");
  std::string hex;
  for (int i = 0; i < 16; ++i) hex += "5A";
  // The 17 bytes were refused, so the table holds one row. Read as characters, a binary value
  // gives two hex digits a byte: 16 bytes of 0x5A make 32 characters.
  EXPECT_EQ(rows(SQLExecDirect(s, (SQLCHAR*)"select bin from c", SQL_NTS), {1}), hex);
}

}  // namespace
