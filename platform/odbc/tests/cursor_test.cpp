// Keyset cursors, bookmarks, raw values and bulk operations, as the engine's
// record sets use them.
#include <cstring>

#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// The tests address columns by position in a select list, not by name. One column per storage form
// is enough here: counter, byte, small, long, date, GUID, text, binary, and a second long for
// sums.
const char* kCreateLog =
    "create table log1( fld_1_1 autoincrement not null,fld_2_2 byte,fld_3_4 smallint,"
    "fld_4_6 integer,fld_5_11 timestamp,fld_6_12 guid,fld_7_9 memo,fld_8_10 longbinary,"
    "fld_0_13 integer , primary key (fld_1_1 ) )";

// Holds one statement, s, which open() replaces; add(), raw(), bookmark() and key() work on it, so
// open() has to come first. raw(), bookmark() and key() also need a fetch that has reached a row.
class Cursor : public Odbc {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can take log1 as present
  // and empty.
  void SetUp() override {
    Odbc::SetUp();
    open_new_database();
    ASSERT_EQ(exec(kCreateLog), SQL_SUCCESS) << last_message;
  }
  // A statement handle is a child of its connection, so it is freed before the base class tears
  // down the rest.
  void TearDown() override {
    if (s) SQLFreeHandle(SQL_HANDLE_STMT, s);
    Odbc::TearDown();
  }
  // Opens a record set the way the engine's query does.
  SQLRETURN open(const char* sql, SQLULEN concurrency = SQL_CONCUR_LOCK) {
    // A fresh handle drops the former cursor together with its bindings and attributes, such as a
    // row status or bookmark pointer to a caller's local.
    if (s) SQLFreeHandle(SQL_HANDLE_STMT, s);
    s = new_stmt();
    // Cursor type, concurrency and bookmarks have to be set before the execute; ODBC refuses to
    // change them on an open cursor. The integer values travel in the pointer argument itself.
    EXPECT_EQ(SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_KEYSET_DRIVEN, SQL_IS_INTEGER), SQL_SUCCESS);
    EXPECT_EQ(SQLSetStmtAttr(s, SQL_ATTR_CONCURRENCY, (SQLPOINTER)concurrency, SQL_IS_INTEGER), SQL_SUCCESS);
    EXPECT_EQ(SQLSetStmtAttr(s, SQL_ATTR_USE_BOOKMARKS, (SQLPOINTER)SQL_UB_ON, SQL_IS_INTEGER), SQL_SUCCESS);
    return SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS);
  }
  // Adds a row through SQL_ADD with the given columns bound as raw bytes.
  uint32_t add(std::vector<std::pair<int, std::string>> values) {
    // Sized up front: SQLBindCol keeps the address of each element, and a vector that grew
    // afterwards would leave those addresses dangling.
    std::vector<SQLLEN> ind(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      ind[i] = static_cast<SQLLEN>(values[i].second.size());
      // Binding copies nothing. The driver reads the bytes during SQLBulkOperations, so `values`
      // is taken by value and lives until then. A column not listed stays unbound and is not
      // written.
      SQLBindCol(s, values[i].first, SQL_C_BINARY, values[i].second.data(), ind[i], &ind[i]);
    }
    uint32_t bm = 0;
    SQLLEN bm_ind = 0;
    // Column 0 is the bookmark column. For SQL_ADD it is an output: the driver puts the new row's
    // bookmark in bm.
    SQLBindCol(s, 0, SQL_C_BOOKMARK, &bm, 4, &bm_ind);
    SQLRETURN rc = SQLBulkOperations(s, SQL_ADD);
    EXPECT_EQ(rc, SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    // The bound buffers are locals of this call; left bound, the next fetch would write through
    // dead pointers.
    SQLFreeStmt(s, SQL_UNBIND);
    return bm;
  }
  // Gives a column of the current row as its bytes, or "<null>" for a null. A value longer than
  // `size` is reported as truncated, so the caller has to pass the matching `expect`.
  std::string raw(int col, SQLLEN size = 4096, SQLRETURN expect = SQL_SUCCESS) {
    std::string buf(static_cast<size_t>(size), '\0');
    SQLLEN ind = 0;
    EXPECT_EQ(SQLGetData(s, col, SQL_C_BINARY, buf.data(), size, &ind), expect) << diag(SQL_HANDLE_STMT, s);
    if (ind == SQL_NULL_DATA) return "<null>";
    // The indicator holds the full length of the value, which on truncation exceeds what the
    // buffer received; the smaller of the two is what was really written.
    buf.resize(static_cast<size_t>(std::min<SQLLEN>(ind, size)));
    return buf;
  }
  // Reads the bookmark from the current row itself, to compare with the one add() was given.
  uint32_t bookmark() {
    uint32_t bm = 0;
    SQLLEN ind = 0;
    EXPECT_EQ(SQLGetData(s, 0, SQL_C_BOOKMARK, &bm, 4, &ind), SQL_SUCCESS);
    EXPECT_EQ(ind, 4);
    return bm;
  }
  int32_t key() {
    int32_t v = 0;
    std::string r = raw(1);
    std::memcpy(&v, r.data(), 4);
    return v;
  }
  SQLHSTMT s = nullptr;
};

