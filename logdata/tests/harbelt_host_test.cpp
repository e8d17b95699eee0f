// The host stand-in "harbelt" as a second process: a copy of the installed
// program and its modules in the test's module folder, so that the database
// it creates is the test's own; what it wrote is read back through the
// engine, what it prints is what a newcomer reads.
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "engine_fixture.h"
#include "engine_resources.h"
#include "hb_test.h"
#include "interfaces/log_access_protocol.h"
#include "log_access_viewer.h"

namespace enginetest {
namespace {

class HarbeltHostTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    namespace fs = std::filesystem;
    const fs::path installed = hbtest::out_dir();
    for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "hb_data.de", "libplatform.so",
                             "libhbaccess.so", "rc_macro.lst"}) {
      if (fs::exists(installed / name)) fs::copy_file(installed / name, fs::path(folder) / name);
    }
    program = folder + "harbelt";
  }
  bool has(const std::string& printed, const std::string& line) {
    return printed.find("[harbelt] " + line + "\n") != std::string::npos;
  }
  // Programs started from now on write their trace lines to files.
  static void write_trace_files() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD files = 2;
    RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&files), sizeof files);
    RegCloseKey(key);
  }
  static size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // Interrupts a running harbelt and pumps this thread's messages until it
  // has ended (it may be sending to a window of this process); its code.
  int stop(hbtest::running_program& harbelt, log_access_viewer& viewer) {
    harbelt.send_signal(SIGINT);
    int code = -2;
    EXPECT_TRUE(viewer.pump_until([&] {
      harbelt.drain();
      return harbelt.exited(code);
    }));
    harbelt.drain();
    return code;
  }

  std::string program;
};

TEST_F(HarbeltHostTest, WritesTheGivenCountAndExits) {
  hbtest::running_program harbelt;
  ASSERT_TRUE(harbelt.start({program, "--count", "25", "--rate", "5000"}));
  ASSERT_EQ(harbelt.wait(), 0) << harbelt.output();
  const std::string& printed = harbelt.output();
  EXPECT_TRUE(has(printed, "loaded hb_data.dll")) << printed;
  EXPECT_TRUE(has(printed, "plug-in: Data Management (Data)")) << printed;
  EXPECT_TRUE(has(printed, "database " + db_path() + " (data source \"Harbelt Database\")")) << printed;
  EXPECT_TRUE(has(printed, "notify window up; the cleaner watches the database")) << printed;
  EXPECT_TRUE(has(printed, "writing 25 connection records at 5000 a second")) << printed;
  EXPECT_TRUE(has(printed, "done after 25 records")) << printed;

  ASSERT_TRUE(exists(db_path()));
  open();
  ASSERT_NE(table("hb_connections"), nullptr);
  EXPECT_EQ(count_records_of(db.get(), "hb_connections"), 25u);
  // The view of the connection log, for the log viewer.
  char value[64] = {};
  GetPrivateProfileStringA("HarbeltConnections", "DataTable", "", value, sizeof value,
                           (folder + "presets.ini").c_str());
  EXPECT_STREQ(value, "hb_connections");
}

// The file's own check of its pages: "ok" when it is sound.
std::string integrity_of(const std::string& path) {
  sqlite3* file = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(file, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    else
      result = sqlite3_errmsg(file);
    sqlite3_finalize(check);
  }
  sqlite3_close(file);
  return result;
}

// A log damaged and marked for repair in the repair dialog, as the viewer's
// "Repair log database" marks it, is repaired when the host next starts,
// and the mark is cleared.
TEST_F(HarbeltHostTest, ALogMarkedForRepairIsRepairedAtTheHostsNextStart) {
  write_trace_files();
  ASSERT_EQ(hbtest::run_program({program, "--count", "300", "--rate", "100000"}, hbtest::this_environment()).code, 0);
  std::string bytes = hbtest::read_file(db_path());
  ASSERT_GT(bytes.size(), 4u * 4096);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - 3 * 4096 + 8), 4000, '\x5a');
  ASSERT_TRUE(hbtest::write_file(db_path(), bytes));
  ASSERT_NE(integrity_of(db_path()), "ok");
  enginetest::use_engine_resources();
  {
    dialog_driver driver([](HWND d, int) {
      click(d, IDOK);
      return false;
    });
    ASSERT_EQ(db->show_repair_dialog(nullptr, 0), 0);
  }
  ASSERT_EQ(ini("Repair", "RepairOnStartup"), "yes");
  clear_log();

  const hbtest::program_result run = hbtest::run_program({program, "--count", "1"}, hbtest::this_environment());
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(logged("Repair database '" + db_path() + "' success.")) << hbtest::read_file(log_path());
  EXPECT_EQ(integrity_of(db_path()), "ok");
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "no");
  EXPECT_TRUE(has(run.output, "done after 1 records")) << run.output;
}

