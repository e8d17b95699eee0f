// The up-down control: ranges and positions, the buddy's text, and what a
// click tells the parent.
#include <gtest/gtest.h>

#include "control_test_util.h"
#include "win/commctrl.h"

using namespace ctest;

namespace {

TEST(UpDown, RangesAndPositionsClamp) {
  HWND p = make_parent();
  HWND ud = make_control(p, UPDOWN_CLASSA, "", 0, 60, 10, 10, 16, 24);
  EXPECT_EQ(SendMessageA(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));  // the platform's default, "up" to 0
  SendMessageA(ud, UDM_SETRANGE32, 1000, 10000000);
  int lo = 0, hi = 0;
  SendMessageA(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 1000);
  EXPECT_EQ(hi, 10000000);
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 1000);  // clamped into the new range
  struct { int set, got; } cases[] = {{5000, 5000}, {99999999, 10000000}, {-4, 1000}};
  for (const auto& c : cases) {
    SendMessageA(ud, UDM_SETPOS32, 0, c.set);
    EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), c.got) << c.set;
  }
  SendMessageA(ud, UDM_SETRANGE, 0, MAKELONG(366, 1));
  EXPECT_EQ(SendMessageA(ud, UDM_GETRANGE, 0, 0), MAKELONG(366, 1));
  DestroyWindow(p);
}

TEST(UpDown, AutoBuddyTakesThePreviousControlAndShowsThePosition) {
  HWND p = make_parent();
  HWND edit = make_control(p, WC_EDITA, "", WS_BORDER, 61, 10, 10, 100, 22);
  HWND ud = make_control(p, UPDOWN_CLASSA, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS,
                         62, 0, 0, 16, 22);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(ud, UDM_GETBUDDY, 0, 0)), edit);
  RECT e, u;
  GetWindowRect(edit, &e);
  GetWindowRect(ud, &u);
  EXPECT_EQ(e.right, u.left);  // the arrows sit against the buddy's right edge
  EXPECT_EQ(e.right - e.left, 84);
  SendMessageA(ud, UDM_SETRANGE32, 1000, 10000000);
  SendMessageA(ud, UDM_SETPOS32, 0, 2500000);
  EXPECT_EQ(text_of(edit), "2500000");
  SetWindowTextA(edit, "4321");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 4321);
  EXPECT_FALSE(error);
  SetWindowTextA(edit, "many");
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 4321);
  EXPECT_TRUE(error);
  DestroyWindow(p);
}

TEST(UpDown, ClicksStepTowardsTheEndsAndTellTheParent) {
  HWND p = make_parent();
  HWND edit = make_control(p, WC_EDITA, "", WS_BORDER, 63, 10, 10, 100, 22);
  HWND ud = make_control(p, UPDOWN_CLASSA, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 64, 0, 0, 16, 22);
  SendMessageA(ud, UDM_SETRANGE32, 1, 366);
  SendMessageA(ud, UDM_SETPOS32, 0, 365);
  hbtest::click(ud, {8, 3});  // up
  hbtest::click(ud, {8, 3});  // up again: already at the top
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 366);
  hbtest::click(ud, {8, 18});  // down
  EXPECT_EQ(text_of(edit), "365");
  EXPECT_EQ(codes(WM_VSCROLL), (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL, SB_ENDSCROLL, SB_THUMBPOSITION,
                                                 SB_ENDSCROLL}));
  SendMessageA(ud, UDM_SETPOS32, 0, 1000);
  EXPECT_EQ(text_of(edit), "366");  // clamped, and thousands apart only past 999
  SendMessageA(ud, UDM_SETRANGE32, 0, 5000);
  SendMessageA(ud, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(text_of(edit), "1,234");
  DestroyWindow(p);
}

}  // namespace
