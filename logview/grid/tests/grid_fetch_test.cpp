// The fetch thread and the row cache: counting, limits, the selection kept
// across a requery, stopping a running statement, and the hand-shake with
// the window thread at each step of the count.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "hb_input.h"

namespace gridtest {
namespace {

class GridFetch : public GridTest {};

bool signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

TEST(SyncObject, OnlyTheOutermostPauseLetsTheThreadGo) {
  sync_gate gate;
  {
    sync_object outer(gate);
    EXPECT_FALSE(signalled(gate.go()));
    {
      sync_object inner(gate);
      EXPECT_TRUE(gate.held());
    }
    EXPECT_FALSE(signalled(gate.go()));
    EXPECT_TRUE(gate.held());
  }
  EXPECT_TRUE(signalled(gate.go()));
  EXPECT_FALSE(gate.held());
}

void select_row(HWND list, int row) {
  LVITEMA item{};
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, row);
}

TEST_F(GridFetch, AnEmptySetOpensWithNoRows) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_EQ(v.grid.state(), view_state::open);
  EXPECT_EQ(v.grid.row_count(), 0);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0), 0);
  ASSERT_FALSE(v.node.texts.empty());
  EXPECT_EQ(v.node.texts.back(), "|Open successful|Record 0 of 0");
  EXPECT_NE(std::find(v.node.texts.begin(), v.node.texts.end(), "|Opening...|Record 0 of 0"), v.node.texts.end());
  // The columns were loaded all the same: the row number, the table's
  // five and the engine's record size.
  EXPECT_EQ(v.grid.get_header_count(), 7);
}

TEST_F(GridFetch, CountsRowsAndShowsTheirCells) {
  add_rows(30);
  node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_1_1"}, {"AscSort", "1"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_EQ(v.grid.row_count(), 30);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0), 30);
  EXPECT_EQ(v.node.texts.back(), "|Open successful|Record 1 of 30");
  EXPECT_EQ(cell(v, 0, 0), "1");
  EXPECT_EQ(cell(v, 7, 5), "row 7");
  // The cursor was left on the first row, and a cache hint fills the pool.
  NMLVCACHEHINT hint{};
  hint.hdr.hwndFrom = v.list;
  hint.hdr.code = LVN_ODCACHEHINT;
  hint.iFrom = 3;
  hint.iTo = 9;
  MSG parent{};
  parent.hwnd = v.window;
  parent.message = WM_NOTIFY;
  parent.wParam = 1002;
  parent.lParam = reinterpret_cast<LPARAM>(&hint);
  int handled = 0;
  EXPECT_EQ(SendMessageA(v.list, WM_HB_REFLECT, reinterpret_cast<WPARAM>(&handled),
                         reinterpret_cast<LPARAM>(&parent)),
            1);
  ASSERT_NE(v.grid.find_cached_row(9), nullptr);
  EXPECT_EQ(v.grid.find_cached_row(9)->texts[5], "row 9");
  EXPECT_EQ(v.grid.find_cached_row(9)->record_id, 10);
  EXPECT_EQ(cell(v, 9, 5), "row 9");
  EXPECT_EQ(v.grid.get_record_id(20), 21);
}

