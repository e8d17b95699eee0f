// The grid following the host stand-in "harbelt" in a process of its own,
// over the real channel: live rows as harbelt writes, changed records,
// harbelt's end and restart, and its close and reopen of the logs.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <signal.h>

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grid/host_link.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "log_fixture.h"
#include "module/engine_binding.h"
#include "module_host.h"
#include "view/ax_ctrl.h"

namespace gridtest {
namespace {

class HarbeltGrid : public logtest::LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    namespace fs = std::filesystem;
    const fs::path installed = hbtest::out_dir();
    // One folder is harbelt's and hb_log's: both engines open its database.
    for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "hb_data.de", "libplatform.so",
                             "libhbaccess.so", "rc_macro.lst", "hb_log.dll", "hb_log.en", "hb_log.de"})
      if (fs::exists(installed / name)) fs::copy_file(installed / name, fs::path(folder) / name);
    log_suspended() = false;
    reset_grid_clocks();
    // harbelt runs on the machine's time: so does this process here.
    HbClockSetVirtual(FALSE);
  }
  void TearDown() override {
    views.clear();
    unbind_data_engine();
    LogModule::TearDown();
  }
  // Starts harbelt and waits for its notify window.
  void start(hbtest::running_program& harbelt, std::vector<std::string> args) {
    args.insert(args.begin(), folder + "harbelt");
    ASSERT_TRUE(harbelt.start(args));
    ASSERT_TRUE(harbelt.read_until("notify window up")) << harbelt.output();
  }
  // hb_log.ini's view of the connection log: harbelt's preset, live or not.
  void copy_preset(const char* section, bool live) {
    const std::string presets = folder + "presets.ini";
    for (const char* from : {"HarbeltConnections", "Fields"}) {
      std::vector<char> keys(32768, '\0');
      GetPrivateProfileSectionA(from, keys.data(), static_cast<DWORD>(keys.size()), presets.c_str());
      const std::string to = std::string(from) == "Fields" ? "Fields" : section;
      WritePrivateProfileSectionA(to.c_str(), keys.data(), ini_path().c_str());
    }
    WritePrivateProfileStringA(section, "EnableDBNotify", live ? "yes" : "no", ini_path().c_str());
  }
  // The records of a table as the log's engine reads them now; -1 when it
  // cannot be read.
  static int records_in(const char* table) {
    harbelt_data2* data = get_log_database();
    harbelt_log2* set = nullptr;
    const std::string sql = std::string("select * from ") + table;
    if (!data || data->open_query(sql.c_str(), query_flag::read_only, &set) != 0 || !set) {
      release_log_database(data);
      return -1;
    }
    int count = 0;
    for (int32_t at = set->move_first(); at == 0; at = set->move_next()) ++count;
    set->Release();
    release_log_database(data);
    return count;
  }
  // Dispatches messages until done() holds; a failure naming what at the
  // deadline. Each condition here changes with a message to this thread: a
  // live notice, the fetch thread's post, the grid's timer.
  static testing::AssertionResult pump_until(const std::function<bool()>& done, const char* what,
                                             DWORD deadline_ms = hbtest::kWaitMs) {
    return hbtest::pump_until(done, deadline_ms, what);
  }
  test_view& open(const char* section, int kind = header_kind::plain) {
    views.push_back(std::make_unique<test_view>(section, kind));
    test_view& v = *views.back();
    v.grid.open_query(false);
    EXPECT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
    v.grid.wait_for_fetch_end();
    hbtest::pump();
    return v;
  }
  static std::string cell(test_view& v, int row, int column) {
    char text[4096] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(v.list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
  }
  static std::vector<std::string> texts(test_view& v, int row) {
    std::vector<std::string> out;
    for (int c = 1; c < v.grid.get_header_count(); ++c) out.push_back(cell(v, row, c));
    return out;
  }
  static int live_count(test_view& v) { return static_cast<int>(v.grid.live_rows().rows.size()); }
  static bool live_open(test_view& v) {
    return v.grid.state() == view_state::open && v.grid.live() && v.grid.host_window();
  }

  std::vector<std::unique_ptr<test_view>> views;
};

