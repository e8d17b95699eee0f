// Clear Log against a host of the test's own: while the grid clears, the
// host's close and open of its logs, a requery and the timer's host check
// leave the grid closed and its connection open; the clear reopens it once.
// And the day a live view suggests.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "grid/host_link.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_test.h"
#include "interfaces/engine_commands.h"
#include "interfaces/log_access_protocol.h"

namespace gridtest {
namespace {

constexpr UINT_PTR kGridTimer = 7777;

class ClearingGrid : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    reset_grid_clocks();
    host = std::make_unique<fake_host>();
    close_viewer = RegisterWindowMessageA("gridtest close logs viewer");
    open_viewer = RegisterWindowMessageA("gridtest open logs viewer");
    publish(close_number, published_names::close_logs_viewer, close_viewer);
    publish(open_number, published_names::open_logs_viewer, open_viewer);
    current() = this;
    host_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(host->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClearingGrid::host_procedure)));
    grid_dialogs().clear = [](HWND, SYSTEMTIME&, bool& all) {
      all = true;
      return true;
    };
  }
  void TearDown() override {
    view.reset();
    host.reset();
    close_number.close();
    open_number.close();
    grid_dialogs() = grid_dialog_set{};
    current() = nullptr;
    GridTest::TearDown();
  }
  static void publish(owned_section& section, const char* name, UINT number) {
    if (section.create(name, number_layout::size)) std::memcpy(section.view, &number, sizeof number);
  }
  static ClearingGrid*& current() {
    static ClearingGrid* test = nullptr;
    return test;
  }
  // The host's notify window: the two viewer messages are written down,
  // close-logs-viewer runs what the test gives for the moment of the clear.
  static LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    ClearingGrid* test = current();
    if (!test) return DefWindowProcA(window, message, wparam, lparam);
    if (message == test->close_viewer) {
      test->heard.push_back("close logs viewer");
      if (test->while_clearing) test->while_clearing();
      return 0;
    }
    if (message == test->open_viewer) {
      test->heard.push_back("open logs viewer");
      return 0;
    }
    return CallWindowProcA(test->host_proc, window, message, wparam, lparam);
  }
  int engine_open() {
    int open = 0;
    engine->is_open(&open);
    return open;
  }

  std::unique_ptr<fake_host> host;
  owned_section close_number, open_number;
  UINT close_viewer = 0, open_viewer = 0;
  WNDPROC host_proc = nullptr;
  std::vector<std::string> heard;
  std::function<void()> while_clearing;
};

TEST_F(ClearingGrid, TheHostLinkStandsStillWhileTheLogIsCleared) {
  add_rows(6);
  node("Conns", {{"DataTable", "conns"}, {"EnableDBNotify", "yes"}, {"CanClearLog", "yes"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_TRUE(v.grid.live());
  ASSERT_EQ(v.grid.host_window(), host->window);
  SendMessageA(v.list, WM_TIMER, kGridTimer, 0);  // the host clock starts
  const uint32_t opened = v.grid.query_generation();
  const size_t registrations = host->registrations.size();
  while_clearing = [&] {
    // The engine's close and open of its logs come back to the grid.
    EXPECT_EQ(SendMessageA(v.list, host->close_logs, 0, 0), 1);
    EXPECT_FALSE(log_suspended());
    EXPECT_EQ(engine_open(), 1);  // the delete still needs the connection
    EXPECT_EQ(SendMessageA(v.list, host->open_logs, 0, 0), 1);
    // A requery is not offered and does not open.
    EXPECT_EQ(v.grid.query_state(grid_cmd::requery), 0);
    v.grid.execute(grid_cmd::requery);
    // The host check is due and the host looks gone: the timer waits.
    SetWindowTextA(host->window, "gone");
    HbClockAdvance(2100);
    SendMessageA(v.list, WM_TIMER, kGridTimer, 0);
    SetWindowTextA(host->window, "Harbelt Notify Window");
    EXPECT_EQ(v.grid.host_window(), host->window);
    EXPECT_EQ(host->registrations.size(), registrations);
    EXPECT_EQ(v.grid.state(), view_state::closed);
    EXPECT_EQ(v.grid.query_generation(), opened);
  };
  ASSERT_EQ(v.grid.query_state(grid_cmd::clear), 1);
  EXPECT_EQ(v.grid.execute(grid_cmd::clear), 1);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open && heard.size() == 2; },
                         "the view to open again after the clear"));
  v.grid.wait_for_fetch_end();
  hbtest::pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"close logs viewer", "open logs viewer"}));
  EXPECT_EQ(v.grid.query_generation(), opened + 1);
  EXPECT_EQ(v.grid.row_count(), 0);
  EXPECT_TRUE(v.grid.live());
  // Once the clear is over the host's messages reach the grid again.
  EXPECT_EQ(SendMessageA(v.list, host->close_logs, 0, 0), 1);
  EXPECT_TRUE(log_suspended());
  EXPECT_EQ(engine_open(), 0);
  EXPECT_EQ(SendMessageA(v.list, host->open_logs, 0, 0), 1);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  EXPECT_EQ(v.grid.query_generation(), opened + 2);
}

// In a live view the list's rows below the new-records row are the record
// set's: the suggested day is the marked row's own.
TEST_F(ClearingGrid, TheSuggestedDayIsTheMarkedRowsInALiveView) {
  add_rows(6);
  node("Conns", {{"DataTable", "conns"}, {"EnableDBNotify", "yes"}, {"CanClearLog", "yes"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_TRUE(v.grid.live());
  SYSTEMTIME suggested{};
  grid_dialogs().clear = [&](HWND, SYSTEMTIME& date, bool&) {
    suggested = date;
    return false;
  };
  struct mark_case {
    int row;
    double day;  // 0: today's, nothing suggested
  };
  // Newest first: row 1 holds the record of day 46005, row 3 that of 46003.
  for (const mark_case& c : {mark_case{3, 46003.0}, mark_case{1, 46005.0}, mark_case{0, 0}}) {
    SendMessageA(v.list, LVM_SETSELECTIONMARK, 0, c.row);
    EXPECT_EQ(v.grid.execute(grid_cmd::clear), 0);
    SYSTEMTIME day{};
    if (c.day == 0)
      GetLocalTime(&day);
    else
      VariantTimeToSystemTime(c.day, &day);
    EXPECT_EQ(std::vector<int>({suggested.wYear, suggested.wMonth, suggested.wDay}),
              std::vector<int>({day.wYear, day.wMonth, day.wDay}))
        << c.row;
  }
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace gridtest
