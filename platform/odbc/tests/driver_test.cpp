// Connecting, statements, catalogue and errors, all through unixODBC.
#include <dlfcn.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "hb_test.h"
#include "hb_waits.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

// A failed read and a null come back as marker text, so either one shows up in a comparison
// instead of passing for an empty string. SQL_SUCCESS_WITH_INFO counts as success here, so text
// longer than 255 characters is returned cut to fit buf with its terminator.
std::string get_text(SQLHSTMT s, int col) {
  char buf[256] = {0};
  SQLLEN ind = 0;
  if (!SQL_SUCCEEDED(SQLGetData(s, col, SQL_C_CHAR, buf, sizeof buf, &ind))) return "<error>";
  return ind == SQL_NULL_DATA ? "<null>" : buf;
}

// Every row's value of column col of a catalogue call's result.
std::vector<std::string> column_of(SQLHSTMT s, int col) {
  std::vector<std::string> out;
  while (SQLFetch(s) == SQL_SUCCESS) out.push_back(get_text(s, col));
  // A fetch that fails ends the loop just as the end of the data does, so callers see it as a list
  // that is too short.
  return out;
}

// CatalogueShowsTablesColumnsAndIndexes expects these columns in this order and by their catalogue
// type names, for example autoincrement as COUNTER, timestamp as DATETIME and memo as LONGCHAR. A
// change here has to be made there too.
const char* kCreateLog =
    "create table log1( fld_1_1 autoincrement not null,fld_2_2 byte,fld_3_4 smallint,"
    "fld_4_6 integer,fld_5_11 timestamp,fld_6_12 guid,fld_7_9 memo,fld_8_10 longbinary,"
    "fld_0_13 integer , primary key (fld_1_1 ) )";

TEST_F(Odbc, ConnectsByDataSourceThroughDriverManager) {
  open_new_database();
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  char ver[64] = {0};
  SQLSMALLINT len = 0;
  ASSERT_EQ(SQLGetInfo(dbc, SQL_DRIVER_VER, ver, sizeof ver, &len), SQL_SUCCESS);
  // This compares text, not numbers. It orders versions correctly only while both sides keep the
  // zero-padded form of two, two and four digits.
  EXPECT_GT(std::string(ver), "04.00.4403");
  EXPECT_EQ(SQLSetConnectOption(dbc, SQL_NOSCAN, SQL_NOSCAN_ON), SQL_SUCCESS);
  // The data source keeps the engine's keys, blanks trimmed.
  char dbq[512] = {0};
  SQLGetPrivateProfileString(kDsn, "DBQ", "", dbq, sizeof dbq, "odbc.ini");
  EXPECT_EQ(std::string(dbq), path);
}