// The band of a list that shows one row, as the screen shows it.
hbtest::picture row_picture(HWND list, int row) {
  RECT bounds{};
  bounds.left = LVIR_BOUNDS;
  RECT client{};
  GetClientRect(list, &client);
  if (!SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds))) return {};
  hbtest::repaint(list);
  const hbtest::picture whole = hbtest::picture_of(list);
  // The picture's origin is the window's corner, its border included.
  RECT frame{};
  GetWindowRect(list, &frame);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  const int dx = origin.x - frame.left, dy = origin.y - frame.top;
  hbtest::picture band(client.right, bounds.bottom - bounds.top);
  for (int y = 0; y < band.height(); ++y)
    for (int x = 0; x < band.width(); ++x) band.set_pixel(x, y, whole.pixel(dx + x, dy + bounds.top + y));
  return band;
}

TEST_F(HarbeltGrid, FollowsTheHostsLogItsChangesItsEndAndItsRestart) {
  auto harbelt = std::make_unique<hbtest::running_program>();
  start(*harbelt, {"--forever", "--rate", "20", "--change-every", "10"});
  copy_preset("HarbeltConnections", true);
  copy_preset("HarbeltConnectionsStatic", false);
  ASSERT_EQ(bind_data_engine(), 0);

  test_view& v = open("HarbeltConnections");
  ASSERT_TRUE(live_open(v));
  EXPECT_TRUE(v.grid.live_registered());
  EXPECT_EQ(v.grid.host_window(), FindWindowA(nullptr, "Harbelt Notify Window"));
  EXPECT_EQ(v.grid.get_marker_row(), 0);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0), v.grid.row_count() + live_count(v) + 1);
  EXPECT_EQ(v.grid.status_text(), "Open live");

  // A selected record moves down one row per new record.
  ASSERT_TRUE(pump_until([&] { return live_count(v) >= 1; }, "a live row"));
  const int l0 = live_count(v);
  LVITEMA item{};
  item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(v.list, LVM_SETITEMSTATE, l0 + 1, reinterpret_cast<LPARAM>(&item));
  SendMessageA(v.list, LVM_SETSELECTIONMARK, 0, l0 + 1);
  const int selected = v.grid.get_record_id(l0 + 1);
  ASSERT_TRUE(pump_until([&] { return live_count(v) >= l0 + 25; }, "25 more live rows"));
  const int l = live_count(v);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETSELECTIONMARK, 0, 0), l + 1);
  EXPECT_EQ(v.grid.get_record_id(l + 1), selected);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0), v.grid.row_count() + l + 1);

  // Newest first; each live row reads as its record does after a requery.
  // Records ten and more below the newest are final: their change (if
  // any) came before the newer records that the grid has taken.
  std::map<int, std::vector<std::string>> shown;
  int newest = -1, previous = 1 << 30;
  for (int row = 1; row <= l; ++row) {
    const int id = v.grid.get_record_id(row);
    EXPECT_LT(id, previous) << row;
    previous = id;
    newest = std::max(newest, id);
    shown[id] = texts(v, row);
  }
  test_view& fresh = open("HarbeltConnectionsStatic");
  ASSERT_FALSE(fresh.grid.live());
  int compared = 0;
  for (int row = 0; row < fresh.grid.row_count(); ++row) {
    const int id = fresh.grid.get_record_id(row);
    auto found = shown.find(id);
    if (found == shown.end() || id > newest - 10) continue;
    EXPECT_EQ(texts(fresh, row), found->second) << id;
    ++compared;
  }
  EXPECT_GE(compared, 10);
  views.pop_back();

  // harbelt ends: within two host checks the grid requeries without live.
  harbelt->send_signal(SIGINT);
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(harbelt->pid()));
  ASSERT_NE(process, nullptr);
  const testing::AssertionResult ended = hbtest::pump_until_signalled(process, hbtest::kWaitMs, "harbelt's end");
  CloseHandle(process);
  ASSERT_TRUE(ended) << harbelt->output();
  harbelt.reset();
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open && !v.grid.host_window(); },
                         "the requery without the host", 10000));
  EXPECT_FALSE(v.grid.live());
  EXPECT_EQ(v.grid.get_marker_row(), -1);

  // It comes back, closing and reopening its logs as it writes: the grid
  // goes live again, and reopens after each open-logs message.
  harbelt = std::make_unique<hbtest::running_program>();
  start(*harbelt, {"--forever", "--rate", "40", "--cycle-logs"});
  ASSERT_TRUE(pump_until([&] { return live_open(v); }, "the view to go live again", 10000));
  const uint32_t generation = v.grid.query_generation();
  ASSERT_TRUE(pump_until([&] { return v.grid.query_generation() > generation && live_open(v); },
                         "the view to reopen after the logs' reopening"));
  EXPECT_FALSE(log_suspended());
  EXPECT_TRUE(v.grid.live_registered());
}

