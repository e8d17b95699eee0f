// The side bar's column: where panes rest, how they slide, the scroll range
// and scrolling by the scroll bar and the wheel.
#include <algorithm>
#include <vector>

#include "bar_fixture.h"

namespace {

using pbtest::bar_test;

TEST_F(bar_test, CollapsedPanesRestInAColumn) {
  make_bar();
  const WPARAM a = insert(1, "A"), b = insert(1, "B");
  RECT client{};
  GetClientRect(bar, &client);
  const RECT ra = pane_of(a)->get_rect(), rb = pane_of(b)->get_rect();
  EXPECT_EQ(ra.left, 10);
  EXPECT_EQ(ra.top, 10);
  EXPECT_EQ(ra.right, client.right - 10);
  EXPECT_EQ(ra.bottom, 34);
  EXPECT_EQ(rb.top, 47);
  EXPECT_EQ(rb.bottom, 71);
  EXPECT_EQ(cont()->content_height, 84);
  EXPECT_EQ(cont()->animating, 0);
}

TEST_F(bar_test, ANarrowerBarReplacesItsPanesAtOnce) {
  make_bar();
  const WPARAM a = insert(1, "A"), b = insert(2, "B");
  panebar_metrics m{};
  m.mask = METRICS_WIDTH;
  m.width = 150;
  send(PANEBAR_SET_METRICS, reinterpret_cast<WPARAM>(&m));
  RECT client{};
  GetClientRect(bar, &client);
  ASSERT_EQ(client.right, 150);
  EXPECT_EQ(pane_of(a)->get_rect().right, 140);
  EXPECT_EQ(pane_of(b)->get_rect().right, 140);
  EXPECT_EQ(pane_of(b)->get_rect().top, 47);
  EXPECT_EQ(cont()->animating, 0);
}

TEST_F(bar_test, ExpandingAWindowPaneSlidesThePanesBelow) {
  make_bar();
  const WPARAM hosting = insert(3, "Window", 2, 76);
  const WPARAM below = insert(1, "Below");
  run_animation();
  ASSERT_EQ(pane_of(below)->get_rect().top, 47);

  panebar_pane_info expand{};
  expand.mask = PANE_INFO_TYPE | PANE_INFO_STATE;
  expand.type = 3;
  expand.state = 0;
  send_ptr(PANEBAR_SET_PANE_INFO, hosting, &expand);
  EXPECT_EQ(pane_of(hosting)->measure(), 76);
  ASSERT_EQ(cont()->animating, 1);
  std::vector<int> tops;
  for (int tick = 0; cont()->animating && tick < 500; ++tick) {
    HbClockAdvance(10);
    HbPumpMessages();
    tops.push_back(pane_of(below)->get_rect().top);
  }
  EXPECT_EQ(cont()->animating, 0);
  ASSERT_GT(tops.size(), 2u);  // in steps, not at once
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_GE(tops[i], tops[i - 1]);
  EXPECT_EQ(pane_of(hosting)->get_rect().bottom, 86);
  EXPECT_EQ(tops.back(), 86 + 13);
  // The timer is gone: time passing moves nothing.
  HbClockAdvance(100);
  HbPumpMessages();
  EXPECT_EQ(pane_of(below)->get_rect().top, 99);
}

// A bar 150 high with three expanded panes of four buttons: an overflow.
class scrolling : public bar_test {
 protected:
  std::vector<WPARAM> panes;
  void fill() {
    make_bar(300, 150);
    for (int p = 0; p < 3; ++p) {
      panes.push_back(insert(1, "Tasks", 0));
      for (int i = 0; i < 4; ++i) add_button(panes.back(), 100 + i, "Do something");
    }
    run_animation();
  }
  int limit() const {
    RECT client{};
    GetClientRect(bar, &client);
    return cont()->content_height - client.bottom;
  }
};

TEST_F(scrolling, RangeOnlyWhileTheColumnOverflows) {
  fill();
  ASSERT_GT(limit(), 0);
  int low = -1, high = -1;
  GetScrollRange(bar, SB_VERT, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, limit());

  send(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
  EXPECT_EQ(cont()->scroll_pos, 10);
  send(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000));
  EXPECT_EQ(cont()->scroll_pos, limit());
  send(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0));
  EXPECT_EQ(cont()->scroll_pos, std::max(0, limit() - 150));
  send(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0));
  send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)));
  EXPECT_EQ(cont()->scroll_pos, 10);
  send(WM_MOUSEWHEEL, MAKEWPARAM(0, 240));
  EXPECT_EQ(cont()->scroll_pos, 0);
  send(WM_MOUSEWHEEL, MAKEWPARAM(0, 240));
  EXPECT_EQ(cont()->scroll_pos, 0);  // never above the top
  send(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));

  send(PANEBAR_REMOVE_PANE, panes[2]);
  send(PANEBAR_REMOVE_PANE, panes[1]);
  send(PANEBAR_REMOVE_ALL_BUTTONS, panes[0]);
  run_animation();
  GetScrollRange(bar, SB_VERT, &low, &high);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(cont()->scroll_pos, 0);
}

// The scroll bar as a person uses it: the arrows move the column a line,
// the track a window's height, and the thumb dragged to the bar's end
// shows the last pane whole.
TEST_F(scrolling, ClicksAndADraggedThumbScrollTheColumn) {
  fill();
  RECT bar_rect{}, client{};
  GetWindowRect(bar, &bar_rect);
  GetClientRect(bar, &client);
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  const int x = bar_rect.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
  const int up = bar_rect.top + arrow / 2, down = bar_rect.top + client.bottom - arrow / 2;
  ASSERT_GT(limit(), client.bottom + 20);
  auto click = [&](int y) {
    HbInputClick(VK_LBUTTON, x, y);
    HbPumpMessages();
  };
  click(down);
  EXPECT_EQ(cont()->scroll_pos, 10);
  EXPECT_EQ(GetScrollPos(bar, SB_VERT), 10);
  click(down);
  click(up);
  EXPECT_EQ(cont()->scroll_pos, 10);
  click(down - arrow);  // the track under the thumb
  EXPECT_EQ(cont()->scroll_pos, 10 + client.bottom);
  EXPECT_EQ(GetScrollPos(bar, SB_VERT), 10 + client.bottom);

  // The thumb (the least size, as the range has no page) where the position puts it.
  const int track = client.bottom - 2 * arrow, thumb = std::max(8, arrow);
  const int thumb_middle =
      bar_rect.top + arrow + (track - thumb) * cont()->scroll_pos / (limit() + 1) + thumb / 2;
  HbInputMouseButton(VK_LBUTTON, TRUE, x, thumb_middle);
  HbInputMouseMove(x, down);
  HbInputMouseButton(VK_LBUTTON, FALSE, x, down);
  HbPumpMessages();
  EXPECT_EQ(cont()->scroll_pos, limit());
  EXPECT_EQ(GetScrollPos(bar, SB_VERT), limit());
  const RECT last = pane_of(panes.back())->get_rect();
  EXPECT_LE(last.bottom - cont()->scroll_pos, client.bottom) << "the last pane shows whole";
  EXPECT_GE(last.top - cont()->scroll_pos, 0);
}

}  // namespace