// The engine loads the driver manager by name and looks up the ANSI names.
TEST_F(Odbc, AnsiEntryPointsLookedUpByNameReachTheDriver) {
  // The database and data source are set up step by step, without open_new_database(), because the
  // connection itself has to go through the looked-up SQLConnectA.
  ASSERT_TRUE(create_db(path)) << installer_error();
  ASSERT_TRUE(add_data_source(path));
  void* dm = dlopen("libodbc.so.2", RTLD_NOW);
  ASSERT_NE(dm, nullptr);
  using connect_fn = SQLRETURN (*)(SQLHDBC, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT);
  using option_fn = SQLRETURN (*)(SQLHDBC, SQLUSMALLINT, SQLULEN);
  using exec_fn = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
  using tables_fn = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                  SQLSMALLINT, SQLCHAR*, SQLSMALLINT);
  using diag_fn = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                SQLSMALLINT, SQLSMALLINT*);
  auto connect_a = reinterpret_cast<connect_fn>(dlsym(dm, "SQLConnectA"));
  auto option_a = reinterpret_cast<option_fn>(dlsym(dm, "SQLSetConnectOptionA"));
  auto exec_a = reinterpret_cast<exec_fn>(dlsym(dm, "SQLExecDirectA"));
  auto tables_a = reinterpret_cast<tables_fn>(dlsym(dm, "SQLTablesA"));
  auto diag_a = reinterpret_cast<diag_fn>(dlsym(dm, "SQLGetDiagRecA"));
  // Every pointer is checked before the first call, since dlsym answers null for a name the
  // library does not export.
  ASSERT_TRUE(connect_a && option_a && exec_a && tables_a && diag_a);
  ASSERT_EQ(connect_a(dbc, (SQLCHAR*)kDsn, SQL_NTS, (SQLCHAR*)"Admin", SQL_NTS, (SQLCHAR*)"", SQL_NTS), SQL_SUCCESS);
  // The connection was made without the fixture's connect(), so its flag is brought into step by
  // hand.
  connected = true;
  EXPECT_EQ(option_a(dbc, SQL_NOSCAN, SQL_NOSCAN_ON), SQL_SUCCESS);
  SQLHSTMT s = new_stmt();
  EXPECT_EQ(exec_a(s, (SQLCHAR*)"create table t1( a integer )", SQL_NTS), SQL_SUCCESS);
  // The table exists and only the column does not, which is why the state below is 42S22 (column
  // not found) and not 42S02 (table not found).
  EXPECT_EQ(exec_a(s, (SQLCHAR*)"select missing from t1", SQL_NTS), SQL_ERROR);
  // A SQLSTATE has five characters, and the sixth byte holds the terminator.
  SQLCHAR state[6] = {0}, msg[256] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  EXPECT_EQ(diag_a(SQL_HANDLE_STMT, s, 1, state, &native, msg, sizeof msg, &len), SQL_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(state), "42S22") << msg;
  // The failed select left no cursor open, so the same handle can take the catalogue call. Null
  // names mean no filter, and only the type list narrows the result.
  EXPECT_EQ(tables_a(s, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS, (SQLCHAR*)"'TABLE'", SQL_NTS),
            SQL_SUCCESS);
  // Column 3 of a SQLTables result is TABLE_NAME.
  EXPECT_EQ(column_of(s, 3), std::vector<std::string>{"t1"});
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  // The looked-up pointers must not be called after this, since it gives up the reference that
  // dlopen took.
  dlclose(dm);
}

TEST_F(Odbc, ForeignOrDamagedFileFailsAtConnect) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: the file is left missing
    SQLINTEGER native;
  };
  // Building a string from a literal stops at its terminator, so the zero byte that completes the
  // 16-byte signature is pushed separately. The damaged file then has 16 + 84 = 100 header bytes
  // and 8092 bytes of 'x', 8192 in all, or two pages of 4096.
  std::string header = "SQLite format 3";
  header.push_back('\0');
  // A valid file header over a schema page of garbage.
  std::string damaged = header + std::string(84, '\0') + std::string(8192 - 100, 'x');
  // The page size is stored high byte first in bytes 16 and 17, so 0x10 followed by the zero
  // already there reads as 0x1000.
  damaged[16] = 0x10;  // page size 4096
  damaged[18] = damaged[19] = 1;
  // SQLite accepts no other values than 64, 32 and 32 in these three bytes. With them the header
  // passes, and it is the schema page that fails.
  damaged[21] = 64;
  damaged[22] = damaged[23] = 32;
  const Case cases[] = {
      {"text file", "not a database, just text\n", -1028},
      {"empty file", std::string(), -1028},
      {"damaged schema page", damaged, -1206},
  };
  for (const auto& c : cases) {
    std::string file = hbtest::make_temp_dir("bad") + "/hb_data.mdb";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the connect. With no bytes to write it still creates a file of length zero.
    std::ofstream(file, std::ios::binary) << c.bytes;
    ASSERT_TRUE(add_data_source(file));
    SQLINTEGER native = 0;
    // A refused connect leaves dbc unconnected, so the next round can use the same handle once the
    // data source names the next file.
    EXPECT_EQ(connect(), SQL_ERROR) << c.name;
    std::string text = diag(SQL_HANDLE_DBC, dbc, &native);
    // The native code tells the cases apart: -1028 where the SQLite signature is absent, -1206
    // where it is there but the schema cannot be read.
    EXPECT_EQ(native, c.native) << c.name << ": " << text;
    EXPECT_FALSE(text.empty());
  }
  ASSERT_TRUE(add_data_source(path + ".missing"));
  EXPECT_EQ(connect(), SQL_ERROR);
}