TEST_F(GridFetch, ALimitOf500StopsTheCount) {
  add_rows(700);
  node("Conns", {{"DataTable", "conns"}, {"MaxRecordCount", "500"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_EQ(v.grid.row_count(), 500);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0), 500);
}

TEST_F(GridFetch, TheSelectedRecordIsFoundAgainAfterARequery) {
  add_rows(40);
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  // Newest first: row 5 is the record with key 35.
  select_row(v.list, 5);
  ASSERT_EQ(v.grid.get_record_id(5), 35);
  add_rows(10, 40);
  EXPECT_EQ(v.grid.execute(grid_cmd::requery), 0);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  hbtest::pump();
  EXPECT_EQ(v.grid.row_count(), 50);
  const int mark = static_cast<int>(SendMessageA(v.list, LVM_GETSELECTIONMARK, 0, 0));
  EXPECT_EQ(mark, 15);
  EXPECT_EQ(v.grid.get_record_id(mark), 35);
}

TEST_F(GridFetch, StoppingWhileTheStatementRunsCancelsIt) {
  add_rows(200);
  // Four copies of the table, sorted: the first row comes only after all of them.
  node("Conns", {{"DataTable", "select a.fld_1_1 from conns a, conns b, conns c, conns d order by "
                               "a.fld_5_9, b.fld_5_9, c.fld_5_9, d.fld_5_9"}});
  test_view& v = open_view();
  ASSERT_TRUE(v.grid.open_query(false));
  EXPECT_EQ(v.grid.state(), view_state::opening);
  EXPECT_TRUE(v.grid.stop_fetch_thread());
  EXPECT_EQ(v.grid.state(), view_state::closing);
  EXPECT_EQ(v.grid.status_text(), "Closing...");
  hbtest::pump();
  EXPECT_EQ(v.grid.row_count(), 0);
}

// The record set's cursor as the window thread finds it when it takes the
// record set: on a row whose key the fetch thread read before its pause
// forgot the values, or lost after a failed move.
TEST_F(GridFetch, TheWindowReadsTheRightRowWhereverTheCursorWasLeft) {
  add_rows(30);
  node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_1_1"}, {"AscSort", "1"}});
  test_view& v = open_view();
  open_and_wait(v);
  harbelt_log2* q = v.grid.query();
  ASSERT_NE(q, nullptr);
  ASSERT_NE(v.grid.key_column(), nullptr);
  const int key = v.grid.key_column()->get_column_index();
  const int row = 23;  // beyond the rows the list has cached
  ASSERT_EQ(v.grid.find_cached_row(row), nullptr);
  ASSERT_EQ(v.grid.get_record_id(row), row + 1);
  {
    // What the fetch thread does at a pause after seeking a saved record.
    sync_object fetcher(v.grid.gate());
    int32_t id = -1;
    uint32_t size = sizeof id;
    ASSERT_EQ(q->get_field_by_index(key, &id, &size), 0);
    q->reset_edit();
  }
  EXPECT_EQ(v.grid.get_record_id(row), row + 1);
  {
    sync_object fetcher(v.grid.gate());
    EXPECT_NE(q->move_relative(1000), 0);  // the cursor is lost
  }
  EXPECT_EQ(v.grid.get_record_id(5), 6);
  EXPECT_EQ(v.grid.get_record_id(row), row + 1);
}

// Holds the fetch thread at each step of its count until the window thread
// lets it go on, and notes a step that uses the record set while the window
// thread holds it. One for the process: the thread may call it as a test ends.
class fetch_stepper {
 public:
  static fetch_stepper& get() {
    static auto* stepper = new fetch_stepper;
    return *stepper;
  }
  void start() {
    std::lock_guard<std::mutex> lock(m_);
    free_ = holds_ = false;
    at_.reset();
    violations_.clear();
    g_fetch_step_hook = &hook;
  }
  // Waits until the thread is held at a step; that step. A thread that
  // never comes there ends the test (an exception it reports), and is held
  // no more.
  fetch_step held() {
    std::unique_lock<std::mutex> lock(m_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(hbtest::kWaitMs), [&] { return at_.has_value(); })) {
      free_ = true;
      cv_.notify_all();
      throw std::runtime_error("gave up waiting for the fetch thread at its next step");
    }
    return *at_;
  }
  // Lets the held thread go on to its next step.
  void go_on() {
    std::lock_guard<std::mutex> lock(m_);
    at_.reset();
    cv_.notify_all();
  }
  // Waits for the step, letting the thread go on until it is there.
  void advance_to(fetch_step step) {
    while (held() != step) go_on();
  }
  void window_holds(bool holds) {
    std::lock_guard<std::mutex> lock(m_);
    holds_ = holds;
  }
  // Lets the thread run on without holding it again.
  std::vector<std::string> run_free() {
    std::lock_guard<std::mutex> lock(m_);
    free_ = true;
    at_.reset();
    cv_.notify_all();
    return violations_;
  }

 private:
  static void hook(fetch_step step) { get().at(step); }
  void at(fetch_step step) {
    std::unique_lock<std::mutex> lock(m_);
    // Only a paused thread, or one just woken to look at go again, may be
    // running while the window thread holds the record set.
    if (holds_ && step != fetch_step::paused && step != fetch_step::woken)
      violations_.push_back("step " + std::to_string(static_cast<int>(step)) + " while the window holds the set");
    if (free_) return;
    at_ = step;
    cv_.notify_all();
    // A test that never lets it go has failed already: it runs free then.
    if (!cv_.wait_for(lock, std::chrono::milliseconds(hbtest::kWaitMs), [&] { return free_ || !at_; })) free_ = true;
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::optional<fetch_step> at_;
  bool free_ = true, holds_ = false;
  std::vector<std::string> violations_;
};

// The window thread takes the record set with the fetch thread held at the
// step it is at: a paused or just woken thread has idle set, and the take
// is immediate; at any other step the take begins (go reset) and the
// thread must pause at its next look at go. The thread is left waiting for
// go, or about to.
void take_at_held_step(fetch_stepper& stepper, sync_gate& gate, std::optional<sync_object>& hold) {
  const fetch_step step = stepper.held();
  if (step != fetch_step::paused && step != fetch_step::woken) {
    ResetEvent(gate.go());
    stepper.go_on();
    stepper.advance_to(fetch_step::paused);
  }
  hold.emplace(gate);
  stepper.window_holds(true);
  if (step == fetch_step::woken) {
    // Woken and taken back before it cleared idle: it must wait again.
    stepper.go_on();
    stepper.advance_to(fetch_step::paused);
  }
  stepper.go_on();
}

// The window thread takes the record set at every step of the fetch
// thread's count in turn, just after letting it go among them, and reads
// rows and cells while it holds it; the thread never uses the set
// meanwhile, and the count, the cells and the saved record come out right.
TEST_F(GridFetch, TheHandShakeHoldsUnderLoad) {
  add_rows(25);
  double_rows(4);  // 400 rows
  node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_1_1"}, {"AscSort", "yes"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_EQ(v.grid.row_count(), 400);
  select_row(v.list, 40);  // sought through the first steps of the count
  fetch_stepper& stepper = fetch_stepper::get();
  stepper.start();
  EXPECT_EQ(v.grid.execute(grid_cmd::requery), 0);
  std::mt19937 random(7);
  int checks = 0;
  for (int round = 0; round < 3; ++round)
    // A take from any step has the thread paused (held there before it
    // waits); after each the thread is woken and held at once.
    for (fetch_step step : {fetch_step::loop_top, fetch_step::row_read, fetch_step::moving, fetch_step::woken}) {
      SCOPED_TRACE(static_cast<int>(step));
      stepper.advance_to(step);
      std::optional<sync_object> hold;
      take_at_held_step(stepper, v.grid.gate(), hold);
      {
        sync_object nested(v.grid.gate());
        hbtest::pump();  // the thread's posts, the columns among them
      }
      const int rows = v.grid.row_count();
      if (rows > 0 && v.grid.key_column()) {
        const int row = static_cast<int>(random() % static_cast<unsigned>(rows));
        EXPECT_EQ(v.grid.get_record_id(row), row + 1);
        char text[64] = {};
        uint8_t value[64] = {};
        field_value_request request;
        request.value = value;
        request.value_length = sizeof value;
        request.text = text;
        request.text_size = sizeof text;
        request.mode = value_mode::cell;
        request.record = v.grid.query();
        EXPECT_TRUE(v.grid.get_cell_text(row, 1, &request));
        EXPECT_EQ(std::string(text), std::to_string(row + 1));
        ++checks;
      }
      stepper.window_holds(false);
      hold.reset();
    }
  EXPECT_EQ(stepper.run_free(), std::vector<std::string>{});
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  g_fetch_step_hook = nullptr;
  hbtest::pump();
  EXPECT_GT(checks, 6);
  EXPECT_EQ(v.grid.row_count(), 400);
  EXPECT_EQ(static_cast<int>(SendMessageA(v.list, LVM_GETSELECTIONMARK, 0, 0)), 40);
}

}  // namespace
}  // namespace gridtest
