// Opening and closing the connection through the real driver manager.
#include <sys/stat.h>

#include <string>

#include "engine_fixture.h"
#include "hb_test.h"

namespace enginetest {
namespace {

using ConnectionTest = Engine;

// The tests open, close and reopen the database and judge the result by the returned status, the
// files on disk, the engine's log and the settings written back to the ini file. Settings are
// seeded before the open that reads them. Where failure is expected the test calls open_connection
// and checks its status; elsewhere it mostly uses the fixture's open. When a second attempt is to
// be judged by its log lines, the log is cleared first, so lines of the earlier one cannot satisfy
// or spoil a check.
TEST_F(ConnectionTest, MissingFileIsCreatedPrivateThenDataSourceAddedAndConnected) {
  ASSERT_FALSE(exists(db_path()));
  open();
  EXPECT_TRUE(exists(db_path()));
  EXPECT_EQ(file_mode(db_path()), 0600);
  EXPECT_EQ(file_mode(ini_path()), 0600);

  auto lines = log_texts();
  // Gives the index of the first line that matches exactly, or -1, so positions can be compared to
  // prove the order of events.
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  };
  int created = at("Create new database '" + db_path() + "' success.");
  int added = at("Add DNS: 'Harbelt Database', " + db_path());
  int opened = at("Connection open success.");
  ASSERT_GE(at("No database find. Perform create new."), 0);
  // Needed before the comparison below: a missing line gives -1, and any line found would then
  // seem to come after it.
  ASSERT_GE(created, 0);
  ASSERT_GT(added, created);
  // Since added is at least 1 here, a missing line's -1 fails these comparisons, so they prove
  // presence as well as order.
  EXPECT_GT(at("Create DNS success."), added);
  EXPECT_GT(opened, added);
  EXPECT_GT(at("Create list table cache success."), opened);

  // The user data source names the file, as the driver manager sees it.
  std::string odbc_ini = hbtest::read_file(hbtest::root_dir() + "/odbc.ini");
  EXPECT_NE(odbc_ini.find("[Harbelt Database]"), std::string::npos);
  EXPECT_NE(odbc_ini.find(db_path()), std::string::npos);

  // Every [Connection] setting read is written back with its value.
  EXPECT_EQ(ini("Connection", "UseRelativePath"), "yes");
  EXPECT_EQ(ini("Connection", "RelativePath"), "hb_data.mdb");
  EXPECT_EQ(ini("Connection", "AbsolutePath"), db_path());
  EXPECT_EQ(ini("Connection", "SafeTransactions"), "no");
  EXPECT_EQ(ini("Connection", "MaxBufferSize"), "1024");

