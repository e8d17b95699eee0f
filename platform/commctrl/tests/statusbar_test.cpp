// The status bar: made by CreateStatusWindowA along its parent's bottom; the
// viewer's three parts with texts, drawing types and icons read back; its
// height from its font; its place after the parent's WM_SIZE and after a
// move; and the size grip sizing the top-level window.
#include <gtest/gtest.h>

#include <string>

#include "bars_test_util.h"

using namespace barstest;

namespace {

// The frame's client size, from which the expected edges below are worked out: parts ending at kW
// - 380 and kW - 150 end at 220 and 450.
constexpr int kW = 600, kH = 300;

// Each test gets a fresh frame with a status bar as its child, and positions are read in the
// frame's client coordinates so that they compare directly with kW and kH. The bar is made without
// a position or size, so wherever it lands is its own doing.
class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    frame = make_parent(kW, kH);
    bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", frame, 1001);
    ASSERT_TRUE(bar);
  }
  // The frame goes first and takes its child bar with it, so the icon is destroyed only once no
  // bar can still draw it. This runs even when an ASSERT has ended SetUp or the test early.
  void TearDown() override {
    DestroyWindow(frame);
    if (icon) DestroyIcon(icon);
  }

  RECT place() {
    RECT r{};
    GetWindowRect(bar, &r);
    // A RECT is laid out as two POINTs, so mapping 2 points from the screen (the null window)
    // converts both corners at once.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  int height() { return place().bottom - place().top; }
  // A refused SB_GETRECT records a failure but does not stop the test; the caller then gets an
  // empty rectangle.
  RECT part(int i) {
    RECT r{};
    EXPECT_TRUE(
        SendMessageA(bar, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
    return r;
  }

  // A 16 x 16 icon of one colour.
  HICON solid_icon(COLORREF c) {
    HDC screen = GetDC(nullptr);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colour.
    HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, colour);
    RECT all{0, 0, 16, 16};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &all, b);
    DeleteObject(b);
    // The bitmap has to leave the DC before it is used for the icon and deleted, since a bitmap
    // still selected into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);  // all opaque
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    HICON made = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so these are still ours to delete; the icon itself
    // belongs to the caller, who keeps it in the fixture's icon for TearDown to destroy.
    DeleteObject(mask);
    DeleteObject(colour);
    return made;
  }

  HWND frame = nullptr, bar = nullptr;
  HICON icon = nullptr;
};

TEST_F(StatusBar, ThreePartsWithTextsTypesAndAnIconReadBack) {
  EXPECT_EQ(GetDlgCtrlID(bar), 1001);
  RECT p = place();
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.right, kW);
  EXPECT_EQ(p.bottom, kH);

  int rights[] = {kW - 380, kW - 150, kW};
  ASSERT_TRUE(SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
  int back[4] = {};
  // There is room for four edges but only three parts exist: the result is the number of parts,
  // not the room offered. Asked with no room and no array, as below, it still gives the count.
  EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(back)), 3);
  EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>(rights, rights + 3));
  EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 3);

  const struct {
    int part;
    UINT type;
    const char* text;
  } texts[] = {{0, 0, "Ready"}, {1, SBT_NOBORDERS, "Record 3 of 10"}, {2, SBT_POPOUT, "Live"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    // The part's index sits in the low byte and the drawing type in the bits above it, so part 1
    // with SBT_NOBORDERS (0x0100) is sent as 0x0101.
    EXPECT_TRUE(SendMessageA(bar, SB_SETTEXTA, t.part | t.type, reinterpret_cast<LPARAM>(t.text)));
    // The length is in the low word and the drawing type in the high word: "Record 3 of 10" has 14
    // characters, so with SBT_NOBORDERS both queries give 0x0100000E.
    LRESULT expected = MAKELRESULT(std::string(t.text).size(), t.type >> 0);
    EXPECT_EQ(SendMessageA(bar, SB_GETTEXTLENGTHA, t.part, 0), expected);
    char buf[64] = {};
    EXPECT_EQ(SendMessageA(bar, SB_GETTEXTA, t.part, reinterpret_cast<LPARAM>(buf)), expected);
    EXPECT_STREQ(buf, t.text);
  }
  // Parts that do not exist, and the simple mode's text, are refused.
  EXPECT_FALSE(SendMessageA(bar, SB_SETTEXTA, 3, reinterpret_cast<LPARAM>("x")));
  EXPECT_FALSE(SendMessageA(bar, SB_SETTEXTA, 255, reinterpret_cast<LPARAM>("x")));
  EXPECT_EQ(SendMessageA(bar, SB_GETTEXTLENGTHA, 7, 0), 0);

  // Parts side by side up to their right edges; the last stops at the grip.
  int h = height();
  // Each part after the first starts 2 pixels past the edge before it, at 222 and 452. The grip
  // takes a square as wide as the bar is high below its 2-pixel top border: in a bar 22 high the
  // last part would end at 580 rather than 600.
  const struct {
    int part;
    int left, right;
  } places[] = {{0, 0, kW - 380}, {1, kW - 378, kW - 150}, {2, kW - 148, kW - (h - 2)}};
  for (const auto& x : places) {
    RECT r = part(x.part);
    EXPECT_EQ(r.left, x.left) << x.part;
    EXPECT_EQ(r.right, x.right) << x.part;
    EXPECT_EQ(r.top, 2) << x.part;
    EXPECT_EQ(r.bottom, h) << x.part;
  }
  RECT none{};
  EXPECT_FALSE(SendMessageA(bar, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&none)));

  // An icon in the middle part, before its text; none takes it away.
  icon = solid_icon(RGB(0, 0, 255));
  ASSERT_TRUE(icon);
  EXPECT_TRUE(SendMessageA(bar, SB_SETICON, 1, reinterpret_cast<LPARAM>(icon)));
  EXPECT_FALSE(SendMessageA(bar, SB_SETICON, 5, reinterpret_cast<LPARAM>(icon)));
  RECT r1 = part(1);
  hbtest::repaint(bar);
  // The sample is 4 pixels of margin plus half of the icon's 16 in from the part's left edge, so x
  // is 222 + 12 = 234, at mid-height.
  EXPECT_EQ(hbtest::pixel(bar, r1.left + 4 + 8, (r1.top + r1.bottom) / 2), RGB(0, 0, 255));
  EXPECT_TRUE(SendMessageA(bar, SB_SETICON, 1, 0));
  hbtest::repaint(bar);
  // The whole part is searched, not just the sampled point, so an icon redrawn elsewhere in it
  // would also fail.
  EXPECT_FALSE(hbtest::has_color(bar, r1, RGB(0, 0, 255)));
}

