// Window geometry, positions, showing and scrolling.
#include <gtest/gtest.h>

#include <hb_testing.h>
#include "hb_pictures.h"
#include "hb_recording.h"

using namespace hbtest;

namespace {

// Exercises windows through the Win32 calls a program would make and compares the rectangles,
// states and messages that come back. The recording is shared by the tests: the fixture registers
// the recording classes and resets it before a test body runs, and tests that check exact messages
// clear it again just before the call they look at. ScrollBarPress builds on this fixture with a
// ready scroll bar, queues mouse input at it and pumps messages before reading what the window
// heard. Screen size, foreground lock time-out and virtual clock outlive a single window, so the
// tests that change them put them back.
class GeometryScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
  }
};

TEST_F(GeometryScroll, FrameAndCaptionMakeWindowAndClientDiffer) {
  struct row {
    DWORD style, ex_style;
    // Expected frame loss, for both sides together: the first row has 4 pixels on each side, so 8
    // across, and a 19 pixel caption on top, so 8 + 19 = 27 down.
    int dx, dy;  // window size minus client size
  };
  const row rows[] = {
      {WS_OVERLAPPEDWINDOW, 0, 2 * 4, 2 * 4 + 19},
      {WS_POPUP | WS_CAPTION, 0, 2 * 3, 2 * 3 + 19},
      {WS_POPUP | WS_BORDER, 0, 2, 2},
      {WS_POPUP, WS_EX_CLIENTEDGE, 4, 4},
      {WS_POPUP, 0, 0, 0},
  };
  for (auto& r : rows) {
    HWND w =
        CreateWindowExA(r.ex_style, kRecordingClass, "", r.style, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    EXPECT_EQ(wr.right - wr.left, 300);
    // A client rectangle starts at 0,0, so its right and bottom are already the client's width and
    // height.
    EXPECT_EQ(300 - cr.right, r.dx) << std::hex << r.style;
    EXPECT_EQ(200 - cr.bottom, r.dy) << std::hex << r.style;
    // The way back: growing the client rectangle by the same styles has to give the window's width
    // again, so both calculations must agree on the frame.
    RECT adj = cr;
    AdjustWindowRectEx(&adj, r.style, FALSE, r.ex_style);
    EXPECT_EQ(adj.right - adj.left, 300);
    DestroyWindow(w);
  }
}

TEST_F(GeometryScroll, AMenuBarTakesRoomFromTheClient) {
  HWND w = make_window(WS_OVERLAPPEDWINDOW, nullptr, 0, "m", 0, 0, 300, 200);
  RECT before, after;
  GetClientRect(w, &before);
  // Any menu bar height shows up as lost client height only, so the client is measured before and
  // after this one change.
  SetWindowLongPtrA(w, GWLP_ID, 0x1234);  // what SetMenu does
  GetClientRect(w, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  DestroyWindow(w);
}

TEST_F(GeometryScroll, MappingFollowsTheParentChain) {
  HWND top = make_window(WS_OVERLAPPEDWINDOW, nullptr, 0, "t", 100, 50, 400, 300);
  HWND child = make_window(WS_CHILD, top, 1, "c", 10, 20, 100, 100);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  // Window origin, plus the frame of 4, plus the child's offset: 100 + 4 + 10 = 114. Down the
  // screen the caption counts too: 50 + 4 + 19 + 20 = 97. The child has no frame of its own to
  // add.
  EXPECT_EQ(p.x, 100 + 4 + 10);
  EXPECT_EQ(p.y, 50 + 4 + 19 + 20);
  ScreenToClient(top, &p);
  // Taking off the top window's client origin, 104 and 73, leaves 114 - 104 = 10 and 97 - 73 = 20,
  // the child's place in its parent.
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(child, top, pts, 2);
  // Mapping between two windows skips the screen: 5 + 10 = 15 and 5 + 20 = 25. The second point is
  // checked to see that the whole array is mapped.
  EXPECT_EQ(pts[1].x, 15);
  EXPECT_EQ(pts[1].y, 25);
  DestroyWindow(top);
}

TEST_F(GeometryScroll, SetWindowPosMovesResizesAndRestacks) {
  HWND top = make_window(WS_POPUP, nullptr, 0, "t", 0, 0, 400, 300);
  HWND a = make_window(WS_CHILD, top, 1);
  HWND b = make_window(WS_CHILD, top, 2);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);  // newest on top
  // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the order of the siblings
  // changes.
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  // Drops the messages of creation and restacking, since the list below is compared whole, in its
  // exact order.
  recording().clear();
  MoveWindow(a, 5, 6, 70, 80, TRUE);
  auto m = recording().messages(a);
  EXPECT_EQ(m, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  RECT r;
  GetClientRect(a, &r);
  EXPECT_EQ(r.right, 70);
  recording().clear();
  MoveWindow(a, 5, 6, 70, 80, TRUE);  // no change: no WM_SIZE/WM_MOVE
  m = recording().messages(a);
  EXPECT_EQ(std::count(m.begin(), m.end(), static_cast<UINT>(WM_SIZE)), 0);
  EXPECT_EQ(std::count(m.begin(), m.end(), static_cast<UINT>(WM_MOVE)), 0);
  DestroyWindow(top);
}

TEST_F(GeometryScroll, ShowAndHideSendShowWindow) {
  HWND w = make_window(WS_POPUP);
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
  // false here, true for the hide below.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(w));
  recording().clear();
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  auto m = recording().messages(w);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.front(), static_cast<UINT>(WM_SHOWWINDOW));
  EXPECT_FALSE(IsWindowVisible(w));
  HWND c = make_window(WS_CHILD | WS_VISIBLE, w, 1);
  EXPECT_FALSE(IsWindowVisible(c));  // its parent is hidden
  // EnableWindow returns whether the window was disabled before: false while it was still enabled,
  // true when it is enabled again.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
  DestroyWindow(w);
}

TEST_F(GeometryScroll, ScrollBarAppearsAndShrinksTheClient) {
  HWND w = make_window(WS_POPUP, nullptr, 0, "s", 0, 0, 200, 100);
  std::vector<int> widths;
  // Notes the client width carried by each WM_SIZE, so the test sees how often the client was
  // resized as well as to what. The comma expression stores the result 0 and then returns true.
  recording().answer(WM_SIZE, [&](HWND, UINT, WPARAM, LPARAM lp, LRESULT* r) {
    widths.push_back(LOWORD(lp));
    return *r = 0, true;
  });
  // Range 0..99, page 10 and a position of 500, far beyond the end: the last reachable position is
  // 99 - 10 + 1 = 90.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90);  // clamped to max - page + 1
  EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_VSCROLL);
  // Exactly one resize, for the bar's appearance. The assertion also guards the index on the next
  // line.
  ASSERT_EQ(widths.size(), 1u);
  EXPECT_EQ(widths[0], 200 - GetSystemMetrics(SM_CXVSCROLL));
  // Returns the position before the change, which is the clamped 90 and not the 500 asked for.
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 3, TRUE), 90);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 3);
  int lo = -1, hi = -1;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 99);
  // A page that covers the range hides the bar again.
  si.fMask = SIF_PAGE;
  // With only SIF_PAGE in the mask the range stays 0..99 and the 500 still in nPos is not read. A
  // page of 100 covers all 100 values, leaving nothing to scroll.
  si.nPage = 100;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtrA(w, GWL_STYLE) & WS_VSCROLL);
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(widths[1], 200);
  DestroyWindow(w);
}

