// What a client reads back through unixODBC: its own changes while other
// cursors of its connection stay open, Unicode texts through the wide calls,
// sizes and ranges enforced, and dates to the millisecond.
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

std::u16string u16(const SQLWCHAR* p) {
  std::u16string s;
  while (*p) s += static_cast<char16_t>(*p++);
  return s;
}

std::vector<SQLWCHAR> wide(const std::u16string& s) {
  std::vector<SQLWCHAR> w(s.begin(), s.end());
  w.push_back(0);
  return w;
}

// A Unicode client's texts reach the driver whole through each wide call:
// statements, prepared ones, catalogue patterns, names and messages.
TEST_F(Results, WideCallsKeepUnicodeTexts) {
  // Connected as a Unicode client connects.
  SQLHDBC wdbc = nullptr;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env, &wdbc), SQL_SUCCESS);
  others.push_back(wdbc);
  SQLWCHAR completed[512] = {0};
  SQLSMALLINT completed_len = 0;
  ASSERT_EQ(SQLDriverConnectW(wdbc, nullptr, wide(u"DSN=Harbelt Database;").data(), SQL_NTS, completed, 512,
                              &completed_len, SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS)
      << diag(SQL_HANDLE_DBC, wdbc);
  EXPECT_NE(u16(completed).find(u"DBQ="), std::u16string::npos);
  EXPECT_EQ(static_cast<size_t>(completed_len), u16(completed).size());
  SQLHSTMT h = nullptr;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, wdbc, &h), SQL_SUCCESS);
  handles.push_back(h);
  auto run = [&](const std::u16string& sql) {
    SQLFreeStmt(h, SQL_CLOSE);
    return SQLExecDirectW(h, wide(sql).data(), SQL_NTS);
  };
  ASSERT_EQ(run(u"create table größe( k counter primary key, m text(50) )"), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
  ASSERT_EQ(run(u"insert into größe (m) values ('Grüße 日本語')"), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
  ASSERT_EQ(run(u"insert into größe (m) values ('Ω日本 ä')"), SQL_SUCCESS);
  SQLHSTMT p = nullptr;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, wdbc, &p), SQL_SUCCESS);
  handles.push_back(p);
  ASSERT_EQ(SQLPrepareW(p, wide(u"insert into größe (m) values (?)").data(), SQL_NTS), SQL_SUCCESS);
  const std::u16string given = u"𝄞 clef";
  auto given_w = wide(given);
  SQLLEN nts = SQL_NTS;
  ASSERT_EQ(SQLBindParameter(p, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 50, 0, given_w.data(), 0, &nts),
            SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(p), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, p);

  // As iusql hands its UTF-8 input: each byte widened with its sign.
  std::vector<SQLWCHAR> widened;
  for (char c : std::string("insert into größe (m) values ('Ω日本 ä')"))
    widened.push_back(static_cast<SQLWCHAR>(static_cast<short>(static_cast<signed char>(c))));
  widened.push_back(0);
  ASSERT_EQ(SQLExecDirectW(h, widened.data(), SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);

  ASSERT_EQ(run(u"select m as wört, len(m) from größe where m <> 'x' order by k"), SQL_SUCCESS);
  SQLWCHAR name[32] = {0};
  SQLSMALLINT name_len = 0;
  ASSERT_EQ(SQLDescribeColW(h, 1, name, 32, &name_len, nullptr, nullptr, nullptr, nullptr), SQL_SUCCESS);
  EXPECT_EQ(u16(name), u"wört");
  EXPECT_EQ(name_len, 4);
  SQLSMALLINT bytes = 0;
  ASSERT_EQ(SQLColAttributeW(h, 1, SQL_DESC_LABEL, name, sizeof name, &bytes, nullptr), SQL_SUCCESS);
  EXPECT_EQ(u16(name), u"wört");
  EXPECT_EQ(bytes, 8);
  const std::u16string expected[] = {u"Grüße 日本語", u"Ω日本 ä", given, u"Ω日本 ä"};
  const int lengths[] = {9, 5, 6, 5};
  for (int row = 0; row < 4; ++row) {
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    SQLWCHAR text[64] = {0};
    SQLLEN ind = 0;
    SQLINTEGER length = 0;
    ASSERT_EQ(SQLGetData(h, 1, SQL_C_WCHAR, text, sizeof text, &ind), SQL_SUCCESS);
    EXPECT_EQ(u16(text), expected[row]);
    ASSERT_EQ(SQLGetData(h, 2, SQL_C_SLONG, &length, 0, &ind), SQL_SUCCESS);
    EXPECT_EQ(length, lengths[row]) << row;
  }
  SQLFreeStmt(h, SQL_CLOSE);

  ASSERT_EQ(SQLColumnsW(h, nullptr, 0, nullptr, 0, wide(u"größe").data(), SQL_NTS, nullptr, 0), SQL_SUCCESS);
  int columns = 0;
  while (SQLFetch(h) == SQL_SUCCESS) ++columns;
  EXPECT_EQ(columns, 2);
  SQLFreeStmt(h, SQL_CLOSE);

  // A message naming the statement's text comes back whole.
  ASSERT_EQ(run(u"select * from tabelle_ä"), SQL_ERROR);
  SQLWCHAR state[6] = {0}, message[256] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT message_len = 0;
  ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, h, 1, state, &native, message, 256, &message_len), SQL_SUCCESS);
  EXPECT_EQ(u16(state), u"42S02");
  EXPECT_NE(u16(message).find(u"tabelle_ä"), std::u16string::npos);
  EXPECT_EQ(static_cast<size_t>(message_len), u16(message).size());
}

}  // namespace