TEST_F(HarbeltHostTest, AWrongArgumentIsNamedAndHelpListsTheOptions) {
  const std::string see_help = " (harbelt --help lists the options)\n";
  struct row {
    std::vector<std::string> args;
    int code;
    std::string says;
  } rows[] = {
      {{"--count", "0"}, 2, "harbelt: --count: 0 is out of range (1 to 100000000)" + see_help},
      {{"--count", "abc"}, 2, "harbelt: --count: 'abc' is not a number" + see_help},
      {{"--count", "3x"}, 2, "harbelt: --count: '3x' is not a number" + see_help},
      {{"--rate"}, 2, "harbelt: --rate needs a number" + see_help},
      {{"--frob"}, 2, "harbelt: unknown argument '--frob'" + see_help},
      {{"--time"}, 2, "harbelt: --time needs a time \"YYYY-MM-DD HH:MM:SS\"" + see_help},
      {{"--time", "2026-03-02"}, 2, "harbelt: --time: '2026-03-02' is not a time \"YYYY-MM-DD HH:MM:SS\"" + see_help},
      {{"--time", "2026-13-02 09:00:00"}, 2,
       "harbelt: --time: '2026-13-02 09:00:00' is not a time \"YYYY-MM-DD HH:MM:SS\"" + see_help},
      {{"--help"}, 0, "usage: harbelt [--count N] [--rate R] [--forever]\n"},
      {{"-h"}, 0, "usage: harbelt [--count N] [--rate R] [--forever]\n"},
  };
  for (const row& r : rows) {
    std::vector<std::string> args = {program};
    args.insert(args.end(), r.args.begin(), r.args.end());
    hbtest::program_result run = hbtest::run_program(args, {"HARBELT_ROOT=" + hbtest::root_dir()});
    EXPECT_EQ(run.code, r.code) << r.args[0];
    EXPECT_EQ(run.output.rfind(r.says, 0), 0u) << run.output;
    if (r.code == 0) {
      EXPECT_NE(run.output.find("  --forever "), std::string::npos) << run.output;
    }
  }
  EXPECT_FALSE(exists(db_path()));
}

TEST_F(HarbeltHostTest, RunsForeverWithItsNotifyWindowUntilInterrupted) {
  hbtest::running_program harbelt;
  ASSERT_TRUE(harbelt.start({program, "--forever", "--rate", "2000"}));
  ASSERT_TRUE(harbelt.read_until("until Ctrl-C")) << harbelt.output();
  HWND notify = FindWindowA(nullptr, "Harbelt Notify Window");
  ASSERT_NE(notify, nullptr);
  DWORD owner = 0;
  GetWindowThreadProcessId(notify, &owner);
  EXPECT_NE(owner, GetCurrentProcessId());
  // A second one on the same root would write the same database: it refuses.
  hbtest::program_result second = hbtest::run_program({program}, {"HARBELT_ROOT=" + hbtest::root_dir()});
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.output, "harbelt: another harbelt (process " + std::to_string(owner) + ") runs on the machine root " +
                               hbtest::root_dir() + " and owns its notify window\n");

  harbelt.send_signal(SIGINT);
  ASSERT_EQ(harbelt.wait(), 0) << harbelt.output();
  EXPECT_NE(harbelt.output().find("[harbelt] stopped after "), std::string::npos) << harbelt.output();
  EXPECT_EQ(FindWindowA(nullptr, "Harbelt Notify Window"), nullptr);

  // Every record it counted is in the table.
  const size_t at = harbelt.output().find("stopped after ");
  const unsigned long written = std::stoul(harbelt.output().substr(at + 14));
  open();
  EXPECT_EQ(count_records_of(db.get(), "hb_connections"), written);
}

