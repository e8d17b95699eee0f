// What an ODBC client meets through unixODBC: connection strings, bound
// parameters of each C type, parameter arrays, data at execution, wide
// texts, dates, and the type, key and function catalogues.
#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// Runs an ODBC client's calls against a new database per test, each with an empty table t, and
// compares return codes, SQLSTATEs, buffers and stored rows with fixed expectations. Most tests go
// through one shared statement handle, s: fresh() replaces it, the test prepares, binds and
// executes on it, and query() reads the stored rows back as text. Because query() itself calls
// fresh(), whatever was prepared, bound or reported on s is gone afterwards, so state() and other
// diagnostics have to be read first. Buffers given to SQLBindParameter are read at execution and
// must live until then.
class Client : public Odbc {
 protected:
  // The base part runs first, since the table needs an open database. A failed ASSERT here keeps
  // the test body from running. The counter k numbers the inserted rows, so the tests use "order
  // by k" to get rows back in the order they were inserted.
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    ASSERT_EQ(exec("create table t( k counter primary key, name text(50), note memo, n integer, s smallint, "
                   "b byte, x double, d datetime, data longbinary )"),
              SQL_SUCCESS)
        << last_message;
  }
  // The statement belongs to the connection, so it is freed before the base class tears down. s
  // stays null in a test that never called fresh() or query().
  void TearDown() override {
    if (s) SQLFreeHandle(SQL_HANDLE_STMT, s);
    Odbc::TearDown();
  }
  // Freeing the handle drops its cursor, prepared text, bindings and attributes together, so a
  // later step cannot execute with addresses of buffers that have gone out of scope.
  SQLHSTMT fresh() {
    if (s) SQLFreeHandle(SQL_HANDLE_STMT, s);
    s = new_stmt();
    return s;
  }
  // The text of column col of every row of the open result.
  std::vector<std::string> rows(int col) {
    // Reading stops at the first fetch that is not plain SQL_SUCCESS, so an error ends the list
    // just as the end of the data does. Nulls become "<null>" to keep them apart from empty texts,
    // and a text is cut at 511 bytes. Closing the cursor leaves the statement prepared, so a
    // caller can execute it again.
    std::vector<std::string> out;
    while (SQLFetch(s) == SQL_SUCCESS) {
      char buf[512] = {0};
      SQLLEN ind = 0;
      SQLGetData(s, static_cast<SQLUSMALLINT>(col), SQL_C_CHAR, buf, sizeof buf, &ind);
      out.push_back(ind == SQL_NULL_DATA ? "<null>" : buf);
    }
    SQLCloseCursor(s);
    return out;
  }
  // A failed statement is recorded as a test failure but does not stop the test; the caller still
  // gets whatever rows() finds. The handle used here stays in s afterwards, replacing the caller's
  // own.
  std::vector<std::string> query(const std::string& sql, int col = 1) {
    fresh();
    EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    return rows(col);
  }
  // Ask right after the failing call: the next ODBC call on s clears its diagnostics.
  std::string state() {
    std::string st;
    diag(SQL_HANDLE_STMT, s, nullptr, &st);
    return st;
  }
  SQLHSTMT s = nullptr;
};

std::u16string wide(const char16_t* t) { return t; }

