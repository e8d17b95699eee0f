// The tab control: tabs inserted and read back, the silent TCM_SETCURSEL,
// switching by click and by arrows with TCN_SELCHANGING refused and
// allowed, TCM_ADJUSTRECT both ways, tab rectangles, the font, and a
// picture of two tabs.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <hb_testing.h>

#include <functional>
#include <string>
#include <vector>

#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"

namespace {

using hbtest::recording;

// Puts a two-tab control in a pop-up parent whose messages are recorded, then drives it by
// messages, clicks and keys. Tests compare the selection and tab rectangles read from the control
// with the notifications that reached the parent. Every test starts with "&Tree" selected at index
// 0 and an empty record, because SetUp pumps and clears whatever creating the control caused.
class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    parent = hbtest::make_parent(RECT{0, 0, 240, 180}, WS_POPUP | WS_VISIBLE);
    tabs = CreateWindowExA(WS_EX_CONTROLPARENT, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_FIXEDWIDTH,
                           0, 0, 200, 160, parent, reinterpret_cast<HMENU>(1003), nullptr, nullptr);
    SendMessageA(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    add(0, "&Tree", 11);
    add(1, "F&avorites", 22);
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  int add(int at, const char* text, LPARAM param) {
    TCITEMA it{};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    // TCITEMA has one non-const text pointer for both reading and writing; an insertion only reads
    // through it.
    it.pszText = const_cast<LPSTR>(text);
    it.lParam = param;
    return static_cast<int>(SendMessageA(tabs, TCM_INSERTITEMA, at, reinterpret_cast<LPARAM>(&it)));
  }
  int cur() { return static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0)); }
  RECT tab_rect(int i) {
    RECT r{};
    SendMessageA(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Gives every WM_NOTIFY code the parent received, in order and unfiltered, so an unexpected
  // notification fails a comparison just as a missing one does.
  std::vector<UINT> tab_codes() {
    std::vector<UINT> out;
    for (const auto& m : recording().received(WM_NOTIFY, parent)) out.push_back(m.code);
    return out;
  }
  HWND parent = nullptr, tabs = nullptr;
};

TEST_F(Tabs, TabsReadBackAndTheFirstIsSelected) {
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(cur(), 0);
  char buf[32] = {};
  TCITEMA it{};
  it.mask = TCIF_TEXT | TCIF_PARAM;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, "F&avorites");
  EXPECT_EQ(it.lParam, 22);
  EXPECT_FALSE(SendMessageA(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&it)));
  // A tab put before the selected one moves the selection along with it.
  EXPECT_EQ(add(0, "New", 33), 0);
  // "&Tree" is still the selected tab, but the insertion before it moved it from index 0 to 1.
  EXPECT_EQ(cur(), 1);
  EXPECT_EQ(add(99, "Last", 44), 3);  // past the end: appended
}

TEST_F(Tabs, SetCurSelIsSilent) {
  // The result is the index selected before, here 0, and not a success flag; a tab that does not
  // exist gives -1 and leaves the selection alone.
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_EQ(cur(), 1);
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 5, 0), -1);
  EXPECT_EQ(cur(), 1);
  EXPECT_TRUE(tab_codes().empty());
}