TEST_F(Odbc, SchemaAndDataStatementsAnswerAsAccessDoes) {
  open_new_database();
  EXPECT_EQ(exec(kCreateLog), SQL_SUCCESS) << last_message;
  EXPECT_EQ(exec("CREATE INDEX log1_4 ON log1 ( fld_4_6 ASC )"), SQL_SUCCESS) << last_message;
  EXPECT_EQ(exec("alter table log1 add fld_9_9 memo,fld_10_7 integer"), SQL_SUCCESS) << last_message;
  EXPECT_EQ(exec("alter table log1 drop fld_9_9,fld_10_7"), SQL_SUCCESS) << last_message;
  // One column failing undoes the other.
  EXPECT_EQ(exec("alter table log1 add fld_11_9 memo,fld_4_6 integer"), SQL_ERROR);
  // Selecting the new column shows whether the failed statement left it behind. The add failed
  // because fld_4_6 already exists, so fld_11_9 must be unknown as well.
  EXPECT_EQ(exec("select fld_11_9 from log1"), SQL_ERROR);
  EXPECT_EQ(last_state, "42S22");

  EXPECT_EQ(exec("insert into log1 (fld_4_6, fld_5_11) values (7, #7/14/2005 12:00:00#)"), SQL_SUCCESS);
  // An update or delete that matches no row answers SQL_NO_DATA, not SQL_SUCCESS. The row keeps
  // its 7 for the steps below.
  EXPECT_EQ(exec("update log1 set fld_4_6 = 8 where fld_4_6 = 99"), SQL_NO_DATA);
  EXPECT_EQ(exec("delete from log1 where fld_4_6 = 99"), SQL_NO_DATA);
  SQLHSTMT s = new_stmt();
  // This runs on a handle of the test's own because SQLRowCount needs the statement afterwards.
  // The single row goes from 7 to 7 mod 5 = 2.
  ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"update log1 set fld_4_6 = fld_4_6 mod 5", SQL_NTS), SQL_SUCCESS);
  SQLLEN rows = 0;
  SQLRowCount(s, &rows);
  EXPECT_EQ(rows, 1);
  SQLFreeHandle(SQL_HANDLE_STMT, s);

  s = new_stmt();
  // The row was inserted at noon on 14 July, before the literal's 15 July, so the comparison is
  // true and reads as "1". The memo was never set, and the test expects "= null" to hold for it,
  // which gives 'none'.
  ASSERT_EQ(SQLExecDirect(s, (SQLCHAR*)"select fld_4_6, CStr(fld_5_11 < #7/15/2005#), "
                          "iif(fld_7_9 = null, 'none', 'some') from log1", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
  EXPECT_EQ(get_text(s, 1), "2");
  EXPECT_EQ(get_text(s, 2), "1");
  EXPECT_EQ(get_text(s, 3), "none");
  SQLFreeHandle(SQL_HANDLE_STMT, s);

  EXPECT_EQ(exec("DROP INDEX log1_4 on log1"), SQL_SUCCESS) << last_message;
  // The star after delete is Access's form, which standard SQL does not have.
  EXPECT_EQ(exec("delete * from log1"), SQL_SUCCESS) << last_message;
  EXPECT_EQ(exec("drop table log1"), SQL_SUCCESS) << last_message;
}

TEST_F(Odbc, CatalogueShowsTablesColumnsAndIndexes) {
  open_new_database();
  ASSERT_EQ(exec(kCreateLog), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("CREATE INDEX log1_4 ON log1 ( fld_4_6 ASC )"), SQL_SUCCESS);
  ASSERT_EQ(exec("create table process( fld_1_1 autoincrement not null,fld_2_9 memo , primary key (fld_1_1 ) )"),
            SQL_SUCCESS);

  SQLHSTMT s = new_stmt();
  ASSERT_EQ(SQLTables(s, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS, (SQLCHAR*)"'TABLE'", SQL_NTS),
            SQL_SUCCESS);
  EXPECT_EQ(column_of(s, 3), (std::vector<std::string>{"log1", "process"}));  // no sqlite_sequence
  SQLFreeHandle(SQL_HANDLE_STMT, s);

  s = new_stmt();
  ASSERT_EQ(SQLColumns(s, nullptr, SQL_NTS, nullptr, SQL_NTS, (SQLCHAR*)"log1", SQL_NTS, nullptr, SQL_NTS),
            SQL_SUCCESS);
  std::vector<std::string> names, types;
  // Columns are read in rising order within each row, 4 (COLUMN_NAME) before 6 (TYPE_NAME), as
  // SQLGetData requires of drivers that do not offer any order.
  while (SQLFetch(s) == SQL_SUCCESS) {
    names.push_back(get_text(s, 4));
    types.push_back(get_text(s, 6));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"fld_1_1", "fld_2_2", "fld_3_4", "fld_4_6", "fld_5_11",
                                             "fld_6_12", "fld_7_9", "fld_8_10", "fld_0_13"}));
  EXPECT_EQ(types, (std::vector<std::string>{"COUNTER", "BYTE", "SMALLINT", "INTEGER", "DATETIME",
                                             "GUID", "LONGCHAR", "LONGBINARY", "INTEGER"}));
  SQLFreeHandle(SQL_HANDLE_STMT, s);

  s = new_stmt();
  // The result has one row for each column of an index, so these two single-column indexes give
  // two rows. A row of table statistics has no index name and would show up in the list below as
  // "<null>".
  ASSERT_EQ(SQLStatistics(s, nullptr, SQL_NTS, nullptr, SQL_NTS, (SQLCHAR*)"log1", SQL_NTS, SQL_INDEX_ALL,
                          SQL_ENSURE),
            SQL_SUCCESS);
  // The primary key's index, under the name Access gives it, then the engine's own.
  EXPECT_EQ(column_of(s, 6), (std::vector<std::string>{"PrimaryKey", "log1_4"}));
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

