// The cleaner: its arithmetic and statements for given limits, the purge
// statements it accepts, its throttling, and full runs on a real database
// with the close and open messages through a host window.
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <hb_testing.h>

#include "cleaner/db_cleaner.h"
#include "connection/odbc_defs.h"
#include "connection/odbc_libs.h"
#include "dialogs/window_thread.h"
#include "engine_fixture.h"
#include "engine_resources.h"
#include "hb_test.h"
#include "plugin_face/engine_messages.h"
#include "query_fixture.h"

namespace enginetest {
namespace {

cleaner_info table_info(uint32_t records, uint32_t bytes, double first_time) {
  cleaner_info info;
  info.table = "conn";
  info.key_column = "fld_1_1";
  info.time_column = "fld_2_11";
  info.usable = true;
  info.record_count = records;
  info.data_bytes = bytes;
  info.first_time = first_time;
  return info;
}

TEST(CleanerRules, StatementsForGivenLimits) {
  const double now = 38703.75;
  const uint32_t mb50 = 50 * 1048576u;
  struct row {
    const char* name;
    uint32_t records, bytes;
    double first_time;
    table_rule_input in;
    std::vector<std::string> expected;
  } rows[] = {
      // Average 500, by size 52429 is above the record limit: the limit stays.
      {"record limit under size", 10000, 5000000, 0, {mb50, 2, now, 0, 1000, false},
       {"delete from conn where fld_1_1 < ( SELECT max(fld_1_1) from conn ) - 500"}},
      // No record limit: the size gives 52429, not below 10000 records.
      {"size only", 10000, 5000000, 0, {mb50, 2, now, 0, 0, false}, {}},
      // A small size limit brings the limit below the count: 5242880/1/500+.5.
      {"size over", 20000, 10000000, 0, {5 * 1048576u, 1, now, 0, 0, false},
       {"delete from conn where fld_1_1 < ( SELECT max(fld_1_1) from conn ) - 5243"}},
      {"within record limit", 900, 90000, 0, {0, 1, now, 0, 1000, false}, {}},
      {"forced within record limit", 900, 90000, 0, {0, 1, now, 0, 1000, true},
       {"delete from conn where fld_1_1 < ( SELECT max(fld_1_1) from conn ) - 500"}},
      // 8.25 days old against 7: the cut lies 3.5 days before now.
      {"age", 10, 1000, now - 8.25, {0, 1, now, 7, 0, false}, {"delete from conn where fld_2_11 < 38700.250"}},
      {"young", 10, 1000, now - 6, {0, 1, now, 7, 0, false}, {}},
      {"forced young", 10, 1000, now - 6, {0, 1, now, 7, 0, true}, {"delete from conn where fld_2_11 < 38700.250"}},
      {"no age limit", 10, 1000, now - 80, {0, 1, now, 0, 0, true}, {}},
      // Without "Record Size" data, and without records, nothing is judged.
      {"no bytes", 5000, 0, now - 80, {mb50, 1, now, 7, 1000, true}, {}},
      {"empty", 0, 0, 0, {mb50, 1, now, 7, 1000, true}, {}},
      // Fewer bytes than records: no average, the size rule is skipped.
      {"bytes below records", 5000, 4000, 0, {mb50, 1, now, 0, 1000, false},
       {"delete from conn where fld_1_1 < ( SELECT max(fld_1_1) from conn ) - 500"}},
  };
  for (const row& r : rows) {
    std::vector<std::string> out;
    add_table_statements(table_info(r.records, r.bytes, r.first_time), r.in, out);
    EXPECT_EQ(out, r.expected) << r.name;
  }
}

TEST(CleanerRules, AddedRecordsCount) {
  cleaner_info info = table_info(600, 60000, 0);
  info.records_added = 600;
  info.bytes_added = 60000;
  std::vector<std::string> out;
  add_table_statements(info, {0, 1, 38703.0, 0, 1000, false}, out);
  ASSERT_EQ(out.size(), 1u);
}

TEST(CleanerRules, PurgeStatementsMustBeOneDeleteOfTheirTable) {
  struct row {
    const char* statement;
    bool accepted;
  } rows[] = {
      {"delete from conn where fld_6_6 = 0", true},
      {"  DELETE  FROM Conn WHERE fld_6_6 in (select fld_1_1 from other)", true},
      {"delete from conn", false},
      {"delete from conn where x = 1; drop table conn", false},
      {"delete from other where 1 = 1", false},
      {"delete from connx where 1 = 1", false},
      {"drop table conn", false},
      {"delete from conn where 1 = 1 -- ", false},
      {"delete from conn where", false},
      {"", false},
  };
  for (const row& r : rows) EXPECT_EQ(is_single_delete_of(r.statement, "conn"), r.accepted) << r.statement;
  EXPECT_FALSE(is_single_delete_of(nullptr, "conn"));
}

TEST(CleanerRules, Padding) {
  EXPECT_EQ(db_cleaner::pad_text("Table", 8), "Table   ");
  EXPECT_EQ(db_cleaner::pad_text("A long table name", 5), "A long table name");
  EXPECT_EQ(db_cleaner::pad_text(nullptr, 5), "");
  EXPECT_EQ(db_cleaner::pad_number(42, 5), "   42");
}

// A connection log table whose dword column holds an age in days.
class CleanerRun : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    open();
    table_spec t;
    t.name = "conn";
    t.first_limit = 1;
    t.columns.list = {{"key", 1, 1, 0}, {"time", 11, 11, column_flag::age_column}, {"port", 6, 6, 0}};
    ASSERT_EQ(db->create_table(t.build(), nullptr), 0);
    set_ini("Cleaner", "EnableDBSize", "no");
    set_ini("Cleaner", "EnableExpiredTime", "no");
    set_ini("Cleaner", "EnableMaxRecords", "yes");
    set_ini("Cleaner", "TableMaxRecords", "1000");
    set_ini("Cleaner", "CompactAfterClean", "no");
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    Engine::TearDown();
  }