// The value's memory image in host byte order. The type decides the length, so it is spelled out
// for integers: bytes<int16_t>(-2) is two bytes, while a plain -2 would give four and match no
// smallint column.
template <typename T>
std::string bytes(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The order here fixes the column numbers in the tests: 1 is the counter, 2 byte, 3 smallint, 4
// integer, 5 timestamp, 6 guid, 7 memo, 8 longbinary and 9 fld_0_13.
const char* kAll = "select fld_1_1, fld_2_2, fld_3_4, fld_4_6, fld_5_11, fld_6_12, fld_7_9, fld_8_10, fld_0_13 from log1";

TEST_F(Cursor, RawValuesInTheAccessForms) {
  ASSERT_EQ(open(kAll), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(SQLFetchScroll(s, SQL_FETCH_FIRST, 0), SQL_NO_DATA);
  // The memory layout of a GUID: the first three groups are little-endian, the last eight bytes in
  // order. So 0d 0c 0b 0a reads as 0a0b0c0d in the text form queried below.
  const unsigned char guid[16] = {0x0d, 0x0c, 0x0b, 0x0a, 0x11, 0x11, 0x22, 0x22,
                                  0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66};
  // The length is given because the first byte is NUL; without it the string would be empty.
  const std::string blob("\x00\x01\x02\xff", 4);
  // The values sit where a wrong width or sign would show: 200 is negative as a signed byte,
  // -70000 does not fit a smallint, and 38547.5 has a half day, noon, after the day count.
  uint32_t bm = add({{2, bytes<uint8_t>(200)}, {3, bytes<int16_t>(-2)}, {4, bytes<int32_t>(-70000)},
                     {5, bytes(38547.5)}, {6, std::string((const char*)guid, 16)},
                     {7, "some text"}, {8, blob}});
  EXPECT_NE(bm, 0u);
  // The driver keeps the address and reads the bookmark at the fetch, so bm must stay alive until
  // then. The row is reached without reopening the set, which was empty when it was executed.
  SQLSetStmtAttr(s, SQL_ATTR_FETCH_BOOKMARK_PTR, &bm, 0);
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_BOOKMARK, 0), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(bookmark(), bm);
  EXPECT_EQ(key(), static_cast<int32_t>(bm));  // bookmarks are the counter values
  EXPECT_EQ(raw(2), bytes<uint8_t>(200));
  EXPECT_EQ(raw(3), bytes<int16_t>(-2));
  EXPECT_EQ(raw(4), bytes<int32_t>(-70000));
  EXPECT_EQ(raw(5), bytes(38547.5));
  EXPECT_EQ(raw(6), std::string((const char*)guid, 16));
  EXPECT_EQ(raw(7), "some text");
  EXPECT_EQ(raw(8), blob);
  EXPECT_EQ(raw(9), "<null>");  // not bound, not written

  // The GUID is stored in its text form.
  SQLHSTMT q = new_stmt();
  ASSERT_EQ(SQLExecDirect(q, (SQLCHAR*)"select fld_4_6 from log1 where fld_6_12 = "
                          "{guid {0a0b0c0d-1111-2222-3333-444455556666}}", SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(SQLFetch(q), SQL_SUCCESS);
  SQLFreeHandle(SQL_HANDLE_STMT, q);
  // The GUID filter's pattern: either delimiter matches.
  q = new_stmt();
  ASSERT_EQ(SQLExecDirect(q, (SQLCHAR*)"select fld_4_6 from log1 where fld_6_12 like "
                          "'?0A0B0C0D-1111-2222-3333-444455556666?'", SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(SQLFetch(q), SQL_SUCCESS);
  SQLFreeHandle(SQL_HANDLE_STMT, q);
}

TEST_F(Cursor, ACounterBoundToBeLeftOutOfAnAddReceivesTheNewRecordsValue) {
  ASSERT_EQ(open(kAll), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  // The second round shows that the next add on the same statement gets its own counter value, not
  // the first one again.
  for (int round = 0; round < 2; ++round) {
    int32_t counter = 0;
    // The indicator keeps the column out of the insert, yet its buffer is still filled with the
    // number the new record was given.
    SQLLEN counter_ind = SQL_COLUMN_IGNORE;
    ASSERT_EQ(SQLBindCol(s, 1, SQL_C_BINARY, &counter, 4, &counter_ind), SQL_SUCCESS);
    int32_t value = 7 + round;
    SQLLEN value_ind = 4;
    ASSERT_EQ(SQLBindCol(s, 4, SQL_C_BINARY, &value, 4, &value_ind), SQL_SUCCESS);
    uint32_t bm = 0;
    SQLLEN bm_ind = 0;
    ASSERT_EQ(SQLBindCol(s, 0, SQL_C_BOOKMARK, &bm, 4, &bm_ind), SQL_SUCCESS);
    ASSERT_EQ(SQLBulkOperations(s, SQL_ADD), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    // Unbound before the fetch: a bound fetch would itself fill `counter` from the row, and the
    // comparison below would prove nothing about the add.
    SQLFreeStmt(s, SQL_UNBIND);
    EXPECT_EQ(counter_ind, SQL_COLUMN_IGNORE);  // still left out of the next add
    SQLSetStmtAttr(s, SQL_ATTR_FETCH_BOOKMARK_PTR, &bm, 0);
    ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_BOOKMARK, 0), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    EXPECT_EQ(counter, key()) << round;
    EXPECT_EQ(raw(4), bytes<int32_t>(7 + round));
  }
}

// Repeated SQLGetData calls on one column continue where the last stopped. Ten bytes through a
// four-byte buffer come as 4, 4 and 2, and the indicator tells what was left before each call: 10,
// 6, 2.
TEST_F(Cursor, ShortBufferGivesFullLengthThenPieces) {
  ASSERT_EQ(open(kAll), SQL_SUCCESS);
  add({{7, "0123456789"}});
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
  char buf[4];
  SQLLEN ind = 0;
  ASSERT_EQ(SQLGetData(s, 7, SQL_C_BINARY, buf, 4, &ind), SQL_SUCCESS_WITH_INFO);
  std::string state;
  // Read at once, since the next call on the handle replaces its diagnostics.
  diag(SQL_HANDLE_STMT, s, nullptr, &state);
  EXPECT_EQ(state, "01004");
  EXPECT_EQ(ind, 10);
  EXPECT_EQ(std::string(buf, 4), "0123");
  ASSERT_EQ(SQLGetData(s, 7, SQL_C_BINARY, buf, 4, &ind), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(ind, 6);
  EXPECT_EQ(std::string(buf, 4), "4567");
  ASSERT_EQ(SQLGetData(s, 7, SQL_C_BINARY, buf, 4, &ind), SQL_SUCCESS);
  EXPECT_EQ(ind, 2);
  // The last piece fills two bytes, so the rest of buf is not part of the value.
  EXPECT_EQ(std::string(buf, 2), "89");
  // With the value used up, one more call reports the end rather than starting over.
  EXPECT_EQ(SQLGetData(s, 7, SQL_C_BINARY, buf, 4, &ind), SQL_NO_DATA);
}

TEST_F(Cursor, ScrollsEveryWay) {
  ASSERT_EQ(open(kAll), SQL_SUCCESS);
  std::vector<uint32_t> bms;
  for (int i = 1; i <= 5; ++i) bms.push_back(add({{4, bytes<int32_t>(i * 10)}}));
  ASSERT_EQ(open(kAll), SQL_SUCCESS);  // reopened: the keyset is taken at execute
  struct Step {
    SQLSMALLINT orientation;
    SQLLEN offset;
    SQLRETURN rc;
    int32_t value;  // fld_4_6 of the row reached
  };
  // One continuous walk: each step starts where the one before it ended, so steps cannot be
  // reordered or dropped singly. Running off an end leaves the cursor outside the rows, which is
  // why NEXT then gives 10 and PRIOR gives 50. ABSOLUTE -1 counts from the end; RELATIVE 3 from
  // the first row reaches the fourth, 40, and -2 from there the second, 20.
  const Step steps[] = {
      {SQL_FETCH_NEXT, 0, SQL_SUCCESS, 10},     {SQL_FETCH_NEXT, 0, SQL_SUCCESS, 20},
      {SQL_FETCH_PRIOR, 0, SQL_SUCCESS, 10},    {SQL_FETCH_PRIOR, 0, SQL_NO_DATA, 0},
      {SQL_FETCH_NEXT, 0, SQL_SUCCESS, 10},     {SQL_FETCH_LAST, 0, SQL_SUCCESS, 50},
      {SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0},      {SQL_FETCH_PRIOR, 0, SQL_SUCCESS, 50},
      {SQL_FETCH_ABSOLUTE, 3, SQL_SUCCESS, 30}, {SQL_FETCH_ABSOLUTE, -1, SQL_SUCCESS, 50},
      {SQL_FETCH_ABSOLUTE, 6, SQL_NO_DATA, 0},  {SQL_FETCH_FIRST, 0, SQL_SUCCESS, 10},
      {SQL_FETCH_RELATIVE, 3, SQL_SUCCESS, 40}, {SQL_FETCH_RELATIVE, -2, SQL_SUCCESS, 20},
      {SQL_FETCH_RELATIVE, 9, SQL_NO_DATA, 0},
  };
  for (const auto& st : steps) {
    // Fatal on a mismatch, because a wrong position would make the remaining steps fail too.
    ASSERT_EQ(SQLFetchScroll(s, st.orientation, st.offset), st.rc)
        << st.orientation << "/" << st.offset << " " << diag(SQL_HANDLE_STMT, s);
    if (st.rc == SQL_SUCCESS) {
      EXPECT_EQ(raw(4), bytes<int32_t>(st.value)) << st.orientation;
    }
  }
  uint32_t third = bms[2];
  SQLSetStmtAttr(s, SQL_ATTR_FETCH_BOOKMARK_PTR, &third, 0);
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_BOOKMARK, 0), SQL_SUCCESS);
  EXPECT_EQ(raw(4), bytes<int32_t>(30));
  // The offset counts from the bookmarked row, not from the current one: third row plus one is 40.
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_BOOKMARK, 1), SQL_SUCCESS);
  EXPECT_EQ(raw(4), bytes<int32_t>(40));
  // Rows added after the end was reached: the prior row is the new last one.
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_LAST, 0), SQL_SUCCESS);
  EXPECT_EQ(SQLFetchScroll(s, SQL_FETCH_NEXT, 0), SQL_NO_DATA);
  add({{4, bytes<int32_t>(60)}});
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_PRIOR, 0), SQL_SUCCESS);
  EXPECT_EQ(raw(4), bytes<int32_t>(60));
  // The six rows have other bookmarks; an unknown one is an error, not the SQL_NO_DATA of running
  // past an end.
  uint32_t none = 999;
  SQLSetStmtAttr(s, SQL_ATTR_FETCH_BOOKMARK_PTR, &none, 0);
  EXPECT_EQ(SQLFetchScroll(s, SQL_FETCH_BOOKMARK, 0), SQL_ERROR);
}