// Each C type into each column it fits, read back as the column's text.
TEST_F(Client, ParametersOfEachCTypeStoreTheirValues) {
  // One parameter and the text it should read back as. The bytes are the memory image of the C
  // value, and length is the indicator: SQL_NTS for terminated text, a byte count for counted
  // data, SQL_NULL_DATA for null. Fixed-size C types take their size from the type, so 0 there
  // only says "not null".
  struct Case {
    const char* column;
    SQLSMALLINT c_type;
    SQLSMALLINT sql_type;
    std::string bytes;
    SQLLEN length;
    const char* shown;
  };
  // Copies the object's own bytes, so integers, doubles and date structures fit in the same string
  // field as texts; an int16_t gives a string of two bytes.
  auto raw = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  SQL_TIMESTAMP_STRUCT ts{2005, 7, 14, 23, 59, 59, 0};
  SQL_DATE_STRUCT date{1999, 12, 31};
  const std::u16string w = u"Grüße 東京";
  // The less plain rows: a counted text whose nine bytes include the terminator reads as
  // "mail.exe"; blanks around " 42 " are dropped on the way to an integer; a date without a time
  // gets midnight; text bound for a binary column is taken as hex digits, so "00ab" reads back as
  // "00AB". The wide text is 8 units, hence a length of 16 bytes.
  const Case cases[] = {
      {"name", SQL_C_CHAR, SQL_VARCHAR, "plain", SQL_NTS, "plain"},
      {"name", SQL_C_CHAR, SQL_VARCHAR, std::string("mail.exe\0", 9), 9, "mail.exe"},
      {"note", SQL_C_WCHAR, SQL_WLONGVARCHAR, std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2),
       static_cast<SQLLEN>(w.size() * 2), "Grüße 東京"},
      {"n", SQL_C_SLONG, SQL_INTEGER, raw(int32_t{-70000}), 0, "-70000"},
      {"n", SQL_C_CHAR, SQL_INTEGER, " 42 ", SQL_NTS, "42"},
      {"s", SQL_C_SSHORT, SQL_SMALLINT, raw(int16_t{-2}), 0, "-2"},
      {"b", SQL_C_BIT, SQL_BIT, raw(uint8_t{1}), 0, "1"},
      {"x", SQL_C_DOUBLE, SQL_DOUBLE, raw(1.5), 0, "1.5"},
      {"d", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, raw(ts), 0, "2005-07-14 23:59:59"},
      {"d", SQL_C_TYPE_DATE, SQL_TYPE_DATE, raw(date), 0, "1999-12-31 00:00:00"},
      {"d", SQL_C_CHAR, SQL_TYPE_TIMESTAMP, "2010-01-02 15:04:05.000", SQL_NTS, "2010-01-02 15:04:05"},
      {"data", SQL_C_BINARY, SQL_LONGVARBINARY, std::string("\x00\x01\xff", 3), 3, "0001FF"},
      {"data", SQL_C_CHAR, SQL_VARBINARY, "00ab", SQL_NTS, "00AB"},
      {"name", SQL_C_CHAR, SQL_VARCHAR, "", SQL_NULL_DATA, "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.shown);
    // The table is emptied each time, so that the read-back below yields exactly one row.
    exec("delete from t");
    fresh();
    const std::string sql = std::string("insert into t (") + c.column + ") values (?)";
    ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    // The case is const while the binding wants a writable pointer, so the bytes are copied.
    // SQLBindParameter keeps only the addresses of buffer and ind; both must stay in scope until
    // SQLExecute reads them.
    std::string buffer = c.bytes;
    SQLLEN ind = c.length;
    ASSERT_EQ(SQLBindParameter(s, 1, SQL_PARAM_INPUT, c.c_type, c.sql_type, 50, 0, buffer.data(),
                               static_cast<SQLLEN>(buffer.size()), &ind),
              SQL_SUCCESS)
        << diag(SQL_HANDLE_STMT, s);
    ASSERT_EQ(SQLExecute(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    EXPECT_EQ(query(std::string("select ") + c.column + " from t"), std::vector<std::string>{c.shown});
  }
  // A value the column type cannot take is refused.
  fresh();
  SQLINTEGER n = 0;
  const char* bad = "forty";
  SQLLEN nts = SQL_NTS;
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into t (n) values (?)", SQL_NTS), SQL_SUCCESS);
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 10, 0, (SQLPOINTER)bad, 0, &nts);
  EXPECT_EQ(SQLExecute(s), SQL_ERROR);
  // 22018 is the ODBC state for a character value that cannot be cast to the target type. The
  // error comes at execution, when the bound text is first read.
  EXPECT_EQ(state(), "22018");
  (void)n;
}

// Values come back in each C type a client asks for.
TEST_F(Client, ValuesComeBackAsWideTextsAndDates) {
  ASSERT_EQ(exec("insert into t (name, d) values ('Grüße 東京', #1/1/2000 00:00:00#)"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into t (name, d) values ('x', #12/31/1999 23:59:59#)"), SQL_SUCCESS);
  fresh();
  ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"select name, d from t order by k", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
  SQLWCHAR text[32] = {0};
  SQLLEN ind = 0;
  // The indicator counts bytes and leaves out the terminator: 8 units of 2 bytes give 16, although
  // the buffer holds 32 units.
  ASSERT_EQ(SQLGetData(s, 1, SQL_C_WCHAR, text, sizeof text, &ind), SQL_SUCCESS);
  EXPECT_EQ(ind, 16);  // eight UTF-16 units
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), wide(u"Grüße 東京"));
  SQL_TIMESTAMP_STRUCT ts{};
  ASSERT_EQ(SQLGetData(s, 2, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_SUCCESS);
  // Packing the fields into one number checks them in one comparison: 2000 * 10000 + 1 * 100 + 1 =
  // 20000101. The time fields are unsigned, so a sum of 0 in the next check means that each is 0.
  EXPECT_EQ(ts.year * 10000 + ts.month * 100 + ts.day, 20000101);
  EXPECT_EQ(ts.hour + ts.minute + ts.second, 0);
  ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
  ASSERT_EQ(SQLGetData(s, 2, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_SUCCESS);
  EXPECT_EQ(ts.year * 10000 + ts.month * 100 + ts.day, 19991231);
  EXPECT_EQ(ts.hour * 10000 + ts.minute * 100 + ts.second, 235959);
  // A wide text cut to a short buffer ends on a whole unit and reads on.
  SQLCloseCursor(s);
  ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"select name from t order by k", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
  SQLWCHAR piece[4] = {0};
  // Seven bytes hold three whole units and a stray byte. One unit goes to the terminator, which
  // leaves "Gr"; the cut is reported as SQL_SUCCESS_WITH_INFO rather than as an error.
  EXPECT_EQ(SQLGetData(s, 1, SQL_C_WCHAR, piece, 7, &ind), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(piece)), wide(u"Gr"));
}

// A timestamp round trip at a day boundary, through parameter and result.
TEST_F(Client, TimestampsRoundTripAtADayBoundary) {
  // The values sit on edges: the last second of a year and the midnight after it, day zero (30
  // December 1899), a time on the day before it, where day numbers turn negative, and a leap day
  // with half a second. The last field counts nanoseconds, so 500000000 is 0.5 s.
  const SQL_TIMESTAMP_STRUCT stamps[] = {{2021, 12, 31, 23, 59, 59, 0}, {2022, 1, 1, 0, 0, 0, 0},
                                         {1899, 12, 30, 0, 0, 0, 0}, {1899, 12, 29, 6, 0, 0, 0},
                                         {2000, 2, 29, 12, 30, 0, 500000000}};
  fresh();
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into t (n, d) values (?, ?)", SQL_NTS), SQL_SUCCESS);
  SQLINTEGER n = 0;
  SQL_TIMESTAMP_STRUCT in{};
  // Bound once, executed five times: each SQLExecute reads n and in anew, so the loop only changes
  // the variables. n runs from 1 to 5 and lets the select return the rows in the order of stamps.
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, nullptr);
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &in, 0, nullptr);
  for (const auto& st : stamps) {
    in = st;
    ++n;
    ASSERT_EQ(SQLExecute(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  }
  fresh();
  ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"select d from t order by n", SQL_NTS), SQL_SUCCESS);
  for (const auto& st : stamps) {
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
    SQL_TIMESTAMP_STRUCT out{};
    SQLLEN ind = 0;
    ASSERT_EQ(SQLGetData(s, 1, SQL_C_TYPE_TIMESTAMP, &out, sizeof out, &ind), SQL_SUCCESS);
    // Comparing raw memory is sound because the structure has no padding: six 2-byte fields are
    // followed by a 4-byte fraction. It therefore checks the fraction too, which the failure
    // message does not print.
    EXPECT_EQ(std::memcmp(&out, &st, sizeof out), 0) << st.year << "-" << st.month << "-" << st.day << " " << st.hour;
  }
  // The file keeps day numbers.
  EXPECT_EQ(query("select d * 1 from t where n = 2"), std::vector<std::string>{"44562"});
}

// executemany: one prepared statement, column-wise and row-wise arrays,
// a failing row marked in the status array while the others are stored.
TEST_F(Client, ParameterArraysRunOnceWithTheirStatus) {
  // The unique index makes the third name, a second "a", the row that must be refused.
  ASSERT_EQ(exec("create unique index byname on t (name)"), SQL_SUCCESS) << last_message;
  fresh();
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into t (name, n) values (?, ?)", SQL_NTS), SQL_SUCCESS);
  // Column-wise arrays: one array per parameter. For texts the buffer length given at binding, 8,
  // is the step from one element to the next and so has to equal the inner dimension; integers
  // step by their own size.
  char names[4][8] = {"a", "b", "a", "c"};
  SQLLEN name_ind[4] = {SQL_NTS, SQL_NTS, SQL_NTS, SQL_NTS};
  SQLINTEGER numbers[4] = {1, 2, 3, 4};
  SQLUSMALLINT status[4] = {};
  SQLULEN processed = 0;
  // Integer attributes travel in the pointer argument itself, so 4 is the value and not an
  // address. The status and processed attributes below are real addresses, written to during
  // SQLExecute.
  SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)4, 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAM_STATUS_PTR, status, 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 7, 0, names, 8, name_ind);
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, numbers, 0, nullptr);
  // A refused row fails the whole array: the client sees the error, the
  // status names the row, and none of the array's rows stays.
  EXPECT_EQ(SQLExecute(s), SQL_ERROR);
  // 23000 is the state for a broken integrity constraint. It and the row number are read before
  // query() below replaces the handle.
  EXPECT_EQ(state(), "23000");
  SQLLEN failed_row = 0;
  SQLGetDiagField(SQL_HANDLE_STMT, s, 1, SQL_DIAG_ROW_NUMBER, &failed_row, 0, nullptr);
  // Diagnostic rows count from 1, so the refused row is 3 here but status[2] in the array. The
  // processed count includes the failing row and stops there.
  EXPECT_EQ(failed_row, 3);
  EXPECT_EQ(processed, 3u);
  // The first two rows are reported as unused, like the fourth, because nothing of them remains;
  // the empty select below confirms it.
  const SQLUSMALLINT want[] = {SQL_PARAM_UNUSED, SQL_PARAM_UNUSED, SQL_PARAM_ERROR, SQL_PARAM_UNUSED};
  EXPECT_EQ(std::vector<SQLUSMALLINT>(status, status + 4), std::vector<SQLUSMALLINT>(want, want + 4));
  EXPECT_EQ(query("select name || n from t order by k"), std::vector<std::string>{});

  // Row-wise: one structure per row, an ignored row and an offset.
  struct row {
    // Value and indicator lie side by side in each row. An indicator of 0 on the integer means not
    // null, while SQL_NULL_DATA in the third row overrides its 30.
    SQLINTEGER n;
    SQLLEN n_ind;
    char name[8];
    SQLLEN name_ind;
  } table[3] = {{10, 0, "r1", SQL_NTS}, {20, 0, "r2", SQL_NTS}, {30, SQL_NULL_DATA, "r3", SQL_NTS}};
  SQLUSMALLINT operation[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
  fresh();
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into t (n, name) values (?, ?)", SQL_NTS), SQL_SUCCESS);
  // Setting the bind type to the structure's size selects row-wise binding. Row i is read at the
  // bound address plus i * sizeof(row), for values and indicators alike, so the bindings below
  // name only the fields of table[0].
  SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)sizeof(row), 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)3, 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAM_STATUS_PTR, status, 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAM_OPERATION_PTR, operation, 0);
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &table[0].n, 0, &table[0].n_ind);
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 7, 0, table[0].name, 8, &table[0].name_ind);
  // Skipping the ignored row is no error: the call succeeds, status[1] says unused, and the row
  // count is 2 rather than 3.
  EXPECT_EQ(SQLExecute(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(status[1], SQL_PARAM_UNUSED);
  SQLLEN count = 0;
  SQLRowCount(s, &count);
  EXPECT_EQ(count, 2);
  // Joining a text with a null gives null, so the third row shows as "<null>". The count that
  // follows proves that this row is r3 and that its n was stored as null.
  EXPECT_EQ(query("select name || '/' || n from t where name like 'r*' order by k"),
            (std::vector<std::string>{"r1/10", "<null>"}));
  EXPECT_EQ(query("select count(*) from t where name = 'r3' and n is null"), std::vector<std::string>{"1"});
}

// Long values in pieces at execution; markers with nothing bound; the
// Rows the client packs, as pyodbc's arrays of parameters are: the lengths
// lie unaligned and are read where they lie.
TEST_F(Client, PackedRowsGiveTheirLengthsUnaligned) {
#pragma pack(push, 1)
  // Without padding, and with an 8-byte SQLLEN, the fields start at 0, 3, 11 and 15 and a row
  // takes 23 bytes. The name's length thus lies at byte 3 in the first row and at byte 26 in the
  // second, neither a multiple of 8.
  struct row {
    char name[3];
    SQLLEN name_ind;
    SQLINTEGER n;
    SQLLEN n_ind;
  } table[2] = {{"p1", SQL_NTS, 7, 0}, {"p2", 2, 8, SQL_NULL_DATA}};
#pragma pack(pop)
  // Addresses are worked out from a byte pointer and offsetof, so no typed pointer is taken
  // directly from a packed member.
  char* base = reinterpret_cast<char*>(table);
  fresh();
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into t (name, n) values (?, ?)", SQL_NTS), SQL_SUCCESS);
  SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)sizeof(row), 0);
  SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)2, 0);
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 2, 0, base + offsetof(row, name), 3,
                   reinterpret_cast<SQLLEN*>(base + offsetof(row, name_ind)));
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, base + offsetof(row, n), 0,
                   reinterpret_cast<SQLLEN*>(base + offsetof(row, n_ind)));
  EXPECT_EQ(SQLExecute(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(query("select name from t order by k"), (std::vector<std::string>{"p1", "p2"}));
  // The second row holds 8 in n, but its indicator says null, and the indicator wins.
  EXPECT_EQ(query("select n from t order by k"), (std::vector<std::string>{"7", "<null>"}));
}

// markers counted and described before execution.
TEST_F(Client, DataAtExecutionAndUnboundMarkers) {
  fresh();
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into t (n, note, data) values (?, ?, ?)", SQL_NTS), SQL_SUCCESS);
  SQLSMALLINT markers = 0;
  EXPECT_EQ(SQLNumParams(s, &markers), SQL_SUCCESS);
  EXPECT_EQ(markers, 3);
  SQLSMALLINT type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  // Markers are numbered from 1, so asking for a fourth out of three gives 07009, an invalid
  // descriptor index.
  EXPECT_EQ(SQLDescribeParam(s, 4, &type, &size, &digits, &nullable), SQL_ERROR);
  EXPECT_EQ(state(), "07009");
  // Each marker as the column it goes to or is compared with; the text
  // default where the statement does not say.
  struct Described {
    const char* sql;
    SQLUSMALLINT number;
    SQLSMALLINT type;
  };
  // The harder cases: a comma inside a quoted argument must not shift the value list, so the
  // marker after ucase('a, b') still belongs to d; a marker may stand left of the comparison; a
  // leading comment is passed over. The counter k is described as an integer, and a marker in the
  // select list, which has no column to follow, as varchar.
  const Described described[] = {
      {"insert into t (n, note, data) values (?, ?, ?)", 1, SQL_INTEGER},
      {"insert into t (n, note, data) values (?, ?, ?)", 2, SQL_LONGVARCHAR},
      {"insert into t (n, note, data) values (?, ?, ?)", 3, SQL_LONGVARBINARY},
      {"insert into t (name, d) values (ucase('a, b'), ?)", 1, SQL_TYPE_TIMESTAMP},
      {"select k from t where t.d >= ? and ? < x", 1, SQL_TYPE_TIMESTAMP},
      {"select k from t where t.d >= ? and ? < x", 2, SQL_DOUBLE},
      {"update t set s = ? where k = ?", 1, SQL_SMALLINT},
      {"update t set s = ? where k = ?", 2, SQL_INTEGER},
      {"-- a note first\nupdate t set s = ? where k = ?", 1, SQL_SMALLINT},
      {"delete from t where name like ?", 1, SQL_VARCHAR},
      {"select ? from t", 1, SQL_VARCHAR},
  };
  for (const Described& d : described) {
    SCOPED_TRACE(std::string(d.sql) + " #" + std::to_string(d.number));
    // A handle of its own, because s must keep its three-marker insert prepared for the executions
    // after this loop.
    SQLHSTMT q = new_stmt();
    ASSERT_EQ(SQLPrepare(q, (SQLCHAR*)d.sql, SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, q);
    EXPECT_EQ(SQLDescribeParam(q, d.number, &type, &size, &digits, &nullable), SQL_SUCCESS);
    EXPECT_EQ(type, d.type);
    SQLFreeHandle(SQL_HANDLE_STMT, q);
  }

  // Nothing bound, then one of three: 07002, and nothing stored.
  EXPECT_EQ(SQLExecute(s), SQL_ERROR);
  EXPECT_EQ(state(), "07002");
  SQLINTEGER n = 7;
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, nullptr);
  EXPECT_EQ(SQLExecute(s), SQL_ERROR);
  EXPECT_EQ(state(), "07002");
  EXPECT_EQ(query("select count(*) from t"), std::vector<std::string>{"0"});
  fresh();
  EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)"insert into t (n) values (?)", SQL_NTS), SQL_ERROR);
  EXPECT_EQ(state(), "07002");

  fresh();
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into t (n, note, data) values (?, ?, ?)", SQL_NTS), SQL_SUCCESS);
  // Two ways to announce that a value follows later: the macro, which can carry a length, and the
  // plain constant. Both variables are read at SQLExecute, so they have to outlive the bindings.
  SQLLEN at_exec = SQL_LEN_DATA_AT_EXEC(0), at_exec2 = SQL_DATA_AT_EXEC;
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, nullptr);
  // For a value supplied at execution the pointer is never read as data. It is a token that
  // SQLParamData hands back, so 2 and 3 simply name the parameters.
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, 0, 0, (SQLPOINTER)2, 0, &at_exec);
  SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, 0, 0, (SQLPOINTER)3, 0, &at_exec2);
  ASSERT_EQ(SQLExecute(s), SQL_NEED_DATA);
  SQLPOINTER token = nullptr;
  std::string text(100000, 'x');
  // Each SQLParamData closes the parameter before it and names the next one that needs data. The
  // call after the last piece runs the insert itself and returns its result.
  ASSERT_EQ(SQLParamData(s, &token), SQL_NEED_DATA);
  EXPECT_EQ(token, (SQLPOINTER)2);
  // Pieces start at 0, 30000, 60000 and 90000; the last has 10000 characters. They must be joined
  // in order, which the stored length of 100000 shows.
  for (size_t at = 0; at < text.size(); at += 30000)
    ASSERT_EQ(SQLPutData(s, text.data() + at, static_cast<SQLLEN>(std::min<size_t>(30000, text.size() - at))),
              SQL_SUCCESS);
  ASSERT_EQ(SQLParamData(s, &token), SQL_NEED_DATA);
  EXPECT_EQ(token, (SQLPOINTER)3);
  // The length is given explicitly since the first byte is zero and would end a terminated text.
  // The two pieces join to 000102.
  ASSERT_EQ(SQLPutData(s, (SQLPOINTER) "\x00\x01", 2), SQL_SUCCESS);
  ASSERT_EQ(SQLPutData(s, (SQLPOINTER) "\x02", 1), SQL_SUCCESS);
  EXPECT_EQ(SQLParamData(s, &token), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(query("select len(note), data from t", 1), std::vector<std::string>{"100000"});
  EXPECT_EQ(query("select len(note), data from t", 2), std::vector<std::string>{"000102"});
  // HY010 is a function sequence error: no execution on this handle is waiting for data.
  EXPECT_EQ(SQLParamData(s, &token), SQL_ERROR);
  EXPECT_EQ(state(), "HY010");
}

