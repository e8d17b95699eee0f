// The frame over hb_log and the host stand-in harbelt in a process of its own: the grid's status
// texts in the frame's status bar, live records arriving in the connection log's view, and its
// picture.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"

namespace viewertest {
namespace {

// The first time stamp of the records the picture shows, as harbelt takes it.
constexpr const char* kFirstTime = "2026-03-02 09:00:00";
constexpr const char* kLiveTime = "2026-03-02 09:05:00";

class LiveView : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // harbelt writes on the machine's time and the grid follows it on its
    // own timers: this process runs on the machine's time too.
    HbClockSetVirtual(FALSE);
    use_hb_log();
    use_harbelt();
  }

  // harbelt started, once its notify window is up.
  void start_harbelt(std::vector<std::string> args) {
    args.insert(args.begin(), folder + "harbelt");
    ASSERT_TRUE(harbelt.start(args));
    ASSERT_TRUE(harbelt.read_until("notify window up")) << harbelt.output();
  }

  // Dispatches messages until done() holds; a failure naming what at the
  // deadline. The frame's 100 ms timer keeps the loop turning.
  static testing::AssertionResult pump_until(const std::function<bool()>& done, const char* what) {
    return hbtest::pump_until(done, hbtest::kWaitMs, what);
  }

  // Opens "Firewall Logs", selects "Connections" and waits for its view.
  // The item the tree selected by itself opens first, on the frame's timer:
  // waited for, the history the picture shows does not hang on the
  // machine's speed.
  void open_connections() {
    if (HTREEITEM first = TreeView_GetSelection(frame->console_tree())) {
      ASSERT_TRUE(
          pump_until([&] { return frame->open_item() == first && frame->view_window(); }, "the first item's view"));
    }
    HTREEITEM logs = item("Firewall Logs");
    ASSERT_NE(logs, nullptr);
    (void)TreeView_Expand(frame->console_tree(), logs, TVE_EXPAND);
    HTREEITEM connections = item("Connections", logs);
    ASSERT_NE(connections, nullptr) << "the tree lacks harbelt's connection log";
    select(connections);
    // The selection opens the view half a second later, on the frame's timer.
    ASSERT_TRUE(pump_until([&] { return frame->open_item() == connections && frame->view_window(); },
                           "the Connections view"));
    grid = grid_list();
    ASSERT_NE(grid, nullptr);
  }

