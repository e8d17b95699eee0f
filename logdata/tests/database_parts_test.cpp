// The database object's calls into its parts (cleaner, repair progress
// dialog, open record sets), through fakes, and its life in the engine log.
#include <atomic>
#include <string>
#include <thread>

#include <hb_testing.h>
#include <vector>

#include "connection/odbc_text.h"
#include "dialogs/window_thread.h"
#include "engine_fixture.h"
#include "hb_test.h"

namespace enginetest {
namespace {

// The database object is given fakes in place of its parts, and they append a line of text per
// call to one shared list, so a test can compare the calls and their order. The database owns the
// cleaner and the repair dialogs it is handed, while the list belongs to the fixture. Open record
// sets are different: the database keeps plain pointers to them, and the test must take these out
// itself. The remaining tests work on the engine log, the file's size and a file damaged on
// purpose.
struct calls {
  std::vector<std::string> list;
};

class fake_cleaner : public db_cleaner_link {
 public:
  fake_cleaner(calls& c, bool enabled) : calls_(c), enabled_(enabled) {}
  // Not recorded, so the lists hold actions only and do not depend on how often the database asks.
  bool is_enabled() override { return enabled_; }
  void restart() override { calls_.list.push_back("restart"); }
  void stop() override { calls_.list.push_back("stop"); }
  void stop_info_thread() override { calls_.list.push_back("stop_info_thread"); }
  // The name is copied into the list at once, so the entry does not rely on the table staying
  // alive.
  void add_table(raw_table_info* table) override { calls_.list.push_back(std::string("add_table ") + table->name); }

 private:
  calls& calls_;
  bool enabled_;
};

class fake_repair_dialogs : public repair_dialogs_link {
 public:
  explicit fake_repair_dialogs(calls& c) : calls_(c) {}
  void run_repair_progress(int operation, int flag) override {
    calls_.list.push_back("repair_progress " + std::to_string(operation) + " " + std::to_string(flag));
  }

 private:
  calls& calls_;
};

class fake_query : public open_query_view {
 public:
  // The statement's pointer is kept without a copy; the tests pass literals, which outlive the
  // object.
  fake_query(bool open, const char* sql) : open_(open), sql_(sql) {}
  bool is_record_set_open() const override { return open_; }
  const char* statement() const override { return sql_; }