// A bar shows its thumb's new place at once, without a paint of the window;
// a change that leaves the thumb's pixels as they were draws nothing.
TEST_F(GeometryScroll, TheBarIsDrawnAgainOnlyWhenItsThumbMoves) {
  HWND w = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "s", 0, 0, 200, 100);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  // The middle column of the bar, which stands at the window's right edge.
  const int x = 200 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  const COLORREF mark = RGB(255, 0, 0);
  // Paints over the bar in a colour of its own, so that any later drawing of the bar shows as lost
  // marks. It needs the window DC, as the bar lies outside the client area.
  auto mark_bar = [&] {
    HDC dc = GetWindowDC(w);
    HBRUSH red = CreateSolidBrush(mark);
    RECT bar{x - 2, 0, x + 2, 100};
    FillRect(dc, &bar, red);
    DeleteObject(red);
    ReleaseDC(w, dc);
  };
  // Counts the rows of the middle column that still have the mark: 100 means nothing was drawn, 0
  // means the bar was drawn over its full height.
  auto marks = [&] {
    const picture p = picture_of(w);
    int n = 0;
    for (int y = 0; y < 100; ++y) n += p.pixel(x, y) == mark;
    return n;
  };

  mark_bar();
  ASSERT_EQ(marks(), 100);
  si.fMask = SIF_RANGE;
  // With 16 pixel arrows the track is 68 pixels, and a page of 10 in 100 or 101 values would be
  // under 7 pixels. Both are below the least thumb size, so the thumb's pixels do not change.
  si.nMax = 100;  // the thumb keeps its least size at the top
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_EQ(marks(), 100);

  si.fMask = SIF_POS;
  // Moves the thumb more than half way down its track, so the bar must be drawn again, arrows
  // included.
  si.nPos = 50;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_EQ(marks(), 0);
  DestroyWindow(w);
}

