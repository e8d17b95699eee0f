// The grid's Clear Log and live-log switch with the host stand-in "harbelt"
// in a process of its own: the host's engine closes and reopens its logs
// around the delete, and takes the grid's registration again.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <signal.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/host_link.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_test.h"
#include "interfaces/engine_records.h"
#include "log_fixture.h"
#include "module/engine_binding.h"

namespace gridtest {
namespace {

constexpr uint32_t kTimeField = 1902;  // harbelt's record time

SYSTEMTIME moment(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

double date_of(const SYSTEMTIME& t) {
  double date = 0;
  SystemTimeToVariantTime(const_cast<SYSTEMTIME*>(&t), &date);
  return date;
}

class HarbeltCommands : public logtest::LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    namespace fs = std::filesystem;
    const fs::path installed = hbtest::out_dir();
    // One folder is harbelt's and hb_log's: both engines open its database.
    for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "hb_data.de", "libplatform.so",
                             "libhbaccess.so", "rc_macro.lst"})
      if (fs::exists(installed / name)) fs::copy_file(installed / name, fs::path(folder) / name);
    log_suspended() = false;
    reset_grid_clocks();
    // harbelt runs on the machine's time: so does this process here.
    HbClockSetVirtual(FALSE);
  }
  void TearDown() override {
    view.reset();
    unbind_data_engine();
    if (harbelt) {
      harbelt->send_signal(SIGINT);
      harbelt->wait();
    }
    LogModule::TearDown();
  }
  void start(std::vector<std::string> args) {
    args.insert(args.begin(), folder + "harbelt");
    args.push_back("--verbose");  // the commands the host sends are read from its output
    harbelt = std::make_unique<hbtest::running_program>();
    ASSERT_TRUE(harbelt->start(args));
    ASSERT_TRUE(harbelt->read_until("notify window up")) << harbelt->output();
  }
  // hb_log.ini's view of harbelt's connection log, from harbelt's preset.
  void copy_preset(bool live) {
    const std::string presets = folder + "presets.ini";
    for (const char* section : {"HarbeltConnections", "Fields"}) {
      std::vector<char> keys(32768, '\0');
      GetPrivateProfileSectionA(section, keys.data(), static_cast<DWORD>(keys.size()), presets.c_str());
      WritePrivateProfileSectionA(section, keys.data(), ini_path().c_str());
    }
    WritePrivateProfileStringA("HarbeltConnections", "EnableDBNotify", live ? "yes" : "no", ini_path().c_str());
  }
  // Each condition here changes with a message to this thread: the fetch
  // thread's post or a live notice.
  static testing::AssertionResult pump_until(const std::function<bool()>& done, const char* what) {
    return hbtest::pump_until(done, hbtest::kWaitMs, what);
  }
  test_view& open_connections() {
    view = std::make_unique<test_view>("HarbeltConnections", header_kind::plain);
    EXPECT_TRUE(view->grid.open_query(false));
    return reopened(*view);
  }
  // Waits for the view's query to be open and counted.
  test_view& reopened(test_view& v) {
    EXPECT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
    v.grid.wait_for_fetch_end();
    hbtest::pump();
    return v;
  }
  // Writes connection records at these times through this process's engine.
  static void add_connections(const std::vector<SYSTEMTIME>& times) {
    harbelt_data2* data = get_log_database();
    ASSERT_NE(data, nullptr);
    harbelt_log2* set = nullptr;
    ASSERT_EQ(data->open_query("select * from hb_connections where 1 = 0", 0, &set), 0);
    for (const SYSTEMTIME& t : times) {
      const double date = date_of(t);
      ASSERT_EQ(set->add_new(), 0);
      set->set_field(kTimeField, &date, sizeof date);
      ASSERT_EQ(set->update(nullptr), 0);
    }
    set->Release();
    release_log_database(data);
  }
  // The record times of the connection log, oldest first.
  static std::vector<double> connection_times() {
    std::vector<double> times;
    harbelt_data2* data = get_log_database();
    harbelt_log2* set = nullptr;
    if (!data || data->open_query("select * from hb_connections", query_flag::read_only, &set) != 0 || !set) {
      release_log_database(data);
      return times;
    }
    for (int32_t at = set->move_first(); at == 0; at = set->move_next()) {
      double date = 0;
      uint32_t size = sizeof date;
      if (set->get_field(kTimeField, &date, &size) == 0) times.push_back(date);
    }
    set->Release();
    release_log_database(data);
    std::sort(times.begin(), times.end());
    return times;
  }
  static int live_count(test_view& v) { return static_cast<int>(v.grid.live_rows().rows.size()); }

  std::unique_ptr<hbtest::running_program> harbelt;
  std::unique_ptr<test_view> view;
};