TEST_F(HarbeltHostTest, AViewerInAnotherProcessHearsOfEveryRecord) {
  hbtest::running_program harbelt;
  ASSERT_TRUE(harbelt.start({program, "--forever", "--rate", "50"}));
  ASSERT_TRUE(harbelt.read_until("until Ctrl-C")) << harbelt.output();
  log_access_viewer viewer;
  ASSERT_TRUE(viewer.open());
  viewer.register_table("hb_connections", 1500);
  ASSERT_TRUE(viewer.pump_until([&] {
    harbelt.drain();
    return viewer.change_keys().size() >= 20;
  }));
  ASSERT_EQ(stop(harbelt, viewer), 0) << harbelt.output();
  const size_t at = harbelt.output().find("stopped after ");
  ASSERT_NE(at, std::string::npos) << harbelt.output();
  const unsigned long written = std::stoul(harbelt.output().substr(at + 14));
  // One notice per record from the registration on, the last one's too.
  const std::vector<uint32_t>& keys = viewer.change_keys();
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_EQ(keys[i], keys[i - 1] + 1) << i;
  EXPECT_EQ(keys.back(), written);
}

TEST_F(HarbeltHostTest, ItsWatchModeIsAViewerThatPrintsTheNoticesItGets) {
  hbtest::running_program host;
  ASSERT_TRUE(host.start({program, "--forever", "--rate", "50"}));
  ASSERT_TRUE(host.read_until("until Ctrl-C")) << host.output();
  hbtest::running_program watch;
  ASSERT_TRUE(watch.start({program, "--watch", "--count", "5"}));
  ASSERT_EQ(watch.wait(), 0) << watch.output();
  host.send_signal(SIGINT);
  ASSERT_EQ(host.wait(), 0) << host.output();
  EXPECT_NE(watch.output().find("] registered for the changes of hb_connections\n"), std::string::npos)
      << watch.output();
  EXPECT_EQ(occurrences(watch.output(), " added in hb_connections\n"), 5u) << watch.output();
  EXPECT_NE(watch.output().find("] stopped after 5 notices\n"), std::string::npos) << watch.output();
}

TEST_F(HarbeltHostTest, WatchingWithoutAHostSaysSo) {
  hbtest::running_program watch;
  ASSERT_TRUE(watch.start({program, "--watch"}));
  EXPECT_EQ(watch.wait(), 1);
  EXPECT_NE(watch.output().find("[watch] no engine serves: start harbelt first"), std::string::npos) << watch.output();
}

TEST_F(HarbeltHostTest, RecordTimesAreWholeSecondsThatEqualTheirDateLiteral) {
  hbtest::running_program harbelt;
  ASSERT_TRUE(harbelt.start({program, "--count", "3", "--rate", "5000"}));
  ASSERT_EQ(harbelt.wait(), 0) << harbelt.output();
  open();
  harbelt_log2* records = nullptr;
  ASSERT_EQ(db->open_query("select * from hb_connections", 0, &records), 0);
  double time = 0;
  uint32_t size = sizeof time;
  ASSERT_EQ(records->get_field(1902, &time, &size), 0);
  records->Release();
  SYSTEMTIME at{};
  ASSERT_TRUE(VariantTimeToSystemTime(time, &at));
  EXPECT_EQ(at.wMilliseconds, 0);
  char statement[160];
  std::snprintf(statement, sizeof statement, "select * from hb_connections where fld_1902_11 = #%d/%d/%d %d:%d:%d#",
                at.wMonth, at.wDay, at.wYear, at.wHour, at.wMinute, at.wSecond);
  ASSERT_EQ(db->open_query(statement, 0, &records), 0) << statement;
  int count = 0;
  records->get_record_count(&count);
  records->Release();
  EXPECT_GE(count, 1) << statement;
}

