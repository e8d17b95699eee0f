// The bar in the browser at its default size: the column of its three
// panes overflows, and the scroll bar, pressed with the mouse, brings the
// last pane's items into view.
#include <hb_testing.h>

#include "bar_fixture.h"
#include "hb_pictures.h"

namespace {

using bartest::BarFixture;

class BarScroll : public BarFixture {
 protected:
  // Runs the side bar's slides to their end on the virtual clock.
  void settle() {
    HbClockSetVirtual(TRUE);
    for (int i = 0; i < 200; ++i) {
      HbClockAdvance(10);
      HbPumpMessages();
    }
    HbClockSetVirtual(FALSE);
  }
  int range_end() {
    int low = 0, high = 0;
    GetScrollRange(bar_, SB_VERT, &low, &high);
    return high;
  }
  // A click at a height of the bar's scroll bar, from the bar's top.
  void click_bar(int y) {
    RECT r{};
    GetWindowRect(bar_, &r);
    HbInputClick(VK_LBUTTON, r.right - GetSystemMetrics(SM_CXVSCROLL) / 2, r.top + y);
    settle();
  }
};

TEST_F(BarScroll, TheScrollBarBringsTheActiveContentItemsIntoView) {
  open(nullptr);
  settle();
  RECT client{};
  GetClientRect(bar_, &client);
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  ASSERT_GT(range_end(), 0) << "the panes overflow the browser's default height";
  click_bar(client.bottom - arrow / 2);
  EXPECT_EQ(GetScrollPos(bar_, SB_VERT), 10) << "the arrow scrolls a line";
  click_bar(client.bottom - arrow - 2);
  EXPECT_EQ(GetScrollPos(bar_, SB_VERT), std::min(range_end(), 10 + client.bottom))
      << "the track a page";
  for (int i = 0; i < 20 && GetScrollPos(bar_, SB_VERT) < range_end(); ++i)
    click_bar(client.bottom - arrow / 2);
  EXPECT_EQ(GetScrollPos(bar_, SB_VERT), range_end());
  EXPECT_TRUE(hbtest::matches_reference(bar_, "bar_scrolled_to_active_content"));
  EXPECT_EQ(session_.close(), S_OK);
}

}  // namespace