  EXPECT_EQ(db->close_connection(), 0);
  EXPECT_FALSE(db->is_connected());
  EXPECT_TRUE(logged("Connection close success."));
}

// The table made in the first session is the proof that the second one opened the same file and
// not a new one.
TEST_F(ConnectionTest, ExistingFileIsOpenedWithoutCreation) {
  open();
  ASSERT_EQ(db->execute_sql("create table kept( fld_2_6 integer )"), 0);
  db->close_connection();
  clear_log();

  open();
  EXPECT_FALSE(logged("No database find. Perform create new."));
  EXPECT_TRUE(logged("Connection open success."));
  EXPECT_NE(db->find_table("kept"), nullptr);
}

// The file exists, so creation is skipped and its 4096 meaningless bytes reach the driver, which
// refuses them.
TEST_F(ConnectionTest, ForeignFileFailsTheConnectAndIsReported) {
  ASSERT_TRUE(hbtest::write_file(db_path(), std::string(4096, 'x')));
  EXPECT_NE(db->open_connection(), 0);
  EXPECT_FALSE(db->is_connected());
  EXPECT_TRUE(logged("Can't connect to database. Error description:"));
  // The driver's code for a file it cannot use marks the file as damaged.
  EXPECT_NE(std::string(db->corrupt_file_text.c_str()).find("-1028"), std::string::npos)
      << db->corrupt_file_text.c_str();
  // The file is left for the user to repair.
  EXPECT_EQ(hbtest::read_file(db_path()), std::string(4096, 'x'));
}

// The path is worked out again at each call, so a changed setting takes effect without a new
// database object. A relative name is joined to the folder, an absolute one used as it is.
TEST_F(ConnectionTest, RelativeAndAbsolutePathSettings) {
  set_ini("Connection", "RelativePath", "logs.mdb");
  EXPECT_EQ(std::string(db->get_database_path().c_str()), folder + "logs.mdb");
  set_ini("Connection", "UseRelativePath", "0");
  set_ini("Connection", "AbsolutePath", (folder + "elsewhere.mdb").c_str());
  EXPECT_EQ(std::string(db->get_database_path().c_str()), folder + "elsewhere.mdb");
  // "0" is understood as no and keeps the user's spelling.
  EXPECT_EQ(ini("Connection", "UseRelativePath"), "0");
}

// A size of 1000 becomes 1024 and an empty switch becomes "no". Both the ini file and the data
// source must receive the corrected values, the switch as 0 in the latter.
TEST_F(ConnectionTest, BufferSizeAndSafeTransactionsAreNormalised) {
  set_ini("Connection", "MaxBufferSize", "1000");
  set_ini("Connection", "SafeTransactions", "");
  open();
  EXPECT_EQ(ini("Connection", "MaxBufferSize"), "1024");
  EXPECT_EQ(ini("Connection", "SafeTransactions"), "no");
  std::string odbc_ini = hbtest::read_file(hbtest::root_dir() + "/odbc.ini");
  EXPECT_NE(odbc_ini.find("MAXBUFFERSIZE=1024"), std::string::npos) << odbc_ini;
  EXPECT_NE(odbc_ini.find("SAFETRANSACTIONS=0"), std::string::npos) << odbc_ini;
}

// The lock file shares the database's name with the extension ldb; one left from an earlier
// session is removed on opening.
TEST_F(ConnectionTest, StaleLockFileIsDeleted) {
  hbtest::write_file(folder + "hb_data.ldb", "stale");
  open();
  EXPECT_FALSE(exists(folder + "hb_data.ldb"));
}

TEST_F(ConnectionTest, DotInFolderNameNamesNoLockFile) {
  // A database file without an extension in a folder whose name has a dot.
  std::string dotted = folder + "logs.v2/";
  ASSERT_EQ(::mkdir(dotted.c_str(), 0700), 0);
  set_ini("Connection", "RelativePath", "logs.v2/hb_data");
  // Cutting the path at its last dot would turn "logs.v2/hb_data" into "logs" and make this
  // unrelated file look like the lock file.
  hbtest::write_file(folder + "logs.ldb", "not ours");
  open();
  EXPECT_TRUE(exists(dotted + "hb_data"));
  EXPECT_EQ(hbtest::read_file(folder + "logs.ldb"), "not ours");
}

// The longest path accepted is 511 characters, so 512 is the first refused, and the 10 MB value
// shows that the length does not matter beyond that. A refusal must come before creation starts,
// or a database could appear under a shortened name.
TEST_F(ConnectionTest, APathSettingTooLongSaysSoAndLeavesTheFileAsItWas) {
  struct Case {
    const char* key;
    const char* use_relative;
    size_t length;
  } cases[] = {
      {"RelativePath", "yes", 512},
      {"RelativePath", "yes", 10u << 20},
      {"AbsolutePath", "no", 600},
  };
  db->defer_error_dialogs = true;  // the reason is kept, not shown
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.length));
    set_ini("Connection", "UseRelativePath", c.use_relative);
    set_ini("Connection", c.key, std::string(c.length, 'p').c_str());
    const std::string before = hbtest::read_file(ini_path());
    clear_log();
    EXPECT_NE(db->open_connection(), 0);
    EXPECT_FALSE(db->is_connected());
    // The settings read are normally written back; a value that is too long must not be, since
    // that could replace the user's text with a cut one.
    EXPECT_EQ(hbtest::read_file(ini_path()), before);
    const std::string said =
        std::string("The value of ") + c.key + " in hb_data.ini is too long: a path has at most 511 characters.";
    EXPECT_TRUE(logged("GENERAL FAULT. " + said));
    EXPECT_STREQ(db->connect_error_description.c_str(), said.c_str());
    EXPECT_FALSE(logged("No database find. Perform create new."));
    // A null value removes the key, so the next case starts without it.
    set_ini("Connection", c.key, nullptr);
  }
  // A path of 511 characters is used as it stands.
  set_ini("Connection", "UseRelativePath", "yes");
  set_ini("Connection", "RelativePath", std::string(511, 'p').c_str());
  // Only the path is asked for, as a single file name this long is more than common file systems
  // accept.
  db->get_database_path();
  EXPECT_EQ(ini("Connection", "RelativePath"), std::string(511, 'p'));
}

// With this name the lock file's name equals the database's own, so the clean-up of stale lock
// files must leave it alone, or the table would be lost on the second open.
TEST_F(ConnectionTest, DatabaseNamedLikeItsLockFileIsKept) {
  set_ini("Connection", "RelativePath", "hb_data.ldb");
  open();
  ASSERT_EQ(db->execute_sql("create table kept( fld_2_6 integer )"), 0);
  db->close_connection();
  open();
  EXPECT_NE(db->find_table("kept"), nullptr);
}

TEST_F(ConnectionTest, DriverSideFilesSurviveAReopen) {
  open();
  ASSERT_EQ(db->execute_sql("create table t( fld_2_6 integer )"), 0);
  ASSERT_EQ(db->execute_sql("insert into t (fld_2_6) values (7)"), 0);
  // A second engine opens the same database while the first holds it.
  auto second = std::make_unique<database>();
  ASSERT_EQ(second->open_connection(), 0);
  EXPECT_EQ(count_records_of(second.get(), "t"), 1u);
  // The second engine closes while the first is connected; the first must still read its row
  // afterwards.
  second.reset();
  EXPECT_EQ(count_records_of(db.get(), "t"), 1u);
}

TEST_F(ConnectionTest, StatusWithoutConnection) {
  EXPECT_EQ(db->create_list_table_cache(), -1);
  EXPECT_EQ(db->execute_sql("select 1"), 1);
  // A null statement is reported as a bad argument even with no connection, where other statements
  // give 1.
  EXPECT_EQ(db->execute_sql(nullptr), static_cast<int32_t>(E_INVALIDARG));
  // Closing what was never opened counts as success, so callers need not check first.
  EXPECT_EQ(db->close_connection(), 0);
}

}  // namespace
}  // namespace enginetest
