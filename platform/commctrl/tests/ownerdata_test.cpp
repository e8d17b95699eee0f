// Owner-data mode: the parent holds the rows; the view asks only for the
// cells it shows, hints which rows it is about to show, and keeps only the
// count, the selection and the focus.
#include <gtest/gtest.h>

#include <set>

#include <hb_testing.h>

#include <commctrl.h>

#include "lv_test_util.h"

using namespace lvtest;

namespace {

// Ten million is far above 65535, the most a 16-bit scroll position can carry, and the thumb test
// depends on that.
constexpr int kRows = 10000000;
// At 60 pixels a column this makes 1200 pixels, three times the 400 asked for the parent, so some
// columns lie out of sight and must not be asked for.
constexpr int kColumns = 20;

// The cell an LVN_GETDISPINFO asked for.
int row_of(const message& n) { return n.as<NMLVDISPINFOA>().item.iItem; }
int column_of(const message& n) { return n.as<NMLVDISPINFOA>().item.iSubItem; }

// The fixture's answer stands in for the parent's data: the text is made from the row and column,
// so no rows are stored. Set-up traffic is cleared at the end, and tests that count notifications
// clear the recording again right before the step they measure.
class OwnerData : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = make_parent(400, 300);
    list = make_list(parent, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS);
    for (int c = 0; c < kColumns; ++c) add_column(list, c, ("C" + std::to_string(c)).c_str(), 60);
    recording().answer_notification(LVN_GETDISPINFOA, [](NMHDR* h, LRESULT*) {
      auto* di = reinterpret_cast<NMLVDISPINFOA*>(h);
      // The text buffer belongs to the control and is meaningful only when LVIF_TEXT is asked for.
      // The longest text, "r9999999 c19", has 12 characters, and a shorter buffer cuts it.
      if (di->item.mask & LVIF_TEXT)
        snprintf(di->item.pszText, di->item.cchTextMax, "r%d c%d", di->item.iItem, di->item.iSubItem);
      return false;
    });
    // With LVS_OWNERDATA this sets the real number of rows instead of reserving memory. It follows
    // the answer above so that the first paint already gets its texts.
    SendMessageA(list, LVM_SETITEMCOUNT, kRows, 0);
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  // Counts rows that fit completely. A row cut off at the bottom is not included, hence the "+ 1"
  // in several bounds.
  int per_page() { return static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0)); }
  int top() { return static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0)); }
  HWND parent = nullptr, list = nullptr;
};

TEST_F(OwnerData, APageAsksOnlyForTheCellsShown) {
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), kRows);
  // Redrawing the rows forgets the hint given when the view was first shown.
  SendMessageA(list, LVM_REDRAWITEMS, 0, kRows - 1);
  repaint(list);
  auto asked = notes_of(LVN_GETDISPINFOA);
  int rows = per_page() + 1;  // the last row may show in part
  RECT cr{};
  GetClientRect(list, &cr);
  // Rounds up to take in a column shown in part: a client width of 380 gives 6 + 1 = 7.
  int columns = cr.right / 60 + 1;
  ASSERT_FALSE(asked.empty());
  EXPECT_LE(static_cast<int>(asked.size()), rows * columns);
  std::set<std::pair<int, int>> cells;
  for (auto& n : asked) {
    EXPECT_GE(row_of(n), 0);
    EXPECT_LT(row_of(n), rows);
    EXPECT_LT(column_of(n), columns);
    cells.insert({row_of(n), column_of(n)});
  }
  // The set folds repeated cells together, so equal sizes mean that no cell came up twice.
  EXPECT_EQ(cells.size(), asked.size()) << "a cell was asked twice in one paint";
  auto hints = notes_of(LVN_ODCACHEHINT);
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].as<NMLVCACHEHINT>().iFrom, 0);
  // iTo is inclusive: it may name the last full row, per_page() - 1, or the partial row after it,
  // but nothing further.
  EXPECT_GE(hints[0].as<NMLVCACHEHINT>().iTo, per_page() - 1);
  EXPECT_LT(hints[0].as<NMLVCACHEHINT>().iTo, rows);
  // The same rows again: no second hint.
  recording().clear();
  repaint(list);
  EXPECT_EQ(notes_of(LVN_ODCACHEHINT).size(), 0u);
}

