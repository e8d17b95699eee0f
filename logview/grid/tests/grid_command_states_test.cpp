// The states of the grid's twenty commands over its view states and the
// list's selections, the new-records row of a live view among them.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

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
#include "interfaces/log_access_protocol.h"

namespace gridtest {
namespace {

// The commands in the table's order.
constexpr int kIds[] = {40002, 31000, 31001, 31002, 10016, 10017, 10018, 10012, 10014, 10009,
                        10011, 10007, 10008, 10019, 10021, 166,   31003, 10013, 10015, 10020};

class CommandStates : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    reset_grid_clocks();
    host = std::make_unique<fake_host>();
  }
  void TearDown() override {
    view.reset();
    host.reset();
    GridTest::TearDown();
  }
  static std::vector<int> states(test_view& v) {
    std::vector<int> out;
    for (int id : kIds) out.push_back(v.grid.query_state(id));
    return out;
  }
  // Selects these rows, the mark on the first; none clears the selection.
  static void select(HWND list, const std::vector<int>& rows) {
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
      LVITEMA item{};
      item.state = item.stateMask = LVIS_SELECTED;
      SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(list, LVM_SETSELECTIONMARK, 0, rows.empty() ? -1 : rows.front());
  }
  // Requeries and lets the fetch thread end without taking its posts: the
  // grid stays in its opening state until they are dispatched.
  static void requery_held(test_view& v) {
    v.grid.execute(grid_cmd::requery);
    v.grid.wait_for_fetch_end();
  }
  // Dispatches the fetch thread's posts until the grid reports this state.
  static void dispatch_until(test_view& v, int state) {
    MSG msg;
    while (v.grid.state() != state && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  std::unique_ptr<fake_host> host;
};

TEST_F(CommandStates, FollowTheViewStateAndTheSelection) {
  add_rows(6);
  node("Conns", {{"DataTable", "conns"}, {"EnableDBNotify", "yes"}, {"CanClearLog", "yes"}, {"CanAddFilter", "yes"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_TRUE(v.grid.live());
  // Newest first under the new-records row (row 0).
  ASSERT_EQ(v.grid.get_marker_row(), 0);
  struct state_case {
    const char* what;
    std::function<void()> make;
    std::vector<int> states;
  };
  // 40002 31000 31001 31002 10016 10017 10018 10012 10014 10009
  // 10011 10007 10008 10019 10021 166 31003 10013 10015 10020
  const state_case cases[] = {
      {"open, nothing selected", [&] { select(v.list, {}); },
       {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 2, 1}},
      {"open, one record", [&] { select(v.list, {2}); },
       {1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 2, 1}},
      {"open, two records", [&] { select(v.list, {2, 4}); },
       {1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 2, 1}},
      {"open, the new-records row alone", [&] { select(v.list, {0}); },
       {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 2, 1}},
      {"open, the new-records row marked with a record", [&] { select(v.list, {0, 3}); },
       {1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 2, 1}},
      // Until its columns are bound the grid knows no record time to clear by.
      {"opening", [&] { requery_held(v); },
       {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 2, 1}},
      {"fetching", [&] { dispatch_until(v, view_state::fetching); },
       {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2, 1}},
      {"closed", [&] {
         hbtest::pump();
         v.grid.reset_view(false);
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0}},
      {"a table the engine does not know", [&] {
         node("Conns", {{"DataTable", "no_such_table"}});
         v.grid.open_query(false);
         hbtest::pump();
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0}},
  };
  for (const state_case& c : cases) {
    c.make();
    EXPECT_EQ(states(v), c.states) << c.what << ", view state " << v.grid.state();
  }
  EXPECT_EQ(v.grid.state(), view_state::statement_error);
}

// A record the host reported changed shows its new version: no condition is
// built from the record set's older one.
TEST_F(CommandStates, IncludeAndExcludeLeaveAChangedRecordAlone) {
  add_rows(6);
  node("Conns", {{"DataTable", "conns"}, {"EnableDBNotify", "yes"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_TRUE(v.grid.live());
  const auto changed = static_cast<uint32_t>(v.grid.get_record_id(2));
  // The host's answer for the record: it no longer finds it.
  std::vector<uint8_t> result(reply_layout::size, 0);
  const uint32_t header[] = {reply_status::no_record, 0, sizeof(live_echo)};
  const live_echo echo{2, changed, v.grid.query_generation()};
  std::memcpy(result.data(), header, sizeof header);
  std::memcpy(result.data() + sizeof header, &echo, sizeof echo);
  ASSERT_TRUE(v.grid.on_fetch_record(result, true));
  ASSERT_EQ(v.grid.live_rows().changed.count(changed), 1u);
  struct row_case {
    int row;
    int state;
  };
  for (const row_case& c : {row_case{2, 0}, row_case{3, 1}}) {
    select(v.list, {c.row});
    EXPECT_EQ(v.grid.query_state(grid_cmd::include_selection), c.state) << c.row;
    EXPECT_EQ(v.grid.query_state(grid_cmd::exclude_selection), c.state) << c.row;
  }
}

}  // namespace
}  // namespace gridtest