TEST_F(Tabs, ClicksAndArrowsSwitchAsTheParentAllows) {
  RECT r1 = tab_rect(1);
  POINT second{(r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2};
  struct step {
    const char* what;
    bool refuse;
    std::function<void()> act;
    int cur_after;
    std::vector<UINT> codes;
  };
  // The steps share one control, so each begins with the selection the one before left. A refusal
  // gives TCN_SELCHANGING alone, a completed switch adds TCN_SELCHANGE, and Right on the last tab
  // neither wraps nor notifies.
  const step steps[] = {
      {"click refused", true, [&] { hbtest::click(tabs, second); }, 0, {TCN_SELCHANGING}},
      {"click allowed", false, [&] { hbtest::click(tabs, second); }, 1, {TCN_SELCHANGING, TCN_SELCHANGE}},
      {"click on the selected tab", false, [&] { hbtest::click(tabs, second); }, 1, {}},
      {"Right at the end", false, [&] { hbtest::press(VK_RIGHT); }, 1, {}},
      {"Left refused", true, [&] { hbtest::press(VK_LEFT); }, 1, {TCN_SELCHANGING}},
      {"Left allowed", false, [&] { hbtest::press(VK_LEFT); }, 0, {TCN_SELCHANGING, TCN_SELCHANGE}},
  };
  for (const auto& s : steps) {
    bool refuse = s.refuse;
    // A nonzero result to TCN_SELCHANGING forbids the switch. The comma expression stores refuse
    // as that result and then returns true; refuse is captured by value, since the handler is kept
    // beyond this statement.
    recording().answer_notification(TCN_SELCHANGING, [refuse](NMHDR*, LRESULT* r) { return *r = refuse, true; });
    // Clearing drops the recorded messages but keeps the answer just set, so each step sees only
    // its own codes.
    recording().clear();
    s.act();
    EXPECT_EQ(cur(), s.cur_after) << s.what;
    EXPECT_EQ(tab_codes(), s.codes) << s.what;
  }
  // No step sets the focus itself: it has to come from the clicks, and the arrow keys depend on
  // it.
  EXPECT_EQ(GetFocus(), tabs);
}

TEST_F(Tabs, AdjustRectGoesToTheDisplayAreaAndBack) {
  // The rectangles need not match the control's real 200 x 160; they vary the origin and the size,
  // down to 30 x 30, to show that the margins do not depend on either.
  const RECT windows[] = {{0, 0, 200, 160}, {10, 20, 110, 220}, {0, 0, 30, 30}};
  for (RECT w : windows) {
    RECT d = w;
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&d));
    EXPECT_GT(d.left, w.left);
    // Tab rectangles are relative to the control, so the row's bottom is added to the rectangle's
    // own top, which is 20 in the second case.
    EXPECT_GE(d.top, w.top + tab_rect(0).bottom);  // below the row of tabs
    EXPECT_LT(d.right, w.right);
    EXPECT_LT(d.bottom, w.bottom);
    RECT back = d;
    SendMessageA(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    // TRUE must undo FALSE exactly, with no pixel lost on any side.
    EXPECT_EQ(std::vector<LONG>({back.left, back.top, back.right, back.bottom}),
              std::vector<LONG>({w.left, w.top, w.right, w.bottom}));
  }
}

TEST_F(Tabs, FixedWidthTabsShareOneWidthAndTheFontSetsTheirHeight) {
  RECT r0 = tab_rect(0), r1 = tab_rect(1);
  EXPECT_EQ(r0.right - r0.left, r1.right - r1.left);
  EXPECT_EQ(r1.left, r0.right);
  // The style changes on the live control, so the rectangles are asked for again to see the tabs
  // take their widths from their texts.
  SetWindowLongPtrA(tabs, GWL_STYLE, GetWindowLongPtrA(tabs, GWL_STYLE) & ~TCS_FIXEDWIDTH);
  r0 = tab_rect(0);
  r1 = tab_rect(1);
  EXPECT_LT(r0.right - r0.left, r1.right - r1.left);  // "Tree" is narrower than "Favorites"
  LOGFONTA lf{};
  lf.lfHeight = -24;
  lstrcpyA(lf.lfFaceName, "DejaVu Sans");
  HFONT big = CreateFontIndirectA(&lf);
  SendMessageA(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(tabs, WM_GETFONT, 0, 0)), big);
  // r0 was read before the font changed, so this compares the row's depth under both fonts; 8
  // pixels is a lower bound, not the exact growth.
  EXPECT_GT(tab_rect(0).bottom, r0.bottom + 8);
  // The control gives up the font before it is deleted.
  SendMessageA(tabs, WM_SETFONT, 0, FALSE);
  DeleteObject(big);
}

TEST_F(Tabs, TwoTabsWithTheirPrefixesUnderlined) {
  EXPECT_TRUE(hbtest::matches_reference(parent, "tabs_two"));
  // The second picture differs in both focus and selection, so both are set before it is compared.
  SetFocus(tabs);
  SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
  EXPECT_TRUE(hbtest::matches_reference(parent, "tabs_second_focused"));
}

}  // namespace