TEST_F(OwnerData, ScrollToTheEndAndPageThrough) {
  EXPECT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, kRows - 1, FALSE));
  // The last row must be fully visible. With 14 rows a page the top is 9999986 and the page ends
  // at 9999999.
  EXPECT_EQ(top(), kRows - per_page());
  recording().clear();
  repaint(list);
  auto asked = notes_of(LVN_GETDISPINFOA);
  ASSERT_FALSE(asked.empty());
  for (auto& n : asked) EXPECT_GE(row_of(n), kRows - per_page() - 1);
  auto hints = notes_of(LVN_ODCACHEHINT);
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].as<NMLVCACHEHINT>().iTo, kRows - 1);
  // Page Up by the scroll bar, and the keyboard from the top.
  SendMessageA(list, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(top(), kRows - 2 * per_page());
  // Cleared after the scroll, so what follows counts just the paint of the area that the scroll
  // left invalid.
  recording().clear();
  UpdateWindow(list);
  auto page = notes_of(LVN_GETDISPINFOA);
  ASSERT_FALSE(page.empty());
  for (auto& n : page) {
    EXPECT_GE(row_of(n), top());
    EXPECT_LE(row_of(n), top() + per_page());
  }
  RECT cr{};
  GetClientRect(list, &cr);
  EXPECT_LE(static_cast<int>(page.size()), (per_page() + 1) * (static_cast<int>(cr.right) / 60 + 1));
  SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(top(), 0);
  SetFocus(list);
  set_state(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  HbInputKeyPress(VK_NEXT);
  HbPumpMessages();
  // The first Page Down moves the focus to the last full row of the page without scrolling.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), per_page() - 1);
  HbInputKeyPress(VK_NEXT);
  HbPumpMessages();
  // From the bottom row, Page Down advances by a page less one, so the old focus row becomes the
  // top. With 14 rows a page the focus goes 13, then 26, and the top is 13.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2 * per_page() - 2);
  EXPECT_EQ(top(), per_page() - 1);
  HbInputKeyPress(VK_END);
  HbPumpMessages();
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), kRows - 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(OwnerData, RangesAndSelectAllAreToldOnce) {
  SetFocus(list);
  // The focus is where the arrow keys start, and the selection mark set next is the fixed end of
  // the Shift range.
  set_state(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, 2);
  recording().clear();
  HbInputKey(VK_SHIFT, TRUE);
  HbInputKeyPress(VK_DOWN);
  HbInputKeyPress(VK_DOWN);
  HbInputKeyPress(VK_DOWN);
  HbInputKey(VK_SHIFT, FALSE);
  HbPumpMessages();
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 4);
  // The last notification must span the whole range from the mark, 2 to 5 inclusive, which matches
  // the four selected rows, and not just the row added by the last key.
  auto od = notes_of(LVN_ODSTATECHANGED);
  ASSERT_FALSE(od.empty());
  EXPECT_EQ(od.back().as<NMLVODSTATECHANGE>().iFrom, 2);
  EXPECT_EQ(od.back().as<NMLVODSTATECHANGE>().iTo, 5);
  EXPECT_EQ(od.back().as<NMLVODSTATECHANGE>().uNewState, static_cast<UINT>(LVIS_SELECTED));

  recording().clear();
  set_state(list, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), kRows);
  auto changed = notes_of(LVN_ITEMCHANGED);
  // Index -1 addresses all rows, and the change is told once with iItem -1 instead of ten million
  // times.
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].as<NMLISTVIEW>().iItem, -1);
  // The search starts after the given index, so 777 itself is not returned.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 777, LVNI_SELECTED), 778);
  EXPECT_EQ(get_state(list, kRows - 1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  // A smaller count drops the selection beyond it.
  SendMessageA(list, LVM_SETITEMCOUNT, 1000, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1000);
  set_state(list, -1, 0, LVIS_SELECTED);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(OwnerData, TypingAsksTheParentToFind) {
  recording().answer_notification(LVN_ODFINDITEMA, [](NMHDR* h, LRESULT* r) {
    // The control holds no texts to search, so the parent returns the matching row, or -1 for
    // none. The flag is tested first because psz is a string only when LVFI_STRING is set.
    auto* f = reinterpret_cast<NMLVFINDITEMA*>(h);
    *r = (f->lvfi.flags & LVFI_STRING) && std::string(f->lvfi.psz) == "k" ? 4242 : -1;
    return true;
  });
  SetFocus(list);
  HbInputText("k");
  HbPumpMessages();
  EXPECT_EQ(notes_of(LVN_ODFINDITEMA).size(), 1u);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 4242);
  EXPECT_LE(top(), 4242);
  EXPECT_GT(top() + per_page(), 4242);
}

TEST_F(OwnerData, ItemCountKeepsTheScrollPositionWhileRowsArrive) {
  SendMessageA(list, LVM_SETITEMCOUNT, 500, 0);
  SendMessageA(list, LVM_ENSUREVISIBLE, 300, FALSE);
  // Row 300 is beyond the first page, so the top is above zero here; otherwise the comparison
  // below would prove nothing.
  int before = top();
  SendMessageA(list, LVM_SETITEMCOUNT, 100000, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  EXPECT_EQ(top(), before);
  // Fewer rows than the top: the view moves up to show the last ones.
  SendMessageA(list, LVM_SETITEMCOUNT, 10, 0);
  EXPECT_EQ(top(), 0);
}

TEST_F(OwnerData, DraggingTheThumbReachesRowsBeyondSixteenBits) {
  HbTestReset(HB_RESET_INPUT);
  RECT wr{}, cr{};
  GetWindowRect(list, &wr);
  GetClientRect(list, &cr);
  // Screen coordinates: the client width ends where the vertical scroll bar begins, and 8 more
  // pixels land inside the bar.
  int x = wr.left + cr.right + 8;
  POINT thumb{x, wr.top + 16 + 4};  // the thumb sits just below the up arrow
  HbInputMouseMove(thumb.x, thumb.y);
  HbInputMouseButton(VK_LBUTTON, TRUE, thumb.x, thumb.y);
  HbPumpMessages();
  HbInputMouseMove(x, wr.top + cr.bottom / 2 + 2);
  HbPumpMessages();
  int middle = top();
  // The band is wide because one pixel of track stands for tens of thousands of rows. A position
  // cut to 16 bits could not pass 65535 and would miss the lower bound of 3333333.
  EXPECT_GT(middle, kRows / 3);
  EXPECT_LT(middle, 2 * kRows / 3);
  HbInputMouseMove(x, wr.top + cr.bottom + 50);  // past the end of the track
  HbInputMouseButton(VK_LBUTTON, FALSE, x, wr.top + cr.bottom + 50);
  HbPumpMessages();
  EXPECT_EQ(top(), kRows - per_page());
  // Letting go of the button must end the drag; a capture left behind would keep drawing mouse
  // input to the list.
  EXPECT_EQ(GetCapture(), nullptr);
  // A 16-bit thumb position from elsewhere still scrolls.
  SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1234), 0);
  EXPECT_EQ(top(), 1234);
}