namespace {

// A date keeps its milliseconds, which the stored day number holds; the
// type catalogue and the marker's description say so, for clients that
// cut a date's fraction to the digits they are told.
TEST_F(Results, DatesKeepTheirMilliseconds) {
  ASSERT_EQ(exec("create table d( k counter primary key, at datetime )"), SQL_SUCCESS);
  SQLHSTMT p = stmt();
  ASSERT_EQ(SQLPrepare(p, (SQLCHAR*)"insert into d (at) values (?)", SQL_NTS), SQL_SUCCESS);
  SQLSMALLINT type = 0, digits = 0;
  SQLULEN size = 0;
  ASSERT_EQ(SQLDescribeParam(p, 1, &type, &size, &digits, nullptr), SQL_SUCCESS);
  EXPECT_EQ(type, SQL_TYPE_TIMESTAMP);
  EXPECT_EQ(size, 23u);
  EXPECT_EQ(digits, 3);
  SQL_TIMESTAMP_STRUCT in{2021, 1, 2, 7, 8, 9, 123000000};
  ASSERT_EQ(SQLBindParameter(p, 1, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &in, 0, nullptr),
            SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(p), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, p);
  SQLHSTMT h = stmt();
  EXPECT_EQ(column(h, "select at from d"), strings{"2021-01-02 07:08:09.123"});
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select at from d", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  SQL_TIMESTAMP_STRUCT out{};
  SQLLEN ind = 0;
  ASSERT_EQ(SQLGetData(h, 1, SQL_C_TYPE_TIMESTAMP, &out, sizeof out, &ind), SQL_SUCCESS);
  EXPECT_EQ(out.second, 9);
  EXPECT_EQ(out.fraction, 123000000u);
  // Wherever the column is described, its size holds the fraction.
  ASSERT_EQ(SQLDescribeCol(h, 1, nullptr, 0, nullptr, &type, &size, &digits, nullptr), SQL_SUCCESS);
  EXPECT_EQ(size, 23u);
  EXPECT_EQ(digits, 3);
  for (auto [field, value] : {std::pair{SQL_DESC_LENGTH, 23}, {SQL_COLUMN_LENGTH, 23}, {SQL_DESC_DISPLAY_SIZE, 23},
                              {SQL_COLUMN_PRECISION, 23}, {SQL_DESC_PRECISION, 3}, {SQL_COLUMN_SCALE, 3}}) {
    SQLLEN number = 0;
    ASSERT_EQ(SQLColAttribute(h, 1, field, nullptr, 0, nullptr, &number), SQL_SUCCESS);
    EXPECT_EQ(number, value) << field;
  }
  SQLFreeStmt(h, SQL_CLOSE);
  ASSERT_EQ(exec("alter table d add m text(50)"), SQL_SUCCESS) << last_message;
  // The catalogue: a date's size and fraction digits, a text's declared size.
  auto catalogued = [&](const char* name) {
    SQLFreeStmt(h, SQL_CLOSE);
    EXPECT_EQ(SQLColumns(h, nullptr, 0, nullptr, 0, (SQLCHAR*)"d", SQL_NTS, (SQLCHAR*)name, SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(h), SQL_SUCCESS);
    SQLINTEGER column = 0;
    SQLSMALLINT decimals = 0;
    SQLLEN decimals_ind = 0;
    SQLGetData(h, 7, SQL_C_SLONG, &column, 0, &ind);
    SQLGetData(h, 9, SQL_C_SSHORT, &decimals, 0, &decimals_ind);
    return std::to_string(column) + "," + (decimals_ind == SQL_NULL_DATA ? "-" : std::to_string(decimals));
  };
  EXPECT_EQ(catalogued("at"), "23,3");
  EXPECT_EQ(catalogued("m"), "50,-");
  SQLFreeStmt(h, SQL_CLOSE);
  ASSERT_EQ(SQLGetTypeInfo(h, SQL_TYPE_TIMESTAMP), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  SQLINTEGER column_size = 0;
  SQLSMALLINT most_digits = 0;
  SQLGetData(h, 3, SQL_C_SLONG, &column_size, 0, &ind);
  SQLGetData(h, 15, SQL_C_SSHORT, &most_digits, 0, &ind);
  EXPECT_EQ(column_size, 23);
  EXPECT_EQ(most_digits, 3);
}

}  // namespace

namespace {

// A text longer than its column and a number beyond its column's type are
// refused as Access refuses them, whether written as literals or
// parameters; a value read into a C integer too small for it is refused too.
TEST_F(Results, SizesAndRangesAreEnforced) {
  ASSERT_EQ(exec("create table r( k counter primary key, s text(5), b byte, h short, n integer )"), SQL_SUCCESS)
      << last_message;
  struct Case {
    const char* assignment;
    const char* state;  // "" when taken
  };
  const Case literals[] = {
      {"s = '1234567890'", "22001"}, {"s = '12345'", ""},     {"s = 'Grüße'", ""},
      {"b = 300", "22003"},          {"b = -1", "22003"},     {"b = 255", ""},
      {"h = 70000", "22003"},        {"h = -32768", ""},      {"n = 3000000000", "22003"},
      {"n = -2147483648", ""},
  };
  for (const Case& c : literals) {
    SCOPED_TRACE(c.assignment);
    const std::string a = c.assignment;
    const std::string column = a.substr(0, 1), value = a.substr(4);
    const SQLRETURN insert = exec("insert into r (" + column + ") values (" + value + ")");
    EXPECT_EQ(insert, *c.state ? SQL_ERROR : SQL_SUCCESS) << last_message;
    EXPECT_EQ(last_state, c.state);
    ASSERT_EQ(exec("insert into r (n) values (1)"), SQL_SUCCESS);
    const SQLRETURN update = exec("update r set " + a + " where n = 1");
    EXPECT_EQ(update, *c.state ? SQL_ERROR : SQL_SUCCESS) << last_message;
    EXPECT_EQ(last_state, c.state);
    ASSERT_EQ(exec("delete from r"), SQL_SUCCESS);
  }
  // Parameters, text and binary.
  SQLHSTMT p = stmt();
  ASSERT_EQ(SQLPrepare(p, (SQLCHAR*)"insert into r (s, b, h) values (?, ?, ?)", SQL_NTS), SQL_SUCCESS);
  char text[16] = "123456";
  SQLINTEGER byte_value = 300;
  SQLSMALLINT short_value = 7;
  SQLLEN nts = SQL_NTS;
  SQLBindParameter(p, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 5, 0, text, sizeof text, &nts);
  SQLBindParameter(p, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_TINYINT, 0, 0, &byte_value, 0, nullptr);
  SQLBindParameter(p, 3, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, &short_value, 0, nullptr);
  std::string state;
  EXPECT_EQ(SQLExecute(p), SQL_ERROR);
  diag(SQL_HANDLE_STMT, p, nullptr, &state);
  EXPECT_EQ(state, "22001");
  std::strcpy(text, "12345");
  EXPECT_EQ(SQLExecute(p), SQL_ERROR);
  diag(SQL_HANDLE_STMT, p, nullptr, &state);
  EXPECT_EQ(state, "22003");
  byte_value = 200;
  EXPECT_EQ(SQLExecute(p), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, p);

  // Read into C integers: each must hold the value.
  ASSERT_EQ(exec("update r set n = 70000"), SQL_SUCCESS);
  SQLHSTMT h = stmt();
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select b, n, h from r", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  int8_t tiny = 0;
  uint8_t unsigned_tiny = 0;
  int16_t small = 0;
  SQLLEN ind = 0;
  EXPECT_EQ(SQLGetData(h, 1, SQL_C_STINYINT, &tiny, 1, &ind), SQL_ERROR);
  diag(SQL_HANDLE_STMT, h, nullptr, &state);
  EXPECT_EQ(state, "22003");
  EXPECT_EQ(SQLGetData(h, 1, SQL_C_UTINYINT, &unsigned_tiny, 1, &ind), SQL_SUCCESS);
  EXPECT_EQ(unsigned_tiny, 200);
  EXPECT_EQ(SQLGetData(h, 2, SQL_C_SSHORT, &small, 2, &ind), SQL_ERROR);
  diag(SQL_HANDLE_STMT, h, nullptr, &state);
  EXPECT_EQ(state, "22003");
  EXPECT_EQ(SQLGetData(h, 3, SQL_C_SSHORT, &small, 2, &ind), SQL_SUCCESS);
  EXPECT_EQ(small, 7);
}

// The engine's tables, made with its column types and written as the engine
// writes (raw bytes through SQL_ADD), take the largest value of each field
// and a path far longer than any the system meets.
TEST_F(Results, EngineColumnsTakeTheLongestValuesItWrites) {
  ASSERT_EQ(exec("create table fld( fld_1_1 autoincrement not null, fld_2_2 byte, fld_3_3 byte, fld_4_4 smallint, "
                 "fld_5_5 smallint, fld_6_6 integer, fld_7_7 integer, fld_8_8 integer, fld_9_9 memo, "
                 "fld_10_10 longbinary, fld_11_11 timestamp, fld_12_12 guid, fld_0_13 integer , "
                 "primary key (fld_1_1 ) )"),
            SQL_SUCCESS)
      << last_message;
  SQLHSTMT s = stmt();
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)SQL_CONCUR_LOCK, SQL_IS_INTEGER);
  SQLSetStmtAttr(s, SQL_ATTR_USE_BOOKMARKS, (SQLPOINTER)SQL_UB_ON, SQL_IS_INTEGER);
  ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"select * from fld", SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  auto raw = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::string path = "C:\\";
  while (path.size() < 40000) path += "Ordner mit langem Namen äöü 日本\\";
  const double latest = 2958465.999988;  // 31 December 9999 23:59:59
  std::vector<std::pair<int, std::string>> values = {
      {2, raw(uint8_t{255})},      {3, raw(int8_t{-128})},      {4, raw(uint16_t{65535})},
      {5, raw(int16_t{-32768})},   {6, raw(uint32_t{0xFFFFFFFF})}, {7, raw(int32_t{INT32_MIN})},
      {8, raw(uint32_t{0xFFFFFFFF})}, {9, path},                 {10, std::string(70000, '\xff')},
      {11, raw(latest)},           {12, std::string(16, '\xff')}, {13, raw(int32_t{INT32_MAX})},
  };
  std::vector<SQLLEN> ind(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    ind[i] = static_cast<SQLLEN>(values[i].second.size());
    SQLBindCol(s, static_cast<SQLUSMALLINT>(values[i].first), SQL_C_BINARY, values[i].second.data(), ind[i], &ind[i]);
  }
  uint32_t bookmark = 0;
  SQLLEN bookmark_ind = 0;
  SQLBindCol(s, 0, SQL_C_BOOKMARK, &bookmark, 4, &bookmark_ind);
  ASSERT_EQ(SQLBulkOperations(s, SQL_ADD), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  SQLFreeStmt(s, SQL_UNBIND);
  // Every value reads back as the engine wrote it.
  SQLHSTMT h = stmt();
  ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select * from fld", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
  for (const auto& [col, bytes] : values) {
    SCOPED_TRACE(col);
    std::string back(bytes.size() + 1, '\0');
    SQLLEN length = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(h, static_cast<SQLUSMALLINT>(col), SQL_C_BINARY, back.data(),
                                         static_cast<SQLLEN>(back.size()), &length)));
    back.resize(static_cast<size_t>(length));
    EXPECT_EQ(back, bytes);
  }
}

}  // namespace
