// The scroll bar control: range, position and page, and what clicks and
// keys tell the parent.
#include <gtest/gtest.h>

#include "control_test_util.h"

using namespace ctest;

namespace {

TEST(ScrollBar, RangePositionAndPage) {
  HWND p = make_parent();
  HWND sb = make_control(p, WC_SCROLLBARA, "", SBS_VERT, 50, 10, 10, 17, 200);
  SendMessageA(sb, SBM_SETRANGE, 0, 50);
  EXPECT_EQ(SendMessageA(sb, SBM_SETPOS, 20, TRUE), 0);
  EXPECT_EQ(SendMessageA(sb, SBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(SendMessageA(sb, SBM_SETPOS, 99, TRUE), 20);
  EXPECT_EQ(SendMessageA(sb, SBM_GETPOS, 0, 0), 50);  // clamped
  SCROLLINFO si{sizeof si, SIF_PAGE | SIF_RANGE | SIF_POS, 0, 99, 10, 95, 0};
  SendMessageA(sb, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  SendMessageA(sb, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.nPos, 90);  // the last page starts at max - page + 1
  EXPECT_EQ(got.nPage, 10u);
  int lo = -1, hi = -1;
  SendMessageA(sb, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 99);
  DestroyWindow(p);
}

TEST(ScrollBar, ClicksAndKeysTellTheParent) {
  HWND p = make_parent();
  HWND sb = make_control(p, WC_SCROLLBARA, "", SBS_VERT, 51, 10, 10, 17, 200);
  SendMessageA(sb, SBM_SETRANGE, 0, 100);
  SendMessageA(sb, SBM_SETPOS, 50, FALSE);
  for (int y : {3, 196, 30, 180}) hbtest::click(sb, {8, y});
  SendMessageA(sb, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(codes(WM_VSCROLL), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEUP,
                                                 SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}));
  for (const auto& n : recording().received(WM_VSCROLL)) EXPECT_EQ(n.id, 51);
  HWND h = make_control(p, WC_SCROLLBARA, "", SBS_HORZ, 52, 50, 10, 200, 17);
  SendMessageA(h, SBM_SETRANGE, 0, 10);
  recording().clear();
  hbtest::click(h, {3, 8});
  EXPECT_EQ(codes(WM_HSCROLL), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
  DestroyWindow(p);
}

}  // namespace