// Every pixel of a window's client area.
std::vector<COLORREF> pixels(HWND hwnd) {
  RECT cr{};
  GetClientRect(hwnd, &cr);
  std::vector<COLORREF> out;
  HDC dc = GetDC(hwnd);
  // Pixels are stored row by row, so two results are equal only if the pictures match pixel for
  // pixel.
  for (int y = 0; y < cr.bottom; ++y)
    for (int x = 0; x < cr.right; ++x) out.push_back(GetPixel(dc, x, y));
  ReleaseDC(hwnd, dc);
  return out;
}

TEST_F(OwnerData, ALineScrollPaintsOnlyTheUncoveredRows) {
  // A selected, focused row and the grid lines give the shifted picture details that would show up
  // if misplaced.
  set_state(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES);
  repaint(list);
  recording().clear();
  SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
  UpdateWindow(list);
  auto asked = notes_of(LVN_GETDISPINFOA);
  ASSERT_FALSE(asked.empty());
  // After one line down, the row that was cut off is the last full row, top() + per_page() - 1,
  // and must be completed; a new partial row may follow it. Rows above are moved as pixels without
  // asking the parent.
  for (auto& n : asked) EXPECT_GE(row_of(n), top() + per_page() - 1);
  auto scrolled = pixels(list);
  repaint(list);
  EXPECT_TRUE(scrolled == pixels(list)) << "the scrolled picture differs from a full repaint";
  // A page or more at once paints everything again.
  recording().clear();
  SendMessageA(list, WM_VSCROLL, SB_PAGEDOWN, 0);
  UpdateWindow(list);
  EXPECT_GT(static_cast<int>(notes_of(LVN_GETDISPINFOA).size()), per_page());
}

}  // namespace