TEST_F(Cursor, UpdateAndDeleteByBookmark) {
  ASSERT_EQ(open(kAll), SQL_SUCCESS);
  uint32_t a = add({{3, bytes<int16_t>(1)}, {4, bytes<int32_t>(1)}});
  uint32_t b = add({{3, bytes<int16_t>(2)}, {4, bytes<int32_t>(2)}});

  // Update: column 3 ignored, column 4 written.
  uint32_t bm = a;
  SQLLEN bm_ind = 4;
  // Must not reach the row: its indicator says to ignore the column, so the 1 stored by the add is
  // expected back.
  int16_t small = 99;
  int32_t value = 77;
  SQLLEN ignore = SQL_COLUMN_IGNORE, len4 = 4;
  // For an update or delete by bookmark column 0 is an input and names the row to change.
  SQLBindCol(s, 0, SQL_C_BOOKMARK, &bm, 4, &bm_ind);
  SQLBindCol(s, 3, SQL_C_BINARY, &small, 2, &ignore);
  SQLBindCol(s, 4, SQL_C_BINARY, &value, 4, &len4);
  ASSERT_EQ(SQLBulkOperations(s, SQL_UPDATE_BY_BOOKMARK), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  SQLFreeStmt(s, SQL_UNBIND);
  SQLSetStmtAttr(s, SQL_ATTR_FETCH_BOOKMARK_PTR, &bm, 0);
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_BOOKMARK, 0), SQL_SUCCESS);
  EXPECT_EQ(raw(3), bytes<int16_t>(1));
  EXPECT_EQ(raw(4), bytes<int32_t>(77));

  // Delete: the keyset keeps the row, reported as deleted.
  bm = b;
  SQLBindCol(s, 0, SQL_C_BOOKMARK, &bm, 4, &bm_ind);
  ASSERT_EQ(SQLBulkOperations(s, SQL_DELETE_BY_BOOKMARK), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
  EXPECT_EQ(SQLBulkOperations(s, SQL_DELETE_BY_BOOKMARK), SQL_ERROR);  // gone already
  SQLFreeStmt(s, SQL_UNBIND);
  // The fetch of a deleted row still returns SQL_SUCCESS here; the row status alone tells it from
  // a live one.
  SQLUSMALLINT status = 0;
  SQLSetStmtAttr(s, SQL_ATTR_ROW_STATUS_PTR, &status, 0);
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_LAST, 0), SQL_SUCCESS);
  EXPECT_EQ(status, SQL_ROW_DELETED);
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
  EXPECT_EQ(status, SQL_ROW_SUCCESS);

  // A read-only record set refuses changes.
  ASSERT_EQ(open(kAll, SQL_CONCUR_READ_ONLY), SQL_SUCCESS);
  EXPECT_EQ(SQLBulkOperations(s, SQL_ADD), SQL_ERROR);
}