// A user filter "Process is ..." finds the records the host wrote: their
// texts are stored as texts, with no terminator after them.
TEST_F(HarbeltGrid, AnEqualityFilterOnTheProcessFindsTheHostsRecords) {
  hbtest::running_program harbelt;
  start(harbelt, {"--count", "40", "--rate", "400", "--hold"});
  ASSERT_TRUE(harbelt.read_until("holding after 40 records")) << harbelt.output();
  copy_preset("HarbeltConnections", false);
  WritePrivateProfileStringA("HarbeltConnections", "Childs", "MailOnly", ini_path().c_str());
  WritePrivateProfileStringA("MailOnly", "IsFilter", "yes", ini_path().c_str());
  WritePrivateProfileStringA("MailOnly\\Filter", "1903", "{Enable:=1}{Values_0:=C:\\Program Files\\Mail\\mail.exe}",
                             ini_path().c_str());
  ASSERT_EQ(bind_data_engine(), 0);
  // harbelt says it holds once its records are in the file.
  ASSERT_EQ(records_in("hb_connections"), 40);
  test_view& v = open("MailOnly", header_kind::user_filter);
  ASSERT_EQ(v.grid.state(), view_state::open);
  EXPECT_NE(v.grid.sql_text().find("fld_1903_"), std::string::npos) << v.grid.sql_text();
  // Every fourth record is the mail program's (the tenth ones are the system's, never even).
  EXPECT_EQ(v.grid.row_count(), 10) << v.grid.sql_text();
  harbelt.send_signal(SIGINT);
}

// A host that loads hb_log.dll and shows harbelt's log through the node's
// view control, as the firewall's console does.
TEST_F(HarbeltGrid, AHostOfTheModuleShowsTheLogLiveThroughTheNodesView) {
  hbtest::running_program harbelt;
  start(harbelt, {"--forever", "--rate", "20"});
  module_host host;
  ASSERT_TRUE(host.load(folder));
  HWND view = host.open_view("HarbeltConnections", 600, 300);
  ASSERT_NE(view, nullptr);
  HWND list = GetDlgItem(view, view_cmd::list_id);
  ASSERT_NE(list, nullptr);
  // "Open live" is the status of an open query in live mode alone.
  ASSERT_TRUE(pump_until(
      [&] {
        const std::vector<std::string> texts = host.description();
        return texts.size() == 3 && texts[1] == "Open live";
      },
      "the status \"Open live\""))
      << (host.description().size() > 1 ? host.description()[1] : "no status");
  // Once the rows overflow the view its scroll bar stays: the marker row's
  // picture no longer depends on how many records harbelt wrote so far.
  ASSERT_TRUE(pump_until([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 40; }, "more than 40 rows"));
  // With nothing marked, the next record marks the new-records row (its
  // user then follows the new records): a record row is marked instead, so
  // that the picture is of the new-records row unmarked.
  LVITEMA marked{};
  marked.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&marked));
  marked.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&marked));
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, 2);
  EXPECT_TRUE(hbtest::picture_matches_reference(row_picture(list, 0), "host_module_marker_row"));
  // The status counts the record set's rows and the live rows; the list
  // has the marker row besides.
  LVITEMA item{};
  item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
  const std::vector<std::string> texts = host.description();
  ASSERT_EQ(texts.size(), 3u);
  int current = 0, total = 0;
  ASSERT_EQ(std::sscanf(texts[2].c_str(), "Record %d of %d", &current, &total), 2) << texts[2];
  EXPECT_EQ(current, 1);
  EXPECT_GT(total, 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), total + 1);
}

}  // namespace
}  // namespace gridtest