// Parameters in a select: the same prepared statement for many keys, the
// value never part of the statement's text.
TEST_F(Client, ParameterisedSelectsFindByKey) {
  // In a literal the quote in "it's" has to be doubled, whereas the bound key further down is
  // passed as it is. The three inserts get the keys 1, 2 and 3.
  for (const char* name : {"a", "it's", "c"})
    ASSERT_EQ(exec(std::string("insert into t (name, n) values ('") + (std::string(name) == "it's" ? "it''s" : name) + "', 5)"),
              SQL_SUCCESS);
  fresh();
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"select k from t where name = ? and n = ?", SQL_NTS), SQL_SUCCESS);
  char name[16] = {0};
  SQLINTEGER n = 5;
  // With no indicator, the text is taken as zero-terminated. The buffer holds 15 characters and
  // the terminator, so a longer key in the list below would overrun it.
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 15, 0, name, sizeof name, nullptr);
  SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, nullptr);
  // The last key would change the condition if it were pasted into the SQL. As a bound value it is
  // just a name that no row has, so the empty expectation means no rows.
  const std::pair<const char*, const char*> cases[] = {{"a", "1"}, {"it's", "2"}, {"c", "3"}, {"' or 1=1 --", ""}};
  for (const auto& [key, found] : cases) {
    std::strcpy(name, key);
    ASSERT_EQ(SQLExecute(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    // rows() also closes the cursor; with it still open, the next SQLExecute on the same handle
    // would be refused.
    std::vector<std::string> got = rows(1);
    EXPECT_EQ(got, *found ? std::vector<std::string>{found} : std::vector<std::string>{}) << key;
  }
  // A keyset cursor takes them too.
  fresh();
  // The cursor type has to be chosen before the statement is prepared.
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, 0);
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"select k, name from t where name <> ?", SQL_NTS), SQL_SUCCESS);
  SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 15, 0, (SQLPOINTER) "a", 0, nullptr);
  ASSERT_EQ(SQLExecute(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(rows(2), (std::vector<std::string>{"it's", "c"}));
}

// Connection strings: each key, a missing file, a completed string cut short.
TEST_F(Client, DriverConnectTakesConnectionStrings) {
  // Drops the connection made by SetUp so that the same handle can connect again. No statement is
  // open on it, as s is still null. Since the test connects and disconnects directly, it has to
  // keep the connected flag in step itself.
  SQLDisconnect(dbc);
  connected = false;
  // The state is compared only when the connection fails, and completed_part only when it
  // succeeds.
  struct Case {
    std::string in;
    SQLRETURN rc;
    const char* state;
    const char* completed_part;
  };
  const std::string driver = std::string("Driver={") + kDriver + "};";
  // Covers a data source name, a driver with a bare path, and a path in braces. The completed
  // string also lists settings the caller left out, such as ReadOnly=0, and keeps those given. A
  // missing file is refused with 08001 and not created in silence.
  const Case cases[] = {
      {std::string("DSN=") + kDsn + ";", SQL_SUCCESS, "", "SafeTransactions=0;"},
      {std::string("DSN=") + kDsn + ";UID=admin;PWD=secret;", SQL_SUCCESS, "", "DBQ="},
      {driver + "DBQ=" + path + ";", SQL_SUCCESS, "", "ReadOnly=0;"},
      {driver + "DBQ={" + path + "};ReadOnly=1;Exclusive=0;SafeTransactions=1", SQL_SUCCESS, "",
       "ReadOnly=1;Exclusive=0;SafeTransactions=1;"},
      {driver + "DBQ=" + path + ".missing;", SQL_ERROR, "08001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    SQLCHAR out[1024] = {0};
    SQLSMALLINT out_len = 0;
    const SQLRETURN rc =
        SQLDriverConnect(dbc, nullptr, (SQLCHAR*)c.in.c_str(), SQL_NTS, out, sizeof out, &out_len, SQL_DRIVER_NOPROMPT);
    ASSERT_EQ(rc, c.rc) << diag(SQL_HANDLE_DBC, dbc);
    if (rc != SQL_SUCCESS) {
      std::string st;
      diag(SQL_HANDLE_DBC, dbc, nullptr, &st);
      EXPECT_EQ(st, c.state);
      continue;
    }
    const std::string completed(reinterpret_cast<char*>(out));
    EXPECT_EQ(out_len, static_cast<SQLSMALLINT>(completed.size()));
    EXPECT_NE(completed.find(c.completed_part), std::string::npos) << completed;
    // The password from the input must not come back in the completed string.
    EXPECT_EQ(completed.find("secret"), std::string::npos);
    SQLDisconnect(dbc);
  }
  // Read-only: reads, and refuses changes.
  const std::string ro = driver + "DBQ=" + path + ";ReadOnly=1";
  ASSERT_EQ(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)ro.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_COMPLETE),
            SQL_SUCCESS);
  connected = true;
  EXPECT_EQ(exec("select count(*) from t"), SQL_SUCCESS);
  EXPECT_EQ(exec("insert into t (n) values (1)"), SQL_ERROR);
  char yes[4] = {0};
  SQLGetInfo(dbc, SQL_DATA_SOURCE_READ_ONLY, yes, sizeof yes, nullptr);
  EXPECT_STREQ(yes, "Y");
  SQLDisconnect(dbc);
  connected = false;
  // A completed string cut to a short buffer says its whole length.
  SQLCHAR shortbuf[8] = {0};
  SQLSMALLINT whole = 0;
  const std::string in = std::string("DSN=") + kDsn;
  // Being cut is only a warning: the connection is open, the 8-byte buffer holds 7 characters and
  // a terminator, and whole gives the length that would have been needed.
  EXPECT_EQ(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)in.c_str(), SQL_NTS, shortbuf, sizeof shortbuf, &whole,
                             SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS_WITH_INFO);
  connected = true;
  EXPECT_GT(whole, 8);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(shortbuf)), 7u);
}