TEST_F(Cursor, ColumnAttributesAsTheQueryReadsThem) {
  ASSERT_EQ(open("select fld_4_6, fld_7_9 as label from log1"), SQL_SUCCESS);
  SQLLEN n = 0;
  // Column 0 describes the bookmark; its four bytes are what the uint32_t buffers in these tests
  // rely on.
  ASSERT_EQ(SQLColAttribute(s, 0, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &n), SQL_SUCCESS);
  EXPECT_EQ(n, 4);
  struct Attr {
    int col;
    SQLUSMALLINT field;
    const char* text;
  };
  // An alias changes SQL_DESC_NAME but not the base column name, so column 2 answers "label" to
  // one and "fld_7_9" to the other.
  const Attr attrs[] = {
      {1, SQL_DESC_BASE_TABLE_NAME, "log1"}, {1, SQL_DESC_BASE_COLUMN_NAME, "fld_4_6"},
      {1, SQL_DESC_NAME, "fld_4_6"},         {1, SQL_DESC_TYPE_NAME, "INTEGER"},
      {2, SQL_DESC_NAME, "label"},           {2, SQL_DESC_BASE_COLUMN_NAME, "fld_7_9"},
      {2, SQL_DESC_TYPE_NAME, "LONGCHAR"},
  };
  for (const auto& a : attrs) {
    char buf[128] = {0};
    SQLSMALLINT len = 0;
    // Text attributes come back through the buffer and its length, numeric ones through the last
    // argument, hence the nulls in the opposite places.
    ASSERT_EQ(SQLColAttribute(s, a.col, a.field, buf, sizeof buf, &len, nullptr), SQL_SUCCESS);
    EXPECT_STREQ(buf, a.text);
  }
  ASSERT_EQ(SQLColAttribute(s, 1, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &n), SQL_SUCCESS);
  EXPECT_EQ(n, 4);
}