  // The open view's list: the grid.
  HWND grid_list() const {
    HWND found = nullptr;
    EnumChildWindows(
        frame->view_window(),
        [](HWND child, LPARAM out) {
          char name[64] = {};
          GetClassNameA(child, name, sizeof name);
          if (std::string(name) != WC_LISTVIEWA) return TRUE;
          *reinterpret_cast<HWND*>(out) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  int rows() const { return static_cast<int>(SendMessageA(grid, LVM_GETITEMCOUNT, 0, 0)); }
  std::string cell(int row, int column) const {
    char text[1024] = {};
    LVITEMA it{};
    it.iSubItem = column;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessageA(grid, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&it));
    return text;
  }
  std::string status_part(int part) const {
    char text[512] = {};
    SendMessageA(frame->status_bar(), SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // The tip a part shows where its text is cut.
  std::string status_tip(int part) const {
    char text[512] = {};
    SendMessageA(frame->status_bar(), SB_GETTIPTEXTA, MAKEWPARAM(part, sizeof text), reinterpret_cast<LPARAM>(text));
    return text;
  }

  // A time as the grid shows it ("3/2/2026 9:05:03 AM") in seconds from
  // that day's start; -1 when it is none.
  static int seconds(const std::string& text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char half[3] = {};
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d %2s", &month, &day, &year, &hour, &minute, &second, half) != 7)
      return -1;
    return ((hour % 12 + (half[0] == 'P' ? 12 : 0)) * 60 + minute) * 60 + second;
  }

  hbtest::running_program harbelt;
  HWND grid = nullptr;
};

TEST_F(LiveView, TheGridsStatusTextsFillTheStatusBarsParts) {
  run_harbelt({"--count", "5", "--rate", "100000000", "--time", kFirstTime});
  create_frame(900, 500);
  open_connections();
  ASSERT_TRUE(pump_until([&] { return status_part(1) == "Open successful" && rows() == 5; }, "five rows open"))
      << status_part(1);
  EXPECT_EQ(status_part(0), "");
  EXPECT_EQ(status_part(2), "Record 0 of 5");
  // Each part's whole text is its tip too, for a part too narrow for it.
  EXPECT_TRUE(GetWindowLongA(frame->status_bar(), GWL_STYLE) & SBARS_TOOLTIPS);
  for (int part : {0, 1, 2}) EXPECT_EQ(status_tip(part), status_part(part)) << part;
  // A row selected: the grid tells its place.
  LVITEMA state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(grid, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(status_part(2), "Record 3 of 5");
  // The three parts end at W - 380, W - 150 and W, as the frame's width goes.
  SetWindowPos(frame->window, nullptr, 0, 0, 1000, 500, SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(frame->window, &client);
  int parts[3] = {};
  ASSERT_EQ(SendMessageA(frame->status_bar(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(parts)), 3);
  EXPECT_EQ(parts[0], client.right - 380);
  EXPECT_EQ(parts[1], client.right - 150);
  EXPECT_EQ(parts[2], client.right);
}

TEST_F(LiveView, LiveRecordsOfTheRunningHostArriveInTheConnectionsView) {
  start_harbelt({"--forever", "--rate", "20", "--time", kLiveTime});
  create_frame(900, 500);
  open_connections();
  ASSERT_TRUE(pump_until([&] { return status_part(1) == "Open live"; }, "the status \"Open live\"")) << status_part(1);
  // Row 0 is the marker row, drawn over empty cells; the records follow it,
  // newest first: harbelt's are one second apart.
  auto key = [&](int row) { return seconds(cell(row, 1)); };
  EXPECT_EQ(cell(0, 0) + cell(0, 1), "");
  const int before = rows(), newest = key(1);
  ASSERT_TRUE(pump_until([&] { return rows() >= before + 3; }, "three more rows"));
  EXPECT_EQ(cell(0, 0) + cell(0, 1), "");
  EXPECT_GE(key(1), newest + 3);
  for (int row = 2; row < rows(); ++row) EXPECT_LT(key(row), key(row - 1)) << row;
  EXPECT_EQ(status_part(1), "Open live");
  harbelt.send_signal(SIGINT);
  EXPECT_EQ(harbelt.wait(), 0) << harbelt.output();
}

TEST_F(LiveView, PictureOfAThousandRowsShowsTheScrollBarsThumb) {
  run_harbelt({"--count", "1000", "--rate", "100000000", "--time", kFirstTime});
  create_frame(900, 480);
  open_connections();
  ASSERT_TRUE(pump_until([&] { return status_part(1) == "Open successful" && rows() == 1000; }, "1000 rows open"))
      << status_part(1);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(grid, SB_VERT, &si));
  EXPECT_EQ(si.nMax - si.nMin + 1, 1000);
  // At the top of a thousand rows the thumb stands at the top of the bar.
  frame->update_toolbar_states();  // what the timer's next tick sets
  hbtest::pump();
  EXPECT_TRUE(hbtest::matches_reference(frame->window, "frame_thousand_rows"));
}

TEST_F(LiveView, PictureOfTheFrameWithLiveRows) {
  // Six records before the view opens, four while it is open: fixed times,
  // and harbelt holds the four back until the view is live.
  run_harbelt({"--count", "6", "--rate", "100000000", "--time", kFirstTime});
  start_harbelt({"--count", "4", "--rate", "100000000", "--hold", "--wait-signal", "--time", kLiveTime});
  create_frame(900, 480);
  open_connections();
  ASSERT_TRUE(pump_until([&] { return status_part(1) == "Open live" && rows() == 7; }, "seven rows live"))
      << status_part(1);
  harbelt.send_signal(SIGUSR1);
  ASSERT_TRUE(pump_until([&] { return rows() == 11 && status_part(1) == "Open live"; }, "eleven rows live"))
      << rows();
  hbtest::pump();
  EXPECT_TRUE(hbtest::matches_reference(frame->window, "frame_live_connections"));
  harbelt.send_signal(SIGINT);
  EXPECT_EQ(harbelt.wait(), 0) << harbelt.output();
}

}  // namespace
}  // namespace viewertest