// The records up to the end of the chosen day go, the next midnight's and
// harbelt's own stay; harbelt's engine hears close-logs-viewer before the
// delete and open-logs-viewer after it, and tells its host 10001, then 10000.
TEST_F(HarbeltCommands, ClearLogClosesTheHostsLogsAroundTheDelete) {
  start({"--count", "4", "--rate", "5000", "--hold"});
  ASSERT_TRUE(harbelt->read_until("holding after 4 records")) << harbelt->output();
  copy_preset(false);
  ASSERT_EQ(bind_data_engine(), 0);
  const std::vector<SYSTEMTIME> older = {moment(2020, 3, 1, 10, 0, 0), moment(2020, 3, 2, 23, 59, 59),
                                         moment(2020, 3, 3, 0, 0, 0), moment(2020, 3, 4, 8, 0, 0)};
  add_connections(older);
  test_view& v = open_connections();
  ASSERT_EQ(v.grid.row_count(), 8);
  // Newest first: harbelt's four, then 4, 3 and 2 March.
  LVITEMA item{};
  item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(v.list, LVM_SETITEMSTATE, 6, reinterpret_cast<LPARAM>(&item));
  SendMessageA(v.list, LVM_SETSELECTIONMARK, 0, 6);
  ASSERT_EQ(v.grid.query_state(grid_cmd::clear), 1);
  SYSTEMTIME suggested{};
  hbtest::modal_script script([&](HWND dialog, int) {
    SendDlgItemMessageA(dialog, 1012, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&suggested));
    CheckDlgButton(dialog, 1008, BST_UNCHECKED);
    CheckDlgButton(dialog, 1010, BST_CHECKED);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return false;
  });
  EXPECT_EQ(v.grid.execute(grid_cmd::clear), 1);
  reopened(v);
  EXPECT_EQ(std::vector<int>({suggested.wYear, suggested.wMonth, suggested.wDay}), std::vector<int>({2020, 3, 2}));
  ASSERT_TRUE(harbelt->read_until("log writer reopened")) << harbelt->output();
  const std::string& printed = harbelt->output();
  const size_t held = printed.find("holding after 4 records");
  const size_t closed = printed.find(" 10001 null 0\n", held);
  const size_t opened = printed.find(" 10000 null 0\n", held);
  ASSERT_NE(closed, std::string::npos) << printed;
  ASSERT_NE(opened, std::string::npos) << printed;
  EXPECT_LT(closed, opened) << printed;
  EXPECT_LT(closed, printed.find("log writer closed for the cleaner", held)) << printed;
  EXPECT_EQ(v.grid.row_count(), 6);
  const std::vector<double> times = connection_times();
  ASSERT_EQ(times.size(), 6u);
  EXPECT_EQ(times[0], date_of(older[2]));
  EXPECT_EQ(times[1], date_of(older[3]));
}

// Auto Refresh on, off and on again: each turn writes the setting and
// requeries; once it is on again the engine sends this grid new records.
TEST_F(HarbeltCommands, TheLiveLogSwitchOffAndOnAgain) {
  start({"--forever", "--rate", "20"});
  copy_preset(true);
  ASSERT_EQ(bind_data_engine(), 0);
  test_view& v = open_connections();
  ASSERT_TRUE(v.grid.live());
  EXPECT_TRUE(v.grid.live_registered());
  ASSERT_TRUE(pump_until([&] { return live_count(v) >= 1; }, "a live row"));
  struct turn {
    int state_before;
    const char* written;
    bool live_after;
  };
  const turn turns[] = {{2, "no", false}, {1, "yes", true}};
  for (const turn& t : turns) {
    SCOPED_TRACE(t.written);
    const uint32_t generation = v.grid.query_generation();
    EXPECT_EQ(v.grid.query_state(grid_cmd::live_log), t.state_before);
    EXPECT_EQ(v.grid.execute(grid_cmd::live_log), 1);
    EXPECT_EQ(setting("EnableLiveLog"), t.written);
    reopened(v);
    EXPECT_EQ(v.grid.query_generation(), generation + 1);
    EXPECT_EQ(v.grid.live(), t.live_after);
    if (!t.live_after) {
      EXPECT_EQ(live_count(v), 0);
    }
  }
  EXPECT_EQ(v.grid.query_state(grid_cmd::live_log), 2);
  EXPECT_TRUE(v.grid.live_registered());
  // harbelt keeps writing: its engine tells this grid again.
  ASSERT_TRUE(pump_until([&] { return live_count(v) >= 1; }, "a live row once live again"));
}

}  // namespace
}  // namespace gridtest