TEST_F(Cursor, AggregatesFallBackToAStaticCursor) {
  ASSERT_EQ(open(kAll), SQL_SUCCESS);
  add({{4, bytes<int32_t>(5)}, {9, bytes<int32_t>(100)}});
  add({{4, bytes<int32_t>(6)}, {9, bytes<int32_t>(23)}});
  ASSERT_EQ(open("select count(*) from log1"), SQL_SUCCESS);
  SQLULEN type = 0;
  // open() returned plain SQL_SUCCESS, so the changed cursor type is found by asking the statement
  // for it.
  SQLGetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr);
  EXPECT_EQ(type, static_cast<SQLULEN>(SQL_CURSOR_STATIC));
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
  EXPECT_EQ(raw(1), bytes<int32_t>(2));
  ASSERT_EQ(open("select sum(fld_0_13) from log1"), SQL_SUCCESS);
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
  SQLBIGINT sum = 0;
  // Read as 64 bits, unlike the count above, which comes as four bytes: 100 + 23 = 123.
  ASSERT_EQ(SQLGetData(s, 1, SQL_C_SBIGINT, &sum, 8, nullptr), SQL_SUCCESS);
  EXPECT_EQ(sum, 123);
  // min() and max() of a date column are dates: eight bytes, also for a
  // whole day, which SQLite keeps as an integer.
  ASSERT_EQ(open(kAll), SQL_SUCCESS);
  // This row has no fld_4_6, and a null does not take part in min(), so the smallest stays 5.
  add({{5, bytes(38000.0)}});
  ASSERT_EQ(open("select max(fld_5_11), min(fld_4_6) from log1"), SQL_SUCCESS);
  ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
  EXPECT_EQ(raw(1), bytes(38000.0));
  EXPECT_EQ(raw(2), bytes<int32_t>(5));
  // A dynamic cursor is not offered: keyset instead, said with 01S02.
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  // Not through open(), which would ask for a keyset cursor; kept in s so that TearDown frees it.
  s = new_stmt();
  EXPECT_EQ(SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_DYNAMIC, SQL_IS_INTEGER),
            SQL_SUCCESS_WITH_INFO);
  std::string state;
  diag(SQL_HANDLE_STMT, s, nullptr, &state);
  EXPECT_EQ(state, "01S02");
}