TEST_F(Odbc, BadStatementsGetAnErrorNeverACrash) {
  open_new_database();
  struct Case {
    std::string sql;
    const char* state;
  };
  // Table t does not exist in this test, yet the statement with 30 February expects 42000 and not
  // 42S02: the impossible date has to be reported ahead of the missing table.
  const Case cases[] = {
      {"selec * from nowhere", "42000"},
      {"select * from nowhere", "42S02"},
      {"select * from t where d < #2/30/2005#", "42000"},
      {"select 'unterminated", "42000"},
      {"select 1; select 2", "42000"},
      {"select '" + std::string(70000, 'x') + "'", "42000"},  // refused, not cut
      // SQLite's own statements that reach other files or settings.
      {"attach '/tmp/other.db' as other", "42000"},
      {"vacuum into '/tmp/copy.db'", "42000"},
      {"pragma journal_mode=delete", "42000"},
  };
  for (const auto& c : cases) {
    // The label is cut to 60 characters so that a failure does not print the 70,000-character
    // statement.
    EXPECT_EQ(exec(c.sql), SQL_ERROR) << c.sql.substr(0, 60);
    EXPECT_EQ(last_state, c.state) << c.sql.substr(0, 60) << ": " << last_message;
    // The prefix shows that the refusal came from the driver and not from the driver manager.
    EXPECT_NE(last_message.find("[Harbelt][ODBC Access Driver]"), std::string::npos);
  }
}