TEST_F(GeometryScroll, MetricsFollowTheScreenHook) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  HbSetScreenSize(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 600);
  // Later tests in this process expect the default size, so it is put back before the remaining
  // checks.
  HbSetScreenSize(1280, 1024);
  NONCLIENTMETRICSA ncm{};
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0));  // cbSize not set
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, "MS Shell Dlg");
  // A negative height gives the character height, here 11 pixels, rather than the height of the
  // cell.
  EXPECT_EQ(ncm.lfMessageFont.lfHeight, -11);
  EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
}

TEST_F(GeometryScroll, ForegroundLockTimeoutIsKeptAndReadBack) {
  // The setting is not tied to a window, so its value is kept here and written back at the end.
  DWORD before = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &before, 0));
  const struct {
    DWORD set;
  } cases[] = {{0}, {1}, {200000}, {0xFFFFFFFF}};
  for (const auto& c : cases) {
    // The new value travels in the pointer argument itself, not behind it. Going through uintptr_t
    // widens it without a sign, so 0xFFFFFFFF keeps its value.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                                      reinterpret_cast<PVOID>(static_cast<uintptr_t>(c.set)), SPIF_SENDCHANGE));
    // Starts at a value that no case sets, so a call that reports success without writing would
    // fail the comparison.
    DWORD value = 7;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &value, 0));
    EXPECT_EQ(value, c.set);
  }
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0));
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(static_cast<uintptr_t>(before)), 0);
}

TEST_F(GeometryScroll, EnumerationAndSearch) {
  HWND top = make_window(WS_POPUP, nullptr, 0, "searchme");
  HWND c1 = make_window(WS_CHILD, top, 1, "one");
  HWND c2 = make_window(WS_CHILD, c1, 2, "two");
  std::vector<HWND> seen;
  // A callback without captures gets its vector through the LPARAM. The comma expression returns
  // TRUE after the push, which keeps the enumeration going.
  EnumChildWindows(
      top, [](HWND h, LPARAM lp) { return reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h), TRUE; },
      reinterpret_cast<LPARAM>(&seen));
  // The grandchild is listed too, after its own parent.
  EXPECT_EQ(seen, (std::vector<HWND>{c1, c2}));
  EXPECT_EQ(FindWindowExA(top, nullptr, nullptr, "one"), c1);
  // Unlike the direct child found above, this window is two levels down; the search by title and
  // the one by control id both have to descend.
  EXPECT_EQ(HbFindWindow(nullptr, "two"), c2);
  EXPECT_EQ(HbFindControl(top, 2), c2);
  EXPECT_TRUE(IsChild(top, c2));
  EXPECT_EQ(GetAncestor(c2, GA_ROOT), top);
  bool found = false;
  std::pair<HWND, bool*> ctx{top, &found};
  // Other top-level windows may exist, so the test only asks whether its own is among those
  // listed.
  EnumWindows(
      [](HWND h, LPARAM lp) {
        auto* c = reinterpret_cast<std::pair<HWND, bool*>*>(lp);
        if (h == c->first) *c->second = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  EXPECT_TRUE(found);
  DestroyWindow(top);
}

}  // namespace

namespace {

TEST_F(GeometryScroll, DefaultPlacementOnlyForOverlappedWindows) {
  HWND over = CreateWindowExA(0, kRecordingClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                              nullptr, nullptr, nullptr);
  HWND popup = CreateWindowExA(0, kRecordingClass, "", WS_POPUP, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                               nullptr, nullptr);
  RECT a, b;
  GetWindowRect(over, &a);
  GetWindowRect(popup, &b);
  EXPECT_GT(a.right - a.left, 0);
  EXPECT_GT(a.bottom - a.top, 0);
  // CW_USEDEFAULT is no coordinate for a popup: its position and size become 0 instead of a
  // default placement.
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right - b.left, 0);
  DestroyWindow(over);
  DestroyWindow(popup);
}

}  // namespace