TEST_F(Cursor, ForwardOnlyAndStaticStatements) {
  ASSERT_EQ(exec("insert into log1 (fld_4_6) values (1)"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into log1 (fld_4_6) values (2)"), SQL_SUCCESS);
  SQLHSTMT q = new_stmt();
  ASSERT_EQ(SQLExecDirect(q, (SQLCHAR*)"select fld_4_6 from log1 order by fld_4_6 desc", SQL_NTS), SQL_SUCCESS);
  SQLINTEGER v = 0;
  SQLLEN ind = 0;
  // Bound once, then each SQLFetch refills v. The buffer length of 0 is ignored for a fixed-size
  // type such as SQL_C_LONG.
  SQLBindCol(q, 1, SQL_C_LONG, &v, 0, &ind);
  ASSERT_EQ(SQLFetch(q), SQL_SUCCESS);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(SQLFetch(q), SQL_SUCCESS);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(SQLFetch(q), SQL_NO_DATA);
  SQLFreeHandle(SQL_HANDLE_STMT, q);
  q = new_stmt();
  SQLSetStmtAttr(q, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_STATIC, SQL_IS_INTEGER);
  ASSERT_EQ(SQLExecDirect(q, (SQLCHAR*)"select max(fld_4_6) from log1", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetchScroll(q, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
  char buf[4];
  ASSERT_EQ(SQLGetData(q, 1, SQL_C_BINARY, buf, 4, &ind), SQL_SUCCESS);
  EXPECT_EQ(std::string(buf, 4), bytes<int32_t>(2));
  SQLFreeHandle(SQL_HANDLE_STMT, q);
}

}  // namespace

// A text or memo column holds text: a value bound to one ends at its first
// NUL whether its length counts the terminator or not; a binary column keeps
// every byte.
TEST_F(Cursor, TextsEndAtTheirFirstNulAndBinariesKeepEveryByte) {
  ASSERT_EQ(exec("create table t( k counter primary key, name text(50), note memo, data longbinary )"), SQL_SUCCESS)
      << last_message;
  // One value bound with a given C type and length, and the bytes expected back from the column.
  struct Case {
    SQLSMALLINT c_type;
    int column;  // 2 name, 3 note, 4 data
    std::string bound;
    SQLLEN length;  // SQL_NTS: none given
    std::string stored;
  };
  // Explicit lengths keep the NULs inside the strings: with_nul is eight letters and a terminator,
  // `inside` has its NUL in the middle.
  const std::string with_nul("mail.exe\0", 9), inside("ab\0cd", 5), blob("\x01\x00\x02\x00", 4);
  // Length 9 counts the terminator of "mail.exe" and 8 does not; both must store the same text. A
  // lone NUL stores an empty text, which raw() tells apart from a null. The last two cases go to
  // the binary column and come back whole.
  const Case cases[] = {
      {SQL_C_BINARY, 2, with_nul, 9, "mail.exe"},
      {SQL_C_BINARY, 2, with_nul, 8, "mail.exe"},
      {SQL_C_BINARY, 3, with_nul, 9, "mail.exe"},
      {SQL_C_CHAR, 2, with_nul, 9, "mail.exe"},
      {SQL_C_CHAR, 3, with_nul, 8, "mail.exe"},
      {SQL_C_CHAR, 2, with_nul, SQL_NTS, "mail.exe"},
      {SQL_C_BINARY, 2, inside, 5, "ab"},
      {SQL_C_CHAR, 3, inside, 5, "ab"},
      {SQL_C_BINARY, 2, std::string("\0", 1), 1, ""},
      {SQL_C_BINARY, 4, blob, 4, blob},
      {SQL_C_BINARY, 4, with_nul, 9, with_nul},
  };
  for (const Case& c : cases) {
    // Names the failing case by column and length: column 2 with length 9 traces as 209, and
    // SQL_NTS, being -3, gives 197. Cases that differ just in C type share a number.
    SCOPED_TRACE(c.column * 100 + static_cast<int>(c.length));
    ASSERT_EQ(open("select k, name, note, data from t"), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    // A copy, since the cases are const and SQLBindCol takes a writable buffer.
    std::string buffer = c.bound;
    SQLLEN ind = c.length;
    // A null indicator pointer tells the driver that the text is NUL-terminated, which is how the
    // SQL_NTS case is passed.
    SQLBindCol(s, static_cast<SQLUSMALLINT>(c.column), c.c_type, buffer.data(), static_cast<SQLLEN>(buffer.size()),
               c.length == SQL_NTS ? nullptr : &ind);
    uint32_t bm = 0;
    SQLLEN bm_ind = 0;
    SQLBindCol(s, 0, SQL_C_BOOKMARK, &bm, 4, &bm_ind);
    ASSERT_EQ(SQLBulkOperations(s, SQL_ADD), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    SQLFreeStmt(s, SQL_UNBIND);
    SQLSetStmtAttr(s, SQL_ATTR_FETCH_BOOKMARK_PTR, &bm, 0);
    ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_BOOKMARK, 0), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, s);
    EXPECT_EQ(raw(c.column), c.stored);
  }
  // An equality finds what was written with its terminator.
  SQLHSTMT q = new_stmt();
  ASSERT_EQ(SQLExecDirect(q, (SQLCHAR*)"select count(*) from t where name = 'mail.exe'", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(q), SQL_SUCCESS);
  SQLINTEGER found = 0;
  SQLGetData(q, 1, SQL_C_SLONG, &found, 0, nullptr);
  // Four of the cases put "mail.exe" in the name column: lengths 9 and 8 as binary, 9 and SQL_NTS
  // as characters. The others with that text went to note or data, so a new name case with this
  // text changes the count.
  EXPECT_EQ(found, 4);
  SQLFreeHandle(SQL_HANDLE_STMT, q);
}