TEST_F(Odbc, PreparedStatementsDescribeBeforeTheyRun) {
  open_new_database();
  ASSERT_EQ(exec("create table t( a integer,b memo )"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into t (a, b) values (3, 'x')"), SQL_SUCCESS);
  SQLHSTMT s = new_stmt();
  // The star is Access's wildcard for any run of characters, including none, so 'x*' matches the
  // stored 'x'.
  ASSERT_EQ(SQLPrepare(s, (SQLCHAR*)"select a, b from t where b like 'x*'", SQL_NTS), SQL_SUCCESS);
  SQLSMALLINT cols = 0;
  // The column count is asked for between prepare and execute, so it has to come from the prepared
  // statement alone.
  ASSERT_EQ(SQLNumResultCols(s, &cols), SQL_SUCCESS);
  EXPECT_EQ(cols, 2);
  ASSERT_EQ(SQLExecute(s), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
  EXPECT_EQ(get_text(s, 1), "3");
  EXPECT_EQ(SQLFetch(s), SQL_NO_DATA);
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// Damage that the connect does not see is reported by the statement that
// meets it, with the code that asks the user to repair.
TEST_F(Odbc, DamageMetByAStatementAsksForRepair) {
  open_new_database();
  ASSERT_EQ(exec("create table t( k autoincrement not null,b memo , primary key (k ) )"), SQL_SUCCESS);
  for (int i = 0; i < 400; ++i)
    ASSERT_EQ(exec("insert into t (b) values ('" + std::string(200, 'a' + i % 26) + "')"), SQL_SUCCESS);
  // Disconnecting first lets the file be changed with no connection of this test on it, and the
  // later connect has to read it afresh.
  SQLDisconnect(dbc);
  connected = false;
  struct stat st{};
  ::stat(path.c_str(), &st);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // With 4096-byte pages this lands in the third page from the end, past the 8 bytes of a leaf
    // page's header. The 4000 bytes of junk end at 8 + 4000 = 4008, inside the same page. Cell
    // offsets there now read 0x5a5a = 23130, far outside the page, while the schema at the front
    // of the file stays whole and the connect succeeds.
    f.seekp(st.st_size - 4096 * 3 + 8);
    std::string junk(4000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
  SQLHSTMT s = new_stmt();
  // A static cursor counts its rows at execute, so the damage is met by SQLExecDirect and not by a
  // later fetch.
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_STATIC, SQL_IS_INTEGER);
  EXPECT_EQ(SQLExecDirect(s, (SQLCHAR*)"select * from t", SQL_NTS), SQL_ERROR);
  SQLINTEGER native = 0;
  std::string text = diag(SQL_HANDLE_STMT, s, &native);
  EXPECT_EQ(native, -1605) << text;
  SQLFreeHandle(SQL_HANDLE_STMT, s);
}

TEST_F(Odbc, CancelFromAnotherThreadEndsALongStatement) {
  StepSignal stepping;
  open_new_database();
  SQLHSTMT s = new_stmt();
  // A static cursor counts at execute.
  SQLSetStmtAttr(s, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_STATIC, SQL_IS_INTEGER);
  // The worker writes rc and state, and this thread reads them only after join(), so they need no
  // lock.
  SQLRETURN rc = SQL_SUCCESS;
  std::string state;
  // A statement the cancel misses runs on for hours: the run ends all the same.
  hbtest::wait_guard guard(hbtest::kWaitMs, "a statement ended by its cancel");
  std::thread worker([&] {
    // The recursion runs up to two billion rows, and abs(1) is 1, so that condition does not end
    // it sooner.
    rc = SQLExecDirect(s, (SQLCHAR*)"select count(*) from (with recursive n(i) as (select 1 union all "
                       "select i + 1 from n where i < 2000000000 and abs(1)) select i from n)", SQL_NTS);
    // The diagnostics are read on the worker straight after the call, before another call on the
    // handle can replace them.
    diag(SQL_HANDLE_STMT, s, nullptr, &state);
  });
  // One cancel, once the statement steps, ends it.
  EXPECT_TRUE(stepping.wait()) << "the statement never started";
  // ODBC allows SQLCancel from another thread while the handle is busy. It comes after the wait
  // because a cancel sent before the statement runs has nothing to end.
  EXPECT_EQ(SQLCancel(s), SQL_SUCCESS);
  worker.join();
  EXPECT_EQ(rc, SQL_ERROR);
  // HY008 is the state for a cancelled operation, which tells this end from any other error.
  EXPECT_EQ(state, "HY008");
  SQLFreeHandle(SQL_HANDLE_STMT, s);
  EXPECT_EQ(exec("select 1"), SQL_SUCCESS);  // the connection stays usable
}

}  // namespace
