// Creation, compaction and repair of the file through the driver's setup.
#include <sys/stat.h>

#include <hb_testing.h>

#include <string>

#include "connection/odbc_libs.h"
#include "engine_fixture.h"
#include "hb_test.h"

namespace enginetest {
namespace {

// Each test starts with its database closed. Tests that need rows call make_database, which closes
// it again, and call open() themselves when they want a connection.
class MaintenanceTest : public Engine {
 protected:
  // A closed database with one table of three rows.
  void make_database() {
    open();
    ASSERT_EQ(db->execute_sql("create table t( fld_2_6 integer )"), 0);
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(db->execute_sql("insert into t (fld_2_6) values (1)"), 0);
    // Compaction and repair both return 1 while a connection is open, so the helper must end
    // disconnected.
    db->close_connection();
    // Drops the lines logged during set-up, so later logged() checks see what the maintenance call
    // wrote.
    clear_log();
  }
};

TEST_F(MaintenanceTest, CreateFailsWithoutBoxUnlessAsked) {
  // The folder is never made, so creation still fails once the installer library is loaded below.
  set_ini("Connection", "RelativePath", "missing/folder/hb_data.mdb");
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  // Without the installer nothing can be created.
  EXPECT_EQ(db->create_database(nullptr, 0), 1);
  EXPECT_TRUE(logged("FAILED. Can't create new database '" + folder + "missing/folder/hb_data.mdb'."));
  ASSERT_TRUE(odbc_libs::load());
  // The first attempt logged the same FAILED text for the same path; left in place, it would
  // satisfy the check after the second attempt.
  clear_log();
  EXPECT_EQ(db->create_database(nullptr, 0), 1);
  // Nothing has reset the count since the start, so 0 covers both calls made with a second
  // argument of 0. The call with 1 then brings it to exactly 1.
  EXPECT_EQ(HbMessageBoxCount(), 0);
  std::string path = folder + "missing/folder/hb_data.mdb";
  EXPECT_TRUE(logged("Creating new database '" + path + "'..."));
  EXPECT_TRUE(logged("FAILED. Can't create new database '" + path + "'."));
  bool installer_line = false;
  // rfind with position 0 matches only at the start of the line, so the rest of the installer's
  // message is left open.
  for (const auto& line : log_texts())
    if (line.rfind("Installer Error: Rec: 1: ", 0) == 0) installer_line = true;
  EXPECT_TRUE(installer_line);

  EXPECT_EQ(db->create_database(nullptr, 1), 1);
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box{};
  ASSERT_TRUE(HbMessageBoxGet(0, &box));
  EXPECT_EQ(std::string(box.text).rfind("Cannot create database.\n", 0), 0u) << box.text;
  EXPECT_STREQ(box.caption, "Quellor Log Engine Error");
}

TEST_F(MaintenanceTest, CompactRefusesWhileConnected) {
  make_database();
  open();
  std::string before = hbtest::read_file(db_path());
  EXPECT_EQ(db->compact_database(nullptr, 0), 1);
  // The refusal comes before a working copy is left beside the database.
  EXPECT_FALSE(exists(db_path() + "_tmp"));
  EXPECT_TRUE(db->is_connected());
  EXPECT_EQ(count_records_of(db.get(), "t"), 3u);
}

TEST_F(MaintenanceTest, CompactReplacesTheFileAndLeavesNoCopy) {
  make_database();
  // A stale copy under the working name must not block compaction or survive it.
  hbtest::write_file(db_path() + "_tmp", "left over from an earlier run");
  EXPECT_EQ(db->compact_database(nullptr, 0), 0);
  EXPECT_FALSE(exists(db_path() + "_tmp"));
  EXPECT_EQ(file_mode(db_path()), 0600);
  EXPECT_TRUE(logged("Compacting database '" + db_path() + "'..."));
  EXPECT_TRUE(logged("Compact database '" + db_path() + "' success."));
  open();
  EXPECT_EQ(count_records_of(db.get(), "t"), 3u);
}

TEST_F(MaintenanceTest, CompactFailuresLeaveTheDatabaseAndReportFailure) {
  make_database();
  std::string before = hbtest::read_file(db_path());
  // The copy's name is taken by a folder that cannot be deleted.
  ASSERT_EQ(::mkdir((db_path() + "_tmp").c_str(), 0700), 0);
  // A folder with something in it cannot be removed by a plain delete, which keeps the name taken.
  hbtest::write_file(db_path() + "_tmp/inside", "x");
  EXPECT_EQ(db->compact_database(nullptr, 0), 1);
  EXPECT_EQ(hbtest::read_file(db_path()), before);

  // A file the driver cannot read is not compacted.
  std::string foreign(4096, 'z');
  // From here the engine's path is foreign.mdb, no longer the database made above.
  set_ini("Connection", "RelativePath", "foreign.mdb");
  hbtest::write_file(folder + "foreign.mdb", foreign);
  EXPECT_EQ(db->compact_database(nullptr, 0), 1);
  EXPECT_TRUE(logged("FAILED. Can't compact database '" + folder + "foreign.mdb'."));
  EXPECT_EQ(hbtest::read_file(folder + "foreign.mdb"), foreign);
  EXPECT_FALSE(exists(folder + "foreign.mdb_tmp"));
}

TEST_F(MaintenanceTest, RepairRefusesWhileConnected) {
  make_database();
  open();
  EXPECT_EQ(db->repair_database(nullptr, 0), 1);
  EXPECT_EQ(ini("Repair", "LastUpdate"), "<none>");
  EXPECT_FALSE(logged("Repairing database '" + db_path() + "'..."));
}

TEST_F(MaintenanceTest, RepairOfMissingFileDoesNothing) {
  // A missing file counts as success, 0, yet no file is created and no update recorded.
  EXPECT_EQ(db->repair_database(nullptr, 0), 0);
  EXPECT_EQ(ini("Repair", "LastUpdate"), "<none>");
  EXPECT_FALSE(exists(db_path()));
}

TEST_F(MaintenanceTest, RepairWritesLastUpdate) {
  make_database();
  EXPECT_EQ(db->repair_database(nullptr, 0), 0);
  EXPECT_TRUE(logged("Repairing database '" + db_path() + "'..."));
  EXPECT_TRUE(logged("Repair database '" + db_path() + "' success."));
  EXPECT_NE(ini("Repair", "LastUpdate"), "<none>");
  open();
  EXPECT_EQ(count_records_of(db.get(), "t"), 3u);
}

TEST_F(MaintenanceTest, RepairFailureShowsBoxWhenAsked) {
  // 4096 bytes of 'q' stand where the database belongs, so the file exists but repair fails.
  hbtest::write_file(db_path(), std::string(4096, 'q'));
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  EXPECT_EQ(db->repair_database(nullptr, 1), 1);
  EXPECT_TRUE(logged("FAILED. Can't repair database '" + db_path() + "'."));
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box{};
  ASSERT_TRUE(HbMessageBoxGet(0, &box));
  EXPECT_EQ(std::string(box.text).rfind("Cannot repair database.", 0), 0u);
  EXPECT_EQ(ini("Repair", "LastUpdate"), "<none>");
}

}  // namespace
}  // namespace enginetest
