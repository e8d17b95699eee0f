// The setup side: root preparation, data sources, CREATE_DB, COMPACT_DB and
// REPAIR_DB, and Debian's isql opening the data source.
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hb_test.h"
#include "odbc_fixture.h"

using namespace odbctest;

namespace {

bool exists(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0;
}

TEST_F(Odbc, RootPreparationRegistersTheDriver) {
  const std::string root = hbtest::root_dir();
  EXPECT_EQ(std::string(std::getenv("ODBCSYSINI")), root + "/odbc");
  EXPECT_EQ(std::string(std::getenv("ODBCINI")), root + "/odbc.ini");
  const std::string ini = hbtest::read_file(root + "/odbc/odbcinst.ini");
  EXPECT_NE(ini.find("[Microsoft Access Driver (*.mdb)]"), std::string::npos);
  EXPECT_NE(ini.find("Driver = " + hbtest::out_dir() + "/libhbaccess.so\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Setup = " + hbtest::out_dir() + "/libhbaccess.so\n"), std::string::npos);
  EXPECT_NE(ini.find("Threading = 0"), std::string::npos);
  char driver[512] = {0};
  SQLGetPrivateProfileString(kDriver, "Driver", "", driver, sizeof driver, "odbcinst.ini");
  EXPECT_EQ(std::string(driver), hbtest::out_dir() + "/libhbaccess.so");
}

TEST_F(Odbc, RootPreparationRewritesOnlyAStaleEntry) {
  const std::string ini = hbtest::root_dir() + "/odbc/odbcinst.ini";
  const std::string helper = hbtest::test_dir() + "/odbc_prepare_helper";
  const std::string good = hbtest::read_file(ini);
  struct stat before{}, after{};
  ::stat(ini.c_str(), &before);
  ASSERT_EQ(hbtest::run_program({helper}, hbtest::this_environment()).code, 0);
  ::stat(ini.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // up to date: left alone
  ASSERT_TRUE(hbtest::write_file(ini, "[Microsoft Access Driver (*.mdb)]\nDriver = /old/place.so\n"));
  ASSERT_EQ(hbtest::run_program({helper}, hbtest::this_environment()).code, 0);
  EXPECT_EQ(hbtest::read_file(ini), good);
}

TEST_F(Odbc, CreateDbMakesAPrivateFileOnce) {
  std::ofstream(path + "-wal") << "stale side file of an older database";
  ASSERT_TRUE(create_db(path)) << installer_error();
  EXPECT_NE(hbtest::read_file(path + "-wal"), "stale side file of an older database");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(create_db(path));
  EXPECT_FALSE(installer_error().empty());
}

TEST_F(Odbc, CompactDbWritesACopyToTheTarget) {
  open_new_database();
  ASSERT_EQ(exec("create table t( a integer,b memo )"), SQL_SUCCESS);
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(exec("insert into t (a, b) values (" + std::to_string(i) + ", '" + std::string(500, 'x') + "')"),
              SQL_SUCCESS);
  ASSERT_EQ(exec("delete from t where a > 5"), SQL_SUCCESS);
  SQLDisconnect(dbc);
  connected = false;
  const std::string tmp = path + "_tmp";
  ASSERT_TRUE(compact_db(path, tmp)) << installer_error();
  ASSERT_TRUE(exists(tmp));
  struct stat a{}, b{};
  ::stat(path.c_str(), &a);
  ::stat(tmp.c_str(), &b);
  EXPECT_LT(b.st_size, a.st_size);
  EXPECT_EQ(b.st_mode & 0777, 0600u);
  EXPECT_FALSE(compact_db(path, tmp));  // the target exists
  EXPECT_FALSE(compact_db(path + ".none", tmp + "2"));
}

TEST_F(Odbc, RepairDbRebuildsADamagedFileAndRefusesAForeignOne) {
  open_new_database();
  ASSERT_EQ(exec("create table t( k autoincrement not null,b memo , primary key (k ) )"), SQL_SUCCESS);
  for (int i = 0; i < 400; ++i)
    ASSERT_EQ(exec("insert into t (b) values ('" + std::string(200, 'a' + i % 26) + "')"), SQL_SUCCESS);
  SQLDisconnect(dbc);
  connected = false;
  ASSERT_TRUE(repair_db(path)) << installer_error();  // sound: nothing to do

  // Damage one data page near the end of the file.
  struct stat st{};
  ::stat(path.c_str(), &st);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(st.st_size - 4096 * 3 + 8);
    std::string junk(4000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  ASSERT_TRUE(repair_db(path)) << installer_error();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
  EXPECT_EQ(exec("insert into t (b) values ('after repair')"), SQL_SUCCESS) << last_message;

  const std::string foreign = hbtest::make_temp_dir("f") + "/x.mdb";
  std::ofstream(foreign) << "no database here";
  EXPECT_FALSE(repair_db(foreign));
  EXPECT_FALSE(installer_error().empty());
}

// A damaged file whose texts go beyond ASCII: the rebuilt indexes keep them
// in the order the driver looks them up in, so each is found again by an
// index look-up, in any case.
TEST_F(Odbc, RepairDbRebuildsIndexesInTheDriversCaseOrder) {
  open_new_database();
  ASSERT_EQ(exec("create table t( k long, s text(40) )"), SQL_SUCCESS);
  ASSERT_EQ(exec("create index s_index on t (s)"), SQL_SUCCESS);
  // A table whose rows refer to a table made after it: the rebuild copies
  // it first, and keeps its rows.
  ASSERT_EQ(exec("create table child( id long, pid long references parent (id) )"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("create table parent( id long primary key )"), SQL_SUCCESS) << last_message;
  ASSERT_EQ(exec("insert into parent values (1)"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into child values (1, 1)"), SQL_SUCCESS) << last_message;
  const std::vector<std::string> texts = {"Ärger", "ärger2", "École", "école2", "apple", "Zebra", "Öl", "ölig",
                                          "Émile", "banana", "Ångström", "zoo"};
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_EQ(exec("insert into t (k, s) values (" + std::to_string(i) + ", '" + texts[i] + "')"), SQL_SUCCESS);
  SQLDisconnect(dbc);
  connected = false;
  // Damage as a tool without the driver's fold leaves it: the index in
  // SQLite's ASCII order, which the driver's integrity check refuses.
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "REINDEX s_index", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
  }
  ASSERT_TRUE(repair_db(path)) << installer_error();
  ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
  {
    SQLHSTMT h = new_stmt();
    ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)"select count(*) from child", SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    SQLINTEGER n = -1;
    SQLGetData(h, 1, SQL_C_SLONG, &n, 0, nullptr);
    EXPECT_EQ(n, 1) << "the child rows";
    SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
  for (const std::string& text : texts) {
    std::string upper = text;
    for (const char* from_to : {"äÄ", "éÉ", "öÖ", "åÅ"}) {
      const std::string from(from_to, 2), to(from_to + 2, 2);
      for (size_t at; (at = upper.find(from)) != std::string::npos;) upper.replace(at, 2, to);
    }
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& asked : {text, upper}) {
      SQLHSTMT h = new_stmt();
      const std::string sql = "select count(*) from t where s = '" + asked + "'";
      ASSERT_EQ(SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, h);
      ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
      SQLINTEGER n = -1;
      SQLGetData(h, 1, SQL_C_SLONG, &n, 0, nullptr);
      EXPECT_EQ(n, 1) << asked;
      SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
  }
}

// A file the user may only read, in a folder the user may not write, opens
// to read, with ReadOnly=1 and without; a write is refused, never the
// connection. The client runs as a user without the right to write there.
TEST_F(Odbc, AFileTheUserMayOnlyReadOpensToRead) {
  if (!exists("/usr/bin/isql")) GTEST_SKIP() << "isql is not installed";
  open_new_database();
  ASSERT_EQ(exec("create table t( a integer )"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into t (a) values (4242)"), SQL_SUCCESS);
  SQLDisconnect(dbc);
  connected = false;
  // A folder outside the machine root, which may be private to this user.
  std::string dir = "/tmp/hb-readonly-XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string file = dir + "/hb_data.mdb";
  ASSERT_TRUE(hbtest::write_file(file, hbtest::read_file(path)));
  ASSERT_TRUE(hbtest::write_file(dir + "/odbcinst.ini", std::string("[") + kDriver + "]\nDriver = " +
                                                            hbtest::out_dir() + "/libhbaccess.so\n"));
  ASSERT_TRUE(hbtest::write_file(dir + "/odbc.ini", ""));
  ASSERT_TRUE(hbtest::write_file(dir + "/in.sql", "select a from t\ninsert into t (a) values (1)\n"));
  std::string prefix = "ODBCSYSINI='" + dir + "' ODBCINI='" + dir + "/odbc.ini' ";
  if (::geteuid() == 0) {
    // Root may write anywhere: the client runs as nobody.
    if (!exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is not installed to run the client as another user";
    prefix += "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    ::chmod(dir.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    for (const char* f : {"/odbcinst.ini", "/odbc.ini", "/in.sql"}) ::chmod((dir + f).c_str(), 0644);
  } else {
    ::chmod(file.c_str(), 0444);
    ::chmod(dir.c_str(), 0555);
  }
  const hbtest::program_result probe = hbtest::run_shell(prefix + "test -r '" + hbtest::out_dir() + "/libhbaccess.so'");
  if (probe.code != 0) {
    ::chmod(dir.c_str(), 0755);
    hbtest::run_shell("rm -rf '" + dir + "'");
    GTEST_SKIP() << "the driver is out of reach of a user without the right to write";
  }
  for (const char* options : {"", ";ReadOnly=1"}) {
    const hbtest::program_result ran =
        hbtest::run_shell(prefix + "isql -v -k \"Driver={" + kDriver + "};DBQ=" + file + options + "\" < '" + dir +
                          "/in.sql' 2>&1");
    EXPECT_NE(ran.output.find("| 4242"), std::string::npos) << options << "\n" << ran.output;
    EXPECT_EQ(ran.output.find("Could not SQLDriverConnect"), std::string::npos) << options << "\n" << ran.output;
    // The insert is refused by the file, not taken.
    EXPECT_NE(ran.output.find("[ISQL]ERROR"), std::string::npos) << options << "\n" << ran.output;
  }
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(hbtest::read_file(file), hbtest::read_file(path));
  hbtest::run_shell("rm -rf '" + dir + "'");
}

TEST_F(Odbc, DataSourceValuesCannotAddIniLines) {
  std::string attrs = std::string("DSN=") + kDsn + "$ DBQ=/tmp/x\n[Other]$$";
  for (auto& c : attrs)
    if (c == '$') c = '\0';
  EXPECT_FALSE(SQLConfigDataSource(nullptr, ODBC_ADD_DSN, kDriver, attrs.c_str()));
  char v[64] = {0};
  SQLGetPrivateProfileString("Other", "x", "none", v, sizeof v, "odbc.ini");
  EXPECT_STREQ(v, "none");
}

TEST_F(Odbc, IsqlOpensTheDataSource) {
  if (!exists("/usr/bin/isql")) GTEST_SKIP() << "isql is not installed";
  open_new_database();
  ASSERT_EQ(exec("create table t( a integer )"), SQL_SUCCESS);
  ASSERT_EQ(exec("insert into t (a) values (4242)"), SQL_SUCCESS);
  SQLDisconnect(dbc);
  connected = false;
  const std::string input = hbtest::make_temp_dir("isql") + "/in.sql";
  std::ofstream(input) << "select a from t\nhelp\nhelp t\n";
  // By name: the sanitizer build puts a wrapper of isql first on the path.
  const hbtest::program_result ran = hbtest::run_shell("isql -b \"Harbelt Database\" Admin \"\" < " + input + " 2>&1");
  const std::string& out = ran.output;
  EXPECT_EQ(ran.code, 0) << out;
  EXPECT_NE(out.find("4242"), std::string::npos) << out;
  // isql's help lists the tables (SQLTables) and a table's columns (SQLColumns).
  EXPECT_NE(out.find("TABLE"), std::string::npos) << out;
  EXPECT_NE(out.find("INTEGER"), std::string::npos) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace
