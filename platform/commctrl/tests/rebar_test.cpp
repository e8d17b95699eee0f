// The rebar: one band holding the viewer's toolbar, the bar's height from
// its bands and the notice of each change, its children's notifications
// and commands at its parent, and a subclass painting its background.
#include <gtest/gtest.h>

#include "bars_test_util.h"

using namespace barstest;

namespace {

class Rebar : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    frame = make_parent(600, 300);
    v = make_viewer_bars(frame);
    ASSERT_TRUE(v.rebar);
    ASSERT_TRUE(v.toolbar);
  }
  void TearDown() override { DestroyWindow(frame); }

  RECT place_of(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HWND frame = nullptr;
  viewer_bars v;
};

TEST_F(Rebar, OneBandHoldsTheToolbarAndTheBarIsAsHighAsTheBand) {
  // The toolbar made itself as high as its buttons (32); the band takes that
  // and eight more, and its child edges two above and two below.
  EXPECT_EQ(SendMessageA(v.rebar, RB_GETBANDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(v.rebar, RB_GETBARHEIGHT, 0, 0), 44);
  std::vector<message> changes = recording().notifications(RBN_HEIGHTCHANGE);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].from, v.rebar);
  EXPECT_EQ(changes[0].hwnd, frame);

  // The frame's layout gives the width and asks for the current height; the
  // rebar keeps its bands' height whatever height a move names.
  const struct {
    RECT move;
    RECT rebar, toolbar;
  } cases[] = {
      {{0, 0, 600, 44}, {0, 0, 600, 44}, {2, 2, 598, 42}},
      {{0, 0, 420, 100}, {0, 0, 420, 44}, {2, 2, 418, 42}},
      {{10, 5, 310, 25}, {10, 5, 310, 49}, {2, 2, 298, 42}},
  };
  for (const auto& c : cases) {
    MoveWindow(v.rebar, c.move.left, c.move.top, c.move.right - c.move.left,
               c.move.bottom - c.move.top, TRUE);
    RECT rb = place_of(v.rebar), tb = place_of(v.toolbar);
    EXPECT_EQ(std::vector<LONG>({rb.left, rb.top, rb.right, rb.bottom}),
              std::vector<LONG>({c.rebar.left, c.rebar.top, c.rebar.right, c.rebar.bottom}));
    EXPECT_EQ(
        std::vector<LONG>({tb.left, tb.top, tb.right, tb.bottom}),
        std::vector<LONG>({c.toolbar.left, c.toolbar.top, c.toolbar.right, c.toolbar.bottom}));
  }
  EXPECT_EQ(recording().notifications(RBN_HEIGHTCHANGE).size(), 1u);
}

TEST_F(Rebar, ABandOnANewRowAddsItsHeightAndTellsTheParent) {
  MoveWindow(v.rebar, 0, 0, 600, 44, TRUE);
  recording().clear();
  HWND label = CreateWindowExA(0, "STATIC", "second", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame,
                               nullptr, nullptr, nullptr);
  REBARBANDINFOA band{};
  band.cbSize = REBARBANDINFOA_V3_SIZE;  // the record's older form is taken too
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
  band.fStyle = RBBS_BREAK;
  band.hwndChild = label;
  band.cyMinChild = 20;
  ASSERT_TRUE(SendMessageA(v.rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(&band)));
  EXPECT_EQ(GetParent(label), v.rebar);
  EXPECT_EQ(SendMessageA(v.rebar, RB_GETBANDCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(v.rebar, RB_GETBARHEIGHT, 0, 0), 64);
  EXPECT_EQ(place_of(v.rebar).bottom, 64);
  EXPECT_EQ(place_of(label).top, 44);
  EXPECT_EQ(recording().notifications(RBN_HEIGHTCHANGE).size(), 1u);

  // Records of a size the rebar does not know, and places before the start,
  // are refused.
  band.cbSize = 20;
  EXPECT_FALSE(SendMessageA(v.rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(&band)));
  band.cbSize = sizeof band;
  EXPECT_FALSE(SendMessageA(v.rebar, RB_INSERTBANDA, static_cast<WPARAM>(-2),
                            reinterpret_cast<LPARAM>(&band)));
  EXPECT_EQ(SendMessageA(v.rebar, RB_GETBANDCOUNT, 0, 0), 2);
}

TEST_F(Rebar, ItsChildrensNotificationsAndCommandsReachItsParent) {
  MoveWindow(v.rebar, 0, 0, 600, 44, TRUE);
  recording().answer_notification(NM_CUSTOMDRAW, [](NMHDR*, LRESULT* result) {
    *result = CDRF_NOTIFYITEMDRAW;
    return true;
  });
  recording().clear();
  hbtest::repaint(v.toolbar);
  // The frame's answer went back to the toolbar: it asked for the items.
  std::vector<NMTBCUSTOMDRAW> cds = custom_draws(v.toolbar);
  ASSERT_EQ(cds.size(), 1u + 7);
  EXPECT_EQ(cds[1].nmcd.dwDrawStage, static_cast<DWORD>(CDDS_ITEMPREPAINT));

  hbtest::click(v.toolbar, centre(button_rect(v.toolbar, kExport)));
  std::vector<message> commands = commands_from(v.toolbar);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].hwnd, frame);
  EXPECT_EQ(commands[0].id, kExport);
}

// The viewer's rebar paints a background of its own in WM_ERASEBKGND.
WNDPROC g_rebar_proc = nullptr;
LRESULT CALLBACK green_rebar(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(reinterpret_cast<HDC>(wp), &r, green);
    DeleteObject(green);
    return 1;
  }
  return CallWindowProcA(g_rebar_proc, hwnd, msg, wp, lp);
}

TEST_F(Rebar, ASubclassPaintsTheBackgroundAlsoBehindTheTransparentToolbar) {
  MoveWindow(v.rebar, 0, 0, 600, 44, TRUE);
  g_rebar_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(v.rebar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(green_rebar)));
  hbtest::repaint(v.rebar);
  hbtest::repaint(v.toolbar);
  EXPECT_EQ(hbtest::pixel(v.rebar, 1, 1), RGB(0, 160, 0));     // the edge around the band's child
  EXPECT_EQ(hbtest::pixel(v.rebar, 500, 30), RGB(0, 160, 0));  // right of the buttons
  POINT in_back = centre(button_rect(v.toolbar, kBack));
  EXPECT_EQ(hbtest::pixel(v.toolbar, in_back.x, in_back.y), RGB(0, 160, 0));
  SetWindowLongPtrA(v.rebar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_rebar_proc));
}

}  // namespace