// SQLGetFunctions answers for exactly the functions the library exports.
TEST_F(Client, GetFunctionsNamesExactlyTheExports) {
  // RTLD_LOCAL keeps the driver's SQL functions out of the global symbol scope, where the driver
  // manager offers the same names.
  void* lib = dlopen((std::string(hbtest::out_dir()) + "/libhbaccess.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // The list may name functions the driver does not define. For those the test demands the answer
  // "not supported", so both directions are checked.
  const std::pair<const char*, SQLUSMALLINT> functions[] = {
      {"SQLAllocConnect", SQL_API_SQLALLOCCONNECT}, {"SQLAllocEnv", SQL_API_SQLALLOCENV},
      {"SQLAllocHandle", SQL_API_SQLALLOCHANDLE}, {"SQLAllocStmt", SQL_API_SQLALLOCSTMT},
      {"SQLBindCol", SQL_API_SQLBINDCOL}, {"SQLBindParameter", SQL_API_SQLBINDPARAMETER},
      {"SQLBrowseConnect", SQL_API_SQLBROWSECONNECT}, {"SQLBulkOperations", SQL_API_SQLBULKOPERATIONS},
      {"SQLCancel", SQL_API_SQLCANCEL}, {"SQLCloseCursor", SQL_API_SQLCLOSECURSOR},
      {"SQLColAttribute", SQL_API_SQLCOLATTRIBUTE}, {"SQLColumnPrivileges", SQL_API_SQLCOLUMNPRIVILEGES},
      {"SQLColumns", SQL_API_SQLCOLUMNS}, {"SQLConnect", SQL_API_SQLCONNECT}, {"SQLCopyDesc", SQL_API_SQLCOPYDESC},
      {"SQLDescribeCol", SQL_API_SQLDESCRIBECOL}, {"SQLDescribeParam", SQL_API_SQLDESCRIBEPARAM},
      {"SQLDisconnect", SQL_API_SQLDISCONNECT}, {"SQLDriverConnect", SQL_API_SQLDRIVERCONNECT},
      {"SQLEndTran", SQL_API_SQLENDTRAN}, {"SQLError", SQL_API_SQLERROR}, {"SQLExecDirect", SQL_API_SQLEXECDIRECT},
      {"SQLExecute", SQL_API_SQLEXECUTE}, {"SQLExtendedFetch", SQL_API_SQLEXTENDEDFETCH},
      {"SQLFetch", SQL_API_SQLFETCH}, {"SQLFetchScroll", SQL_API_SQLFETCHSCROLL},
      {"SQLForeignKeys", SQL_API_SQLFOREIGNKEYS}, {"SQLFreeConnect", SQL_API_SQLFREECONNECT},
      {"SQLFreeEnv", SQL_API_SQLFREEENV}, {"SQLFreeHandle", SQL_API_SQLFREEHANDLE},
      {"SQLFreeStmt", SQL_API_SQLFREESTMT}, {"SQLGetConnectAttr", SQL_API_SQLGETCONNECTATTR},
      {"SQLGetConnectOption", SQL_API_SQLGETCONNECTOPTION}, {"SQLGetCursorName", SQL_API_SQLGETCURSORNAME},
      {"SQLGetData", SQL_API_SQLGETDATA}, {"SQLGetDescField", SQL_API_SQLGETDESCFIELD},
      {"SQLGetDescRec", SQL_API_SQLGETDESCREC}, {"SQLGetDiagField", SQL_API_SQLGETDIAGFIELD},
      {"SQLGetDiagRec", SQL_API_SQLGETDIAGREC}, {"SQLGetEnvAttr", SQL_API_SQLGETENVATTR},
      {"SQLGetFunctions", SQL_API_SQLGETFUNCTIONS}, {"SQLGetInfo", SQL_API_SQLGETINFO},
      {"SQLGetStmtAttr", SQL_API_SQLGETSTMTATTR}, {"SQLGetStmtOption", SQL_API_SQLGETSTMTOPTION},
      {"SQLGetTypeInfo", SQL_API_SQLGETTYPEINFO}, {"SQLMoreResults", SQL_API_SQLMORERESULTS},
      {"SQLNativeSql", SQL_API_SQLNATIVESQL}, {"SQLNumParams", SQL_API_SQLNUMPARAMS},
      {"SQLNumResultCols", SQL_API_SQLNUMRESULTCOLS}, {"SQLParamData", SQL_API_SQLPARAMDATA},
      {"SQLParamOptions", SQL_API_SQLPARAMOPTIONS}, {"SQLPrepare", SQL_API_SQLPREPARE},
      {"SQLPrimaryKeys", SQL_API_SQLPRIMARYKEYS}, {"SQLProcedureColumns", SQL_API_SQLPROCEDURECOLUMNS},
      {"SQLProcedures", SQL_API_SQLPROCEDURES}, {"SQLPutData", SQL_API_SQLPUTDATA},
      {"SQLRowCount", SQL_API_SQLROWCOUNT}, {"SQLSetConnectAttr", SQL_API_SQLSETCONNECTATTR},
      {"SQLSetConnectOption", SQL_API_SQLSETCONNECTOPTION}, {"SQLSetCursorName", SQL_API_SQLSETCURSORNAME},
      {"SQLSetDescField", SQL_API_SQLSETDESCFIELD}, {"SQLSetDescRec", SQL_API_SQLSETDESCREC},
      {"SQLSetEnvAttr", SQL_API_SQLSETENVATTR}, {"SQLSetParam", SQL_API_SQLSETPARAM},
      {"SQLSetPos", SQL_API_SQLSETPOS}, {"SQLSetScrollOptions", SQL_API_SQLSETSCROLLOPTIONS},
      {"SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR}, {"SQLSetStmtOption", SQL_API_SQLSETSTMTOPTION},
      {"SQLSpecialColumns", SQL_API_SQLSPECIALCOLUMNS}, {"SQLStatistics", SQL_API_SQLSTATISTICS},
      {"SQLTablePrivileges", SQL_API_SQLTABLEPRIVILEGES}, {"SQLTables", SQL_API_SQLTABLES},
      {"SQLTransact", SQL_API_SQLTRANSACT},
  };
  // The driver's own answer, asked of the library itself.
  using functions_fn = SQLRETURN (*)(SQLHDBC, SQLUSMALLINT, SQLUSMALLINT*);
  auto own = reinterpret_cast<functions_fn>(dlsym(lib, "SQLGetFunctions"));
  ASSERT_NE(own, nullptr);
  // A look-up through the handle also searches the libraries the driver
  // depends on (a build may link the driver manager in): count only what
  // the driver itself defines.
  Dl_info driver{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(own), &driver), 0);
  // Two addresses belong to the same library when their load bases agree. A name that is not found
  // at all counts as absent.
  const auto defined_here = [&](const char* name) {
    Dl_info at{};
    void* p = dlsym(lib, name);
    return p && dladdr(p, &at) && at.dli_fbase == driver.dli_fbase;
  };
  using alloc_fn = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
  // The driver's functions need handles from the driver itself; dbc belongs to the driver manager
  // and means nothing to them.
  auto alloc = reinterpret_cast<alloc_fn>(dlsym(lib, "SQLAllocHandle"));
  auto release = reinterpret_cast<SQLRETURN (*)(SQLSMALLINT, SQLHANDLE)>(dlsym(lib, "SQLFreeHandle"));
  SQLHANDLE own_env = nullptr, own_dbc = nullptr;
  ASSERT_EQ(alloc(SQL_HANDLE_ENV, nullptr, &own_env), SQL_SUCCESS);
  ASSERT_EQ(alloc(SQL_HANDLE_DBC, own_env, &own_dbc), SQL_SUCCESS);
  // One bit per function: the bit at id % 16 in word id / 16. SQLAllocHandle, id 1001, is bit 9 of
  // word 62. The bitmap and the single answers are each compared with the exports.
  SQLUSMALLINT all[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
  ASSERT_EQ(own(own_dbc, SQL_API_ODBC3_ALL_FUNCTIONS, all), SQL_SUCCESS);
  int exported = 0;
  for (const auto& [name, id] : functions) {
    const bool present = defined_here(name);
    exported += present;
    // Starts at neither true nor false, so an answer that was never written is not taken for
    // SQL_TRUE.
    SQLUSMALLINT one = 99;
    ASSERT_EQ(own(own_dbc, id, &one), SQL_SUCCESS);
    EXPECT_EQ(one == SQL_TRUE, present) << name;
    EXPECT_EQ(SQL_FUNC_EXISTS(all, id) == SQL_TRUE, present) << name;
  }
  // Guards against an empty agreement: if no name were found and the driver denied them all, every
  // comparison above would still pass.
  EXPECT_GT(exported, 40);
  // The connection goes before its environment, and both before dlclose, because the code that
  // frees them is in the library.
  release(SQL_HANDLE_DBC, own_dbc);
  release(SQL_HANDLE_ENV, own_env);
  dlclose(lib);
  // Through the driver manager, a client is told the same.
  SQLUSMALLINT through = 0;
  ASSERT_EQ(SQLGetFunctions(dbc, SQL_API_SQLDRIVERCONNECT, &through), SQL_SUCCESS);
  EXPECT_EQ(through, SQL_TRUE);
  ASSERT_EQ(SQLGetFunctions(dbc, SQL_API_SQLDESCRIBEPARAM, &through), SQL_SUCCESS);
  EXPECT_EQ(through, SQL_TRUE);
}

// Each type name SQLGetTypeInfo gives makes a column of that ODBC type,
// which takes a bound value and gives it back.
TEST_F(Client, EachListedTypeMakesAColumnOfItsType) {
  fresh();
  ASSERT_EQ(SQLGetTypeInfo(s, SQL_ALL_TYPES), SQL_SUCCESS);
  // The whole list is collected before any type is tried, since fresh() in the next loop frees the
  // statement that this result is read from.
  std::vector<std::pair<std::string, SQLSMALLINT>> types;
  while (SQLFetch(s) == SQL_SUCCESS) {
    char name[64] = {0};
    SQLSMALLINT type = 0;
    SQLGetData(s, 1, SQL_C_CHAR, name, sizeof name, nullptr);
    SQLGetData(s, 2, SQL_C_SSHORT, &type, 0, nullptr);
    types.emplace_back(name, type);
  }
  for (const auto& [name, type] : types) {
    SCOPED_TRACE(name);
    // The result is ignored: on the first pass there is no such table to drop.
    exec("drop table probe");
    const std::string column = name == "COUNTER" ? "v counter primary key" : "v " + name;
    ASSERT_EQ(exec("create table probe( " + column + ", w integer )"), SQL_SUCCESS) << last_message;
    fresh();
    ASSERT_EQ(SQLColumns(s, nullptr, 0, nullptr, 0, (SQLCHAR*)"probe", SQL_NTS, (SQLCHAR*)"v", SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
    SQLSMALLINT data_type = 0;
    // Column 5 of the SQLColumns result is the data type, to be compared with column 2 of
    // SQLGetTypeInfo.
    SQLGetData(s, 5, SQL_C_SSHORT, &data_type, 0, nullptr);
    EXPECT_EQ(data_type, type);
    // The counter is checked for its type only, with no value bound to it.
    if (name == "COUNTER") continue;
    fresh();
    ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"insert into probe (v) values (?)", SQL_NTS), SQL_SUCCESS);
    // Each value is a text its type can take, bound as characters whatever the column. 12.5 serves
    // the remaining types, numbers and texts alike, and is exactly halfway, so it shows the
    // rounding: whole types must give 12, where rounding half up would give 13.
    const char* value = type == SQL_GUID ? "{0A0B0C0D-1111-2222-3333-444455556666}"
                        : type == SQL_TYPE_TIMESTAMP ? "2024-02-29 12:00:00"
                        : type == SQL_LONGVARBINARY ? "00FF"
                        : type == SQL_BIT ? "1"
                                                     : "12.5";
    SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, type, 40, 0, (SQLPOINTER)value, 0, nullptr);
    ASSERT_EQ(SQLExecute(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    const std::vector<std::string> back = query("select v from probe");
    ASSERT_EQ(back.size(), 1u);
    // A whole number is rounded half to even; Yes reads -1.
    const bool whole = type == SQL_TINYINT || type == SQL_INTEGER || type == SQL_SMALLINT;
    EXPECT_EQ(back[0], whole ? "12" : type == SQL_BIT ? "-1" : value);
  }
}

// The catalogue functions' result shapes, patterns with escapes, keys.
TEST_F(Client, CatalogueOfTypesKeysAndPatterns) {
  // The names differ only in the middle character, so a pattern t_x with a live underscore finds
  // both and an escaped one finds t_x alone.
  ASSERT_EQ(exec("create table t_x( id counter primary key, ref integer )"), SQL_SUCCESS);
  ASSERT_EQ(exec("create table tax( a integer )"), SQL_SUCCESS);
  // A catalogue call with the number of result columns it must have, the column to read, and that
  // column's value in every row, in order.
  struct Case {
    const char* what;
    std::function<SQLRETURN(SQLHSTMT)> call;
    SQLSMALLINT columns;
    int col;
    std::vector<std::string> values;
  };
  // Cases with no values still check the column count, since an empty result has to keep its
  // shape. The escaped pattern reaches the driver as t\_% and so leaves out both t and tax; t%x
  // finds t_x and tax but not t, which does not end in x.
  const Case cases[] = {
      {"type info, all", [](SQLHSTMT q) { return SQLGetTypeInfo(q, SQL_ALL_TYPES); }, 19, 1,
       {"GUID", "YESNO", "BYTE", "LONGBINARY", "LONGCHAR", "MEMO", "CURRENCY", "INTEGER", "LONG", "COUNTER",
        "SMALLINT", "SINGLE", "DOUBLE", "VARCHAR", "TEXT", "DATETIME"}},
      {"type info, varchar params", [](SQLHSTMT q) { return SQLGetTypeInfo(q, SQL_VARCHAR); }, 19, 6,
       {"max length", "max length"}},
      {"type info, none", [](SQLHSTMT q) { return SQLGetTypeInfo(q, SQL_WVARCHAR); }, 19, 1, {}},
      {"primary key", [](SQLHSTMT q) { return SQLPrimaryKeys(q, nullptr, 0, nullptr, 0, (SQLCHAR*)"t", SQL_NTS); }, 6,
       4, {"k"}},
      {"special columns",
       [](SQLHSTMT q) {
         return SQLSpecialColumns(q, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, (SQLCHAR*)"t", SQL_NTS,
                                  SQL_SCOPE_CURROW, SQL_NULLABLE);
       },
       8, 2, {"k"}},
      {"row versions",
       [](SQLHSTMT q) {
         return SQLSpecialColumns(q, SQL_ROWVER, nullptr, 0, nullptr, 0, (SQLCHAR*)"t", SQL_NTS, SQL_SCOPE_CURROW,
                                  SQL_NULLABLE);
       },
       8, 2, {}},
      {"foreign keys",
       [](SQLHSTMT q) {
         // Only the referenced table is given, so this asks which keys point at t. The column ref
         // in t_x is a plain integer without a constraint, hence no rows.
         return SQLForeignKeys(q, nullptr, 0, nullptr, 0, (SQLCHAR*)"t", SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0);
       },
       14, 3, {}},
      {"tables, escaped underscore",
       [](SQLHSTMT q) { return SQLTables(q, nullptr, 0, nullptr, 0, (SQLCHAR*)"t\\_%", SQL_NTS, nullptr, 0); }, 5, 3,
       {"t_x"}},
      {"tables, underscore pattern",
       [](SQLHSTMT q) { return SQLTables(q, nullptr, 0, nullptr, 0, (SQLCHAR*)"t_x", SQL_NTS, nullptr, 0); }, 5, 3,
       {"t_x", "tax"}},
      {"table types",
       [](SQLHSTMT q) {
         // The list of table types is returned only when catalogue, schema and table are empty
         // strings and the type is the "all" pattern; null pointers would mean something else.
         return SQLTables(q, (SQLCHAR*)"", 0, (SQLCHAR*)"", 0, (SQLCHAR*)"", 0, (SQLCHAR*)SQL_ALL_TABLE_TYPES, SQL_NTS);
       },
       5, 4, {"TABLE", "VIEW"}},
      {"catalogs",
       [](SQLHSTMT q) {
         return SQLTables(q, (SQLCHAR*)SQL_ALL_CATALOGS, SQL_NTS, (SQLCHAR*)"", 0, (SQLCHAR*)"", 0, nullptr, 0);
       },
       5, 1, {}},
      {"columns, pattern",
       [](SQLHSTMT q) { return SQLColumns(q, nullptr, 0, nullptr, 0, (SQLCHAR*)"t%x", SQL_NTS, (SQLCHAR*)"%", SQL_NTS); },
       18, 4, {"id", "ref", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ASSERT_EQ(c.call(s), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    SQLSMALLINT n = 0;
    // Counted before rows() reads the result and closes its cursor.
    SQLNumResultCols(s, &n);
    EXPECT_EQ(n, c.columns);
    EXPECT_EQ(rows(c.col), c.values);
  }
}

}  // namespace