TEST_F(StatusBar, ItsHeightFollowsItsFont) {
  int small = height();
  HFONT big =
      CreateFontA(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
  SendMessageA(bar, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  int large = height();
  // The fonts are measured apart from the bar, in a memory DC, to give an independent figure for
  // the growth expected.
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICA small_tm{}, large_tm{};
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  GetTextMetricsA(dc, &small_tm);
  SelectObject(dc, big);
  GetTextMetricsA(dc, &large_tm);
  DeleteDC(dc);
  // The bar counts its text as at least 16 pixels high. With font heights of 13 and 33 the bar
  // would grow by 33 - 16 = 17, not by 20.
  EXPECT_EQ(large - small, large_tm.tmHeight - std::max(16L, static_cast<long>(small_tm.tmHeight)));
  EXPECT_EQ(place().bottom, kH);  // still along the bottom
  // The bar lets go of the font before it is deleted, or it would be left holding a dead handle.
  SendMessageA(bar, WM_SETFONT, 0, FALSE);
  DeleteObject(big);
}

TEST_F(StatusBar, TheParentsSizeMovesItToTheBottomAndAMoveKeepsItsPlace) {
  int h = height();
  // The cases run in order on one bar, each starting from where the last left it. The second
  // therefore expects the first one's rectangle unchanged, though the parent is now smaller, and
  // the fourth expects the height back at h after the third made it 30.
  const struct {
    const char* what;
    RECT parent;   // the parent's new window rectangle
    RECT move;     // a move of the bar first, or empty
    bool forward;  // the parent passes its WM_SIZE on
    RECT expected;
  } cases[] = {
      {"the parent grows and passes its size on",
       {0, 0, 700, 400},
       {},
       true,
       {0, 400 - h, 700, 400}},
      {"the parent shrinks and says nothing", {0, 0, 500, 250}, {}, false, {0, 400 - h, 700, 400}},
      {"the frame places it itself",
       {0, 0, 500, 250},
       {0, 250 - 30, 500, 250},
       false,
       {0, 220, 500, 250}},
      {"the next size the parent passes on", {0, 0, 520, 260}, {}, true, {0, 260 - h, 520, 260}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MoveWindow(frame, c.parent.left, c.parent.top, c.parent.right - c.parent.left,
               c.parent.bottom - c.parent.top, TRUE);
    // An empty move has right equal to left, and the bar is then left where it is.
    if (c.move.right > c.move.left)
      MoveWindow(bar, c.move.left, c.move.top, c.move.right - c.move.left,
                 c.move.bottom - c.move.top, TRUE);
    // The message carries a size of 0 by 0, so the bar can only reach the expected place by asking
    // its parent for the real size.
    if (c.forward) SendMessageA(bar, WM_SIZE, SIZE_RESTORED, 0);
    RECT r = place();
    EXPECT_EQ(
        std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
        std::vector<LONG>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
  }
}

TEST(StatusBarGrip, TheGripSizesASizableTopLevelWindow) {
  HbTestReset(HB_RESET_INPUT);
  // Only the first style has a sizing border; the same drag on the plain pop-up must change
  // nothing.
  const struct {
    DWORD style;
    SIZE grows;
  } cases[] = {{WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 24}}, {WS_POPUP | WS_VISIBLE, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    HWND top = hbtest::make_parent(RECT{50, 50, 450, 350}, c.style);
    HWND bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", top, 1);
    RECT client{}, before{}, after{};
    GetClientRect(bar, &client);
    GetWindowRect(top, &before);
    // Four pixels in from the bottom right corner, which is within the grip.
    POINT grip{client.right - 4, client.bottom - 4};
    hbtest::drag(bar, grip, POINT{grip.x + 40, grip.y + 24});
    GetWindowRect(top, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + c.grows.cx);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + c.grows.cy);
    // The left edge stays put, so the growth came from the right edge and the window was not
    // moved.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(top);
  }
}

}  // namespace

namespace {

// With SBARS_TOOLTIPS a part whose text is cut, or that shows only its icon,
// brings up its tip text under the resting mouse; a part whose text fits
// brings up none.
class StatusTips : public StatusBar {
 protected:
  // Repeats the base set-up instead of calling it, because the bar needs SBARS_TOOLTIPS when it is
  // made. The virtual clock lets tests step over the tip's delay without waiting.
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    HbClockSetVirtual(TRUE);
    frame = make_parent(kW, kH);
    bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | SBARS_TOOLTIPS, "", frame, 1001);
    ASSERT_TRUE(bar);
    // A right edge of -1 runs the last part to the end of the bar.
    int rights[] = {kW - 380, kW - 150, -1};
    SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights));
    // The bar's tips belong to its top-level window.
    for (HWND w = FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr); w && !tips;
         w = FindWindowExA(nullptr, w, TOOLTIPS_CLASSA, nullptr))
      if (GetWindow(w, GW_OWNER) == frame) tips = w;
    ASSERT_TRUE(tips);
  }
  // The clock is made real again here so that later tests do not inherit a stopped one.
  void TearDown() override {
    HbClockSetVirtual(FALSE);
    StatusBar::TearDown();
  }
  // The prefix tells a tip from the part's own text. Without with_icon an icon set earlier stays,
  // and with it the test must have filled icon first.
  void set(int i, const std::string& text, bool with_icon = false) {
    SendMessageA(bar, SB_SETTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(bar, SB_SETTIPTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(("tip: " + text).c_str()));
    if (with_icon) SendMessageA(bar, SB_SETICON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(icon));
  }
  // The tip shown after the mouse rests over a part; empty when none.
  std::string tip_over(int i) {
    RECT r = part(i);
    hbtest::move_mouse(bar, {r.left + 8, (r.top + r.bottom) / 2});
    // The double-click time is a tooltip's default initial delay; pumping then delivers the timer
    // that has come due.
    HbClockAdvance(GetDoubleClickTime());
    HbPumpMessages();
    if (!IsWindowVisible(tips)) return "";
    char buf[256] = {};
    TTTOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = bar;
    // The whole bar is one tool, with its own window as the id, so the same query serves whichever
    // part the mouse is over.
    ti.uId = reinterpret_cast<UINT_PTR>(bar);
    ti.lpszText = buf;
    SendMessageA(tips, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    return buf;
  }
  HWND tips = nullptr;
};

TEST_F(StatusTips, ACutTextOrALoneIconShowsItsTipAndAFittingTextNone) {
  icon = solid_icon(RGB(0, 128, 0));
  const std::string cut = "Cannot prepare log for opening because the database is busy";
  struct row {
    int part;
    std::string text;
    bool with_icon;
    std::string tip;
  };
  // Part 1 comes twice: its long text is cut in the 230 pixels between 220 and 450, then "Open"
  // fits and brings up nothing although the icon is still there. Part 2 has an empty text, so its
  // tip is the bare prefix.
  for (const row& r : {row{1, cut, true, "tip: " + cut}, row{0, "Ready", false, ""}, row{2, "", true, "tip: "},
                       row{1, "Open", true, ""}}) {
    set(r.part, r.text, r.with_icon);
    EXPECT_EQ(tip_over(r.part), r.tip) << r.part << " " << r.text;
    hbtest::move_mouse(frame, {5, 5});  // off the bar: the tip goes
    HbPumpMessages();
  }
  char back[128] = {};
  // The part is in the low word and the buffer's size in the high word. The text last set is kept
  // even though it was never shown.
  SendMessageA(bar, SB_GETTIPTEXTA, MAKEWPARAM(1, sizeof back), reinterpret_cast<LPARAM>(back));
  EXPECT_STREQ(back, "tip: Open");
}

}  // namespace