 private:
  bool open_;
  const char* sql_;
};

class DatabasePartsTest : public Engine {
 protected:
  void TearDown() override {
    db.reset();  // the fakes record into c until the database is gone
    Engine::TearDown();
  }
  // As a member of the derived class this is destroyed before the base's members, so a database
  // left to the base's destructor would call fakes whose list is gone.
  calls c;
};

TEST_F(DatabasePartsTest, ObjectStartAndFinishLines) {
  // The finish lines are written when the object is destroyed, so it goes before the log is read.
  db.reset();
  auto lines = log_texts();
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  // Five lines from the start and two from the finish are indexed below, and must not overlap.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], std::string(51, '*'));
  EXPECT_EQ(lines[1], std::string("DATABASE OBJECT START. Client:") + exe + ".");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the version number open.
  EXPECT_EQ(lines[2].rfind("hb_data.dll, ver. ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("ODBC:", 0), 0u);
  EXPECT_NE(lines[3].find("odbc32.dll, ver. "), std::string::npos);
  EXPECT_EQ(lines[4].rfind("Jet:", 0), 0u);
  EXPECT_EQ(lines[lines.size() - 2], std::string("DATABASE OBJECT FINISH. Client:") + exe);
  EXPECT_EQ(lines.back(), std::string(51, '*'));
}

// Opening restarts the cleaner and closing stops only its information thread; the full stop comes
// when the database is destroyed. A table first seen in a statement is passed on while the
// connection is open.
TEST_F(DatabasePartsTest, CleanerFollowsTheConnection) {
  db->set_cleaner(std::make_unique<fake_cleaner>(c, true));
  open();
  EXPECT_EQ(c.list, std::vector<std::string>{"restart"});
  ASSERT_EQ(db->execute_sql("create table later( fld_2_6 integer )"), 0);
  db->cache_table_of_statement("select * from later");
  db->close_connection();
  EXPECT_EQ(c.list, (std::vector<std::string>{"restart", "add_table later", "stop_info_thread"}));
  c.list.clear();
  db.reset();
  EXPECT_EQ(c.list, std::vector<std::string>{"stop"});
}

// The database asks is_enabled before restarting, so a disabled cleaner gets no call at all on
// opening.
TEST_F(DatabasePartsTest, DisabledCleanerIsNotStarted) {
  db->set_cleaner(std::make_unique<fake_cleaner>(c, false));
  open();
  EXPECT_TRUE(c.list.empty());
}

TEST_F(DatabasePartsTest, RepairOnStartupOnlyForRegisteredClients) {
  db->set_repair_dialogs(std::make_unique<fake_repair_dialogs>(c));
  set_ini("Repair", "RepairOnStartup", "Y");
  set_ini("Repair", "Type", "2");
  EXPECT_FALSE(db->repair_on_startup());
  db->info.client_registered = 1;
  EXPECT_TRUE(db->repair_on_startup());
  open();
  // One entry comes from the direct call above and one from open. The refused call before
  // registration left none, and the 2 is the Type setting passed through.
  EXPECT_EQ(c.list, (std::vector<std::string>{"repair_progress 2 0", "repair_progress 2 0"}));
  set_ini("Repair", "RepairOnStartup", "no");
  EXPECT_FALSE(db->repair_on_startup());
  // Not written back.
  set_ini("Repair", "RepairOnStartup", nullptr);
  EXPECT_FALSE(db->repair_on_startup());
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "<none>");
}

// Records the thread that ran the start-up repair.
class thread_recorder : public repair_dialogs_link {
 public:
  // The result is atomic because the repair may write it on a different thread from the one that
  // reads it.
  explicit thread_recorder(std::atomic<DWORD>& ran_on) : ran_on_(ran_on) {}
  void run_repair_progress(int, int) override { ran_on_ = GetCurrentThreadId(); }

 private:
  std::atomic<DWORD>& ran_on_;
};

TEST_F(DatabasePartsTest, AStartUpRepairOfAnOpenOnAnotherThreadRunsOnTheWindowThread) {
  std::atomic<DWORD> ran_on{0};
  db->set_repair_dialogs(std::make_unique<thread_recorder>(ran_on));
  set_ini("Repair", "RepairOnStartup", "yes");
  set_ini("Repair", "Type", "2");
  db->info.client_registered = 1;
  // Done before the opener starts, so that the open already finds a window thread to hand its
  // repair to.
  adopt_window_thread();
  std::atomic<bool> done{false};
  status16 opened = -1;
  std::thread opener([&] {
    opened = db->open_connection();
    done = true;
  });
  // The window thread pumps, and so runs what the opener hands it.
  EXPECT_TRUE(hbtest::pump_until([&] { return done.load(); }, hbtest::kWaitMs, "the opener's end", 50));
  // Joining before the pump would block the very thread that has to run the repair. The plain
  // variable opened is read only after the join, which makes the opener's write visible.
  opener.join();
  release_window_thread();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(ran_on.load(), GetCurrentThreadId());
}

TEST_F(DatabasePartsTest, OpenQueriesAreReportedAtClose) {
  open();
  fake_query closed(false, "select * from a");
  fake_query first(true, "select * from b");
  fake_query second(true, "select * from c");
  // Entered out of order on purpose: the report follows the keys, so key 2 becomes SQL0 and key 3
  // SQL1, while the closed query at key 1 is skipped without using up a number.
  db->open_queries()[3] = &second;
  db->open_queries()[1] = &closed;
  db->open_queries()[2] = &first;
  clear_log();
  db->close_connection();
  auto lines = log_texts();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error. Detect some open logs. Close database connection.");
  EXPECT_EQ(lines[1], "SQL0: 'select * from b'");
  EXPECT_EQ(lines[2], "SQL1: 'select * from c'");
  // The fakes are locals and the database outlives them, so its pointers to them are dropped here.
  db->open_queries().clear();
}

// The parent folders do not exist, so creation is tried and fails. The open must stop there with a
// reason for the user, without going on to connect.
TEST_F(DatabasePartsTest, OpenFailsWhenTheFileCannotBeCreated) {
  set_ini("Connection", "RelativePath", "no/such/folder/hb_data.mdb");
  EXPECT_NE(db->open_connection(), 0);
  EXPECT_FALSE(db->is_connected());
  EXPECT_TRUE(logged("No database find. Perform create new."));
  EXPECT_TRUE(logged("GENERAL FAULT. File " + folder + "no/such/folder/hb_data.mdb does not exist."));
  EXPECT_STREQ(db->connect_error_text.c_str(), "Can't create database.");
  EXPECT_FALSE(logged("Connection open success."));
}

TEST_F(DatabasePartsTest, PhysicalSize) {
  // A missing file counts as size 0, and the log keeps the system's code 2, file not found.
  EXPECT_EQ(db->get_physical_size(), 0u);
  EXPECT_TRUE(logged("Can't open '" + db_path() + "' for determine phisical size. Error code:2"));
  open();
  db->close_connection();
  EXPECT_EQ(db->get_physical_size(), hbtest::read_file(db_path()).size());
}

// A data page damaged after the connection opened: the driver reports the
// code that asks the user for a repair, once.
TEST_F(DatabasePartsTest, DamagedPageAsksForRepairOnce) {
  open();
  ASSERT_EQ(db->execute_sql("create table big( fld_3_9 memo )"), 0);
  std::string row(3000, 'r');
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(db->execute_sql(("insert into big (fld_3_9) values ('" + row + "')").c_str()), 0);
  db->close_connection();
  std::string bytes = hbtest::read_file(db_path());
  // The 40 rows of 3000 characters should make the file far larger than this; the check ensures
  // that the range overwritten below is not empty.
  ASSERT_GT(bytes.size(), 40000u);
  // The first 12288 and last 4096 bytes stay intact, so the file still opens and the damage shows
  // only when the rows are read.
  for (size_t i = 12288; i < bytes.size() - 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  ASSERT_TRUE(hbtest::write_file(db_path(), bytes));
  open();
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  // Clears the mark of an earlier detection; the first failing statement sets it to 1.
  set_ini("Repair", "ErrorDetect", "0");
  EXPECT_EQ(count_records(db->connection(), "big"), 0u);
  EXPECT_EQ(db->execute_sql("update big set fld_3_9 = 'a'"), 1);
  // Fails like the update before it, but with the mark already set no second message box appears.
  EXPECT_EQ(db->execute_sql("update big set fld_3_9 = 'b'"), 1);
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box{};
  ASSERT_TRUE(HbMessageBoxGet(0, &box));
  EXPECT_EQ(std::string(box.text).rfind("Please repair database.", 0), 0u);
  EXPECT_EQ(ini("Repair", "ErrorDetect"), "1");
}

}  // namespace
}  // namespace enginetest