namespace {

// SetWindowPlacement from each starting state: where the window stands,
// what GetWindowPlacement reports, and where the next SW_RESTORE takes it.
TEST_F(GeometryScroll, SetWindowPlacementHonoursItsFlags) {
  enum state { normal, minimized, maximized };
  struct row {
    const char* name;
    state start;
    UINT flags;
    UINT show;
    state placed;
    // What GetWindowPlacement gives back, which can be less than was set: WPF_RESTORETOMAXIMIZED
    // with SW_SHOWNORMAL is reported as 0.
    UINT reported_flags;
    state restored;
  };
  constexpr UINT kMin = WPF_SETMINPOSITION, kMax = WPF_RESTORETOMAXIMIZED;
  const row rows[] = {
      {"normal", normal, 0, SW_SHOWNORMAL, normal, 0, normal},
      {"maximized, restores to the new normal", normal, 0, SW_SHOWMAXIMIZED, maximized, 0, normal},
      {"still maximized", maximized, 0, SW_SHOWMAXIMIZED, maximized, 0, normal},
      {"minimized at its position", normal, kMin, SW_SHOWMINIMIZED, minimized, kMin, normal},
      {"minimized, restores maximized", normal, kMin | kMax, SW_SHOWMINIMIZED, minimized, kMin | kMax, maximized},
      {"restore-to-maximized only with a minimized show", normal, kMax, SW_SHOWNORMAL, normal, 0, normal},
      {"from maximized to normal", maximized, 0, SW_SHOWNORMAL, normal, 0, normal},
  };
  // Differs from the 100 x 80 at 0,0 the window is created with, so a placement that was ignored
  // cannot pass.
  const RECT kNormal{40, 50, 340, 250};
  const POINT kMinAt{7, 600};
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  auto state_of = [](HWND w) { return IsIconic(w) ? minimized : IsZoomed(w) ? maximized : normal; };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "p", 0, 0, 100, 80);
    if (r.start == maximized) ShowWindow(w, SW_SHOWMAXIMIZED);
    WINDOWPLACEMENT in{sizeof in, r.flags, r.show, kMinAt, {3, 4}, kNormal};
    ASSERT_TRUE(SetWindowPlacement(w, &in));
    EXPECT_EQ(state_of(w), r.placed);
    RECT at;
    GetWindowRect(w, &at);
    if (r.placed == normal) {
      EXPECT_TRUE(same(at, kNormal));
    }
    if (r.placed == minimized) {
      EXPECT_TRUE(at.left == kMinAt.x && at.top == kMinAt.y);
    }
    WINDOWPLACEMENT out{};
    // The length has to be filled in before the call, as it tells which structure the caller
    // passes.
    out.length = sizeof out;
    ASSERT_TRUE(GetWindowPlacement(w, &out));
    EXPECT_EQ(out.flags, r.reported_flags);
    // Holds in every state: a minimized or maximized window still reports the rectangle it will
    // have when normal.
    EXPECT_TRUE(same(out.rcNormalPosition, kNormal));
    if (r.flags & kMin) {
      EXPECT_TRUE(out.ptMinPosition.x == kMinAt.x && out.ptMinPosition.y == kMinAt.y);
    }
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(state_of(w), r.restored);
    if (r.restored == maximized) {
      // Only the next restore: minimized again, it comes back normal.
      ShowWindow(w, SW_MINIMIZE);
      ShowWindow(w, SW_RESTORE);
      EXPECT_EQ(state_of(w), normal);
    }
    GetWindowRect(w, &at);
    if (state_of(w) == normal) {
      EXPECT_TRUE(same(at, kNormal));
    }
    DestroyWindow(w);
  }
  // Cleared first, so the code read below can only come from the refused call.
  SetLastError(0);
  EXPECT_FALSE(SetWindowPlacement(nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace

namespace {

// A window 200 x 100 whose vertical bar scrolls 0..99 by pages of 10, at 40:
// the arrows are the bar's first and last 16 pixels, the thumb 39..55.
class ScrollBarPress : public GeometryScroll {
 protected:
  HWND w = nullptr;
  // Middle of the bar, the x of every press in these tests.
  const int x = 200 - GetSystemMetrics(SM_CXVSCROLL) / 2;

  void SetUp() override {
    // The base comes first: it registers the class the window below is made from.
    GeometryScroll::SetUp();
    w = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "s", 0, 0, 200, 100);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 40, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    // Delivers what creating and showing the window left in the queue, so that clearing afterwards
    // leaves only what a test causes.
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(w); }

  // The scroll codes the window heard, with the position of the thumb's.
  std::vector<std::pair<int, int>> heard() const {
    std::vector<std::pair<int, int>> out;
    for (const message& m : recording().received(WM_VSCROLL, w)) {
      const int code = LOWORD(m.wparam);
      // The high word is a position only for the two thumb codes; for the others 0 is put in, so
      // the expected lists need not depend on it.
      out.emplace_back(code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? HIWORD(m.wparam) : 0);
    }
    return out;
  }
};

using heard_codes = std::vector<std::pair<int, int>>;

TEST_F(ScrollBarPress, ArrowsAndTrackScrollByLinesAndPages) {
  struct row {
    const char* what;
    int y;
    bool twice;  // a double click
    heard_codes expected;
  };
  // The heights follow from the bar's layout: 5 is in the up arrow (0..16), 25 in the track above
  // the thumb (16..39), 70 in the track below it (55..84) and 90 in the down arrow (84..100).
  const row rows[] = {
      {"down arrow", 90, false, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {"up arrow", 5, false, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
      {"track below the thumb", 70, false, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {"track above the thumb", 25, false, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
      {"down arrow twice quickly", 90, true,
       {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    recording().clear();
    if (r.twice)
      HbInputDoubleClick(VK_LBUTTON, x, r.y);
    else
      HbInputClick(VK_LBUTTON, x, r.y);
    HbPumpMessages();
    EXPECT_EQ(heard(), r.expected);
    EXPECT_EQ(recording().count(WM_NCLBUTTONUP, w), 0u) << "the release ends the press";
  }
}

// A bar with both arrows disabled takes no press; one disabled arrow
// leaves the rest of the bar working.
TEST_F(ScrollBarPress, DisabledArrowsTakeNoPress) {
  EnableScrollBar(w, SB_VERT, ESB_DISABLE_DOWN);
  HbInputClick(VK_LBUTTON, x, 90);
  HbInputClick(VK_LBUTTON, x, 5);
  HbPumpMessages();
  // Only the press at 5 is heard; the one at 90 hit the disabled arrow.
  EXPECT_EQ(heard(), (heard_codes{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
  recording().clear();
  EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH);
  HbInputClick(VK_LBUTTON, x, 5);
  // A press on the track, to show that disabling both arrows silences the whole bar.
  HbInputClick(VK_LBUTTON, x, 70);
  HbPumpMessages();
  EXPECT_TRUE(heard().empty());
}

// The thumb follows the mouse until the release and ends where it was let go.
TEST_F(ScrollBarPress, TheThumbDraggedTracksTheMouse) {
  // 52 free pixels of track for 90 positions.
  HbInputMouseMove(x, 45);
  HbPumpMessages();
  // Forgets the move onto the thumb, which came before the press; otherwise it could count among
  // the WM_NCMOUSEMOVE checked at the end.
  recording().clear();
  HbInputMouseButton(VK_LBUTTON, TRUE, x, 45);
  HbInputMouseMove(x, 45 + 13);
  HbInputMouseMove(x, 45 + 26);
  HbInputMouseMove(x, 99);  // past the track's end: the last position
  HbInputMouseButton(VK_LBUTTON, FALSE, x, 99);
  HbPumpMessages();
  // 13 of 52 pixels are a quarter of the 90 positions, 22.5, so from 40 the thumb reads 62; 26
  // pixels are half, 45, which gives 85. The move to 99 would go beyond 90 and is held there, and
  // the release repeats that last position.
  EXPECT_EQ(heard(), (heard_codes{{SB_THUMBTRACK, 62},
                                  {SB_THUMBTRACK, 85},
                                  {SB_THUMBTRACK, 90},
                                  {SB_THUMBPOSITION, 90},
                                  {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(recording().count(WM_NCMOUSEMOVE, w), 0u) << "the mouse was the thumb's";
  EXPECT_EQ(GetCapture(), nullptr);
}

// A press held on an arrow scrolls again after 200 ms, then every 50 ms.
TEST_F(ScrollBarPress, AHeldArrowRepeatsUntilReleased) {
  // Time moves only when the handler below advances it, so the repeats need no real waiting and
  // their number is exact.
  HbClockSetVirtual(TRUE);
  int lines = 0;
  recording().answer(WM_VSCROLL, [&](HWND, UINT, WPARAM wp, LPARAM, LRESULT* r) {
    // SB_ENDSCROLL arrives as WM_VSCROLL as well and must not count as a line.
    if (LOWORD(wp) == SB_LINEDOWN) {
      ++lines;
      // Drives the press from inside its own notifications: the first line at 0 ms leads to one at
      // 200, that to one at 250, and the third lets the button go. Without that release the arrow
      // would stay held.
      if (lines == 1) HbClockAdvance(200);
      if (lines == 2) HbClockAdvance(50);
      if (lines == 3) HbInputMouseButton(VK_LBUTTON, FALSE, x, 90);
    }
    return *r = 0, true;
  });
  HbInputMouseButton(VK_LBUTTON, TRUE, x, 90);
  HbPumpMessages();
  // Back to the real clock before the check, so that later tests do not run on a stopped one.
  HbClockSetVirtual(FALSE);
  EXPECT_EQ(heard(), (heard_codes{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

}  // namespace