  db_cleaner* cleaner() { return static_cast<db_cleaner*>(db->get_cleaner()); }

  void add_records(harbelt_log2* q, int count, double time) {
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(q->add_new(), 0);
      uint32_t port = i;
      ASSERT_EQ(q->set_field(11, &time, sizeof time), 0);
      ASSERT_EQ(q->set_field(6, &port, sizeof port), 0);
      ASSERT_EQ(q->update(nullptr), 0);
    }
  }

  void start() {
    db_cleaner* c = cleaner();
    c->register_report(true);
    c->set_database(db.get());
    ASSERT_TRUE(c->restart_counting());
    c->join_info_thread();
    ASSERT_EQ(c->info_state(), 2);
  }

  // A host notify window that records the messages it gets.
  static LRESULT CALLBACK record_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= 0xC000) received().push_back(msg);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  static std::vector<UINT>& received() {
    static std::vector<UINT> list;
    return list;
  }
  void make_host_window() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = record_proc;
    wc.lpszClassName = "cleaner_test_host";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "cleaner_test_host", "Harbelt Notify Window", 0, 0, 0, 0, 0, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    db->host_window = window;
    auto& m = host_messages();
    m.open_logs = static_cast<int32_t>(RegisterWindowMessageA("cleaner test open"));
    m.close_logs = static_cast<int32_t>(RegisterWindowMessageA("cleaner test close"));
    m.run_thread = static_cast<int32_t>(RegisterWindowMessageA("cleaner test run"));
    received().clear();
  }
  void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  int cleaner_log_count(const std::string& text) {
    std::string log = hbtest::read_file(folder + "cleaner.log");
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  HWND window = nullptr;
};

TEST_F(CleanerRun, TestCleanKeepsHalfTheRecordLimitAndTellsTheHost) {
  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  add_records(q, 1200, 38700.0);
  q->Release();
  make_host_window();
  start();
  auto infos = cleaner()->get_infos();
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].record_count, 1200u);
  EXPECT_DOUBLE_EQ(infos[0].first_time, 38700.0);
  EXPECT_TRUE(infos[0].usable);

  ASSERT_TRUE(cleaner()->run_test_clean());
  cleaner()->join_sql_thread();
  EXPECT_EQ(cleaner()->sql_state(), 2);
  // Keys 700..1200 stay: within half the limit of the highest key.
  EXPECT_EQ(count_records_of(db.get(), "conn"), 501u);
  EXPECT_EQ(cleaner_log_count("Success execute SQL:delete from conn"), 1);
  pump();
  auto& m = host_messages();
  EXPECT_EQ(received(), (std::vector<UINT>{UINT(m.close_logs.load()), UINT(m.open_logs.load())}));
  EXPECT_NE(cleaner()->get_report().find("conn"), std::string::npos);
}

