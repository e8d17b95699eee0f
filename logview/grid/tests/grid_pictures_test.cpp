// Pictures of the grid: the empty view's text, rows with grid lines and the
// sort mark, and the header bar of each node kind.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"

namespace gridtest {
namespace {

class GridPictures : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    const char* fields[][2] = {{"1", "\"Id\", VISIBLE, 50, TEXT_KEY"},
                               {"2", "\"Time\", INVISIBLE, 120, TEXT_DATETIME"},
                               {"3", "\"Port\", VISIBLE|FORMAT_RIGHT, 60, TEXT_WORD"},
                               {"4", "\"Address\", VISIBLE, 100, TEXT_IPADDR"},
                               {"5", "\"Text\", VISIBLE, 120, TEXT_STRING"},
                               {"0", "\"Size\", INVISIBLE, 60, TEXT_DWORD"}};
    for (const auto& f : fields) WritePrivateProfileStringA("Fields", f[0], f[1], ini_path().c_str());
  }
};

TEST_F(GridPictures, AnEmptyViewSaysSoCentred) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  hbtest::repaint(v.window);
  hbtest::repaint(v.list);
  EXPECT_TRUE(hbtest::matches_reference(v.window, "grid_empty"));
  // Resizing keeps the text centred.
  MoveWindow(v.list, 0, v.bar.get_bar_size().cy, 300, 200, TRUE);
  hbtest::repaint(v.window);
  hbtest::repaint(v.list);
  EXPECT_TRUE(hbtest::matches_reference(v.window, "grid_empty_narrow"));
}

TEST_F(GridPictures, RowsWithGridLinesAndTheSortMark) {
  add_rows(8);
  node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_1_1"}, {"AscSort", "yes"}});
  test_view& v = open_view("Conns", header_kind::may_filter);
  open_and_wait(v);
  hbtest::repaint(v.window);
  hbtest::repaint(v.list);
  EXPECT_TRUE(hbtest::matches_reference(v.window, "grid_rows_ascending"));
  // A click on the sort column turns the order round.
  NMLISTVIEW click{};
  click.hdr.hwndFrom = v.list;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iSubItem = 1;
  SendMessageA(v.window, WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&click));
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  hbtest::pump();
  EXPECT_FALSE(v.grid.ascending());
  hbtest::repaint(v.window);
  hbtest::repaint(v.list);
  EXPECT_TRUE(hbtest::matches_reference(v.window, "grid_rows_descending"));
}

TEST_F(GridPictures, HeaderBarsByNodeKind) {
  const std::pair<int, const char*> kinds[] = {{header_kind::may_filter, "header_bar_may_filter"},
                                               {header_kind::user_filter, "header_bar_user_filter"},
                                               {header_kind::plain, "header_bar_plain"}};
  for (const auto& [kind, name] : kinds) {
    grid_header bar;
    bar.set_kind(kind);
    HWND parent = hbtest::make_parent(RECT{0, 0, 400, 60});
    ASSERT_TRUE(bar.create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 40}, "", parent, nullptr));
    const SIZE size = bar.get_bar_size();
    MoveWindow(bar.window, 0, 0, 400, size.cy, TRUE);
    bar.enable_refresh(true);
    hbtest::repaint(bar.window);
    EXPECT_TRUE(hbtest::matches_reference(bar.window, name));
    DestroyWindow(parent);
  }
}

}  // namespace
}  // namespace gridtest