TEST_F(HarbeltHostTest, ACleanLetsTheCompactionRunAndAFileOverItsLimitIsCompactedOnce) {
  write_trace_files();
  {
    hbtest::running_program first;  // the database and the host's table
    ASSERT_TRUE(first.start({program, "--count", "10", "--rate", "100000000"}));
    ASSERT_EQ(first.wait(), 0) << first.output();
  }
  // Room of deleted rows: the file is over 5 MB, its records far below.
  open();
  ASSERT_EQ(db->execute_sql("create table filler (a memo)"), 0);
  const std::string fill = "insert into filler (a) select '" + std::string(100, 'f') +
                           "' from (with recursive c(x) as (select 1 union all select x + 1 from c where x < 60000) "
                           "select x from c)";
  ASSERT_EQ(db->execute_sql(fill.c_str()), 0);
  ASSERT_EQ(db->execute_sql("drop table filler"), 0);
  ASSERT_EQ(db->close_connection(), 0);
  const uintmax_t before = std::filesystem::file_size(db_path());
  ASSERT_GT(before, 5u * 1048576u);
  set_ini("Cleaner", "MaxDBSize", "5");
  set_ini("Cleaner", "EnableDBSize", "yes");
  set_ini("Cleaner", "CleanerMode", "1");
  set_ini("Cleaner", "CompactAfterClean", "yes");
  set_ini("Cleaner", "MinAskInterval", "10");
  set_ini("Cleaner", "MaxAddedRecords", "100");

  hbtest::running_program harbelt;
  ASSERT_TRUE(harbelt.start({program, "--count", "400", "--rate", "200"}));
  ASSERT_EQ(harbelt.wait(), 0) << harbelt.output();
  EXPECT_TRUE(has(harbelt.output(), "log writer closed for the cleaner")) << harbelt.output();
  EXPECT_TRUE(has(harbelt.output(), "log writer reopened")) << harbelt.output();
  EXPECT_TRUE(has(harbelt.output(), "done after 400 records")) << harbelt.output();
  const std::string cleaner_log = hbtest::read_file(folder + "cleaner.log");
  EXPECT_EQ(occurrences(cleaner_log, "Need clean: Detect large phisical size."), 1u) << cleaner_log;
  EXPECT_GE(occurrences(cleaner_log, "Perform database clear analizing."), 2u) << cleaner_log;
  EXPECT_NE(hbtest::read_file(log_path()).find("Compact database '" + db_path() + "' success."), std::string::npos);
  EXPECT_LT(std::filesystem::file_size(db_path()), 5u * 1048576u);
  open();
  EXPECT_EQ(count_records_of(db.get(), "hb_connections"), 410u);  // none lost while the logs were closed
}

TEST_F(HarbeltHostTest, EndlessRequestsEndAtTheirLimitWhileTheHostWritesOn) {
  write_trace_files();
  {
    hbtest::running_program filler;  // a table large enough for a self-join that never ends
    ASSERT_TRUE(filler.start({program, "--count", "3000", "--rate", "100000000"}));
    ASSERT_EQ(filler.wait(), 0) << filler.output();
  }
  hbtest::running_program harbelt;
  ASSERT_TRUE(harbelt.start({program, "--forever", "--rate", "50"}));
  ASSERT_TRUE(harbelt.read_until("until Ctrl-C")) << harbelt.output();
  log_access_viewer viewer;
  ASSERT_TRUE(viewer.open());
  viewer.register_table("hb_connections", 1500);
  const std::string self_join = "select count(*) from hb_connections a, hb_connections b, hb_connections c";
  struct request_case {
    std::string statement;
    uint32_t status;
  } const cases[] = {
      {"select (with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c)",
       reply_status::not_opened},
      {self_join, reply_status::not_opened},
      {"select fld_1902_11 from hb_connections", reply_status::record},  // the next one is answered
  };
  std::vector<size_t> notices;
  for (const request_case& c : cases) {
    viewer_request request;
    request.statement = c.statement;
    request.payload = "p";
    request.payload_length = 1;
    const size_t before = viewer.change_keys().size();
    viewer.spoil_reply();
    viewer.expect();
    viewer.send_request(request, 200);
    ASSERT_TRUE(viewer.wait_for(msg_reply_ready)) << c.statement;
    EXPECT_EQ(viewer.read_reply().status, c.status) << c.statement;
    notices.push_back(viewer.change_keys().size() - before);
  }
  EXPECT_GT(notices[1], 0u);  // records were written while the self-join ran
  ASSERT_EQ(stop(harbelt, viewer), 0) << harbelt.output();
  EXPECT_NE(hbtest::read_file(log_path()).find("Log access request stopped at its time limit of 2 s: " + self_join),
            std::string::npos);
}

}  // namespace
}  // namespace enginetest