TEST_F(CleanerRun, TheOldestRecordIsFoundWhateverTheRowOrder) {
  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  // The first row written is not the oldest.
  for (double time : {38705.0, 38700.0, 38710.0}) add_records(q, 1, time);
  q->Release();
  start();
  auto infos = cleaner()->get_infos();
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_DOUBLE_EQ(infos[0].first_time, 38700.0);
}

TEST_F(CleanerRun, AWritersRunDialogOpensOnTheWindowThread) {
  use_engine_resources();
  set_ini("Cleaner", "CleanerMode", "2");
  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  add_records(q, 1100, 38700.0);
  make_host_window();
  db->dialog_parent = window;
  adopt_window_thread();
  start();
  std::thread writer([&] { add_records(q, 1, 38700.0); });  // over the limit: the user is asked
  writer.join();
  EXPECT_TRUE(cleaner()->is_waiting());
  pump();
  HWND dialog = FindWindowA(nullptr, "Log size");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(dialog, nullptr), GetCurrentThreadId());
  cleaner()->close_run_dialog();
  q->Release();
}

TEST_F(CleanerRun, AnalysesAreThrottledByTimeAndCount) {
  HbClockSetVirtual(TRUE);
  HbClockAdvance(1000);
  set_ini("Cleaner", "MinAskInterval", "600");
  set_ini("Cleaner", "MaxAddedRecords", "100");
  set_ini("Cleaner", "EnableMaxRecords", "no");
  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  start();
  const char* line = "Perform database clear analizing.";
  add_records(q, 1, 38700.0);
  EXPECT_EQ(cleaner_log_count(line), 1);
  add_records(q, 99, 38700.0);
  EXPECT_EQ(cleaner_log_count(line), 1);
  add_records(q, 1, 38700.0);  // the hundredth since the last analysis
  EXPECT_EQ(cleaner_log_count(line), 2);
  add_records(q, 5, 38700.0);
  EXPECT_EQ(cleaner_log_count(line), 2);
  HbClockAdvance(600 * 1000);
  add_records(q, 1, 38700.0);
  EXPECT_EQ(cleaner_log_count(line), 3);
  auto infos = cleaner()->get_infos();
  EXPECT_EQ(infos[0].records_added, 107u);
  q->Release();
}

TEST_F(CleanerRun, WrittenRecordsOverTheLimitStartARunThroughTheHost) {
  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  add_records(q, 1100, 38700.0);
  make_host_window();
  start();
  add_records(q, 1, 38700.0);
  EXPECT_EQ(cleaner()->sql_state(), 1);
  EXPECT_EQ(cleaner()->get_statements().size(), 1u);
  q->Release();
  pump();
  auto& m = host_messages();
  ASSERT_EQ(received(), std::vector<UINT>{UINT(m.run_thread.load())});
  // The engine's handler starts the run on the host's thread.
  cleaner()->start_sql_thread();
  cleaner()->join_sql_thread();
  EXPECT_EQ(count_records_of(db.get(), "conn"), 501u);
}

TEST_F(CleanerRun, AFailedConnectionLeavesTheCleanerIdle) {
  start();
  // The database file the SQL thread connects to is gone.
  db->close_connection();
  ASSERT_EQ(rename(db_path().c_str(), (db_path() + ".away").c_str()), 0);
  cleaner()->start_sql_thread();
  cleaner()->join_sql_thread();
  EXPECT_EQ(cleaner_log_count("Can't connect to database."), 1);
  EXPECT_EQ(cleaner()->sql_state(), 0);
}

}  // namespace
}  // namespace enginetest
