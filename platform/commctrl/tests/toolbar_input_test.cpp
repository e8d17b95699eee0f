// The toolbar under the input driver, in the viewer's rebar: clicks and the
// commands they give, check buttons, the held and the hot button, the
// custom-draw cycle with each button's state, tips asked of the frame on
// the virtual clock, and help over a button.
#include <gtest/gtest.h>

#include <cstring>

#include "bars_ids.h"
#include "bars_test_util.h"

using namespace barstest;

namespace {

class ToolbarInput : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    HbInputMouseMove(0, 0);  // a press in a case must not find the cursor already over its button
    HbClockSetVirtual(TRUE);
    frame = make_parent(600, 300);
    v = make_viewer_bars(frame);
    ASSERT_TRUE(v.toolbar);
    MoveWindow(v.rebar, 0, 0, 600, 100, TRUE);  // as the frame lays it out
    tb = v.toolbar;
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(frame); }

  POINT at(int command) { return centre(button_rect(tb, command)); }
  POINT screen(POINT client) { return hbtest::screen_point(tb, client); }
  void mouse(UINT button, bool down, POINT client) {
    POINT s = screen(client);
    HbInputMouseButton(button, down, s.x, s.y);
    HbPumpMessages();
  }
  int hot() { return static_cast<int>(SendMessageA(tb, TB_GETHOTITEM, 0, 0)); }
  // The state the toolbar tells custom draw for a button when it repaints.
  UINT drawn_state(int command) {
    recording().clear();
    hbtest::repaint(tb);
    for (const NMTBCUSTOMDRAW& cd : custom_draws(tb))
      if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
          cd.nmcd.dwItemSpec == static_cast<DWORD_PTR>(command))
        return cd.nmcd.uItemState;
    return 0xFFFF;
  }

  HWND frame = nullptr, tb = nullptr;
  viewer_bars v;
};

TEST_F(ToolbarInput, ClicksGiveOneCommandAtTheFrameOnlyForEnabledButtonsReleasedOverThem) {
  SendMessageA(tb, TB_ENABLEBUTTON, kForward, FALSE);
  const POINT outside_toolbar{300, 60};  // in the rebar, below the toolbar
  const struct {
    const char* what;
    POINT down, up;
    std::vector<int> commands;
  } cases[] = {
      {"click on an enabled button", at(kBack), at(kBack), {kBack}},
      {"release a little aside, still over it",
       at(kExport),
       POINT{at(kExport).x + 10, 3},
       {kExport}},
      {"click on a disabled button", at(kForward), at(kForward), {}},
      {"release over another button", at(kBack), at(kUpLevel), {}},
      {"release outside the toolbar", at(kUpLevel), outside_toolbar, {}},
      {"click on a separator", POINT{68, 16}, POINT{68, 16}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recording().clear();
    mouse(VK_LBUTTON, true, c.down);
    HbInputMouseMove(screen(c.up).x, screen(c.up).y);
    HbPumpMessages();
    mouse(VK_LBUTTON, false, c.up);
    std::vector<int> got;
    for (const message& m : commands_from(tb)) {
      EXPECT_EQ(m.hwnd, frame);  // passed on by the rebar
      EXPECT_EQ(m.code, 0u);
      got.push_back(m.id);
    }
    EXPECT_EQ(got, c.commands);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(ToolbarInput, CheckButtonsToggleOnEachClick) {
  const int after[] = {TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTATE_ENABLED,
                       TBSTATE_ENABLED | TBSTATE_CHECKED};
  for (int expected : after) {
    hbtest::click(tb, at(kShowConsole));
    EXPECT_EQ(state_of(tb, kShowConsole), expected);
  }
  EXPECT_EQ(commands_from(tb).size(), 3u);
  // A press released elsewhere leaves it as it was.
  mouse(VK_LBUTTON, true, at(kShowConsole));
  mouse(VK_LBUTTON, false, at(kExport));
  EXPECT_EQ(state_of(tb, kShowConsole), TBSTATE_ENABLED | TBSTATE_CHECKED);
}

// The frame's custom draw: item notices, then a post-paint notice for each
// button; the context help button is drawn by the frame alone.
bool frame_draws(NMHDR* h, LRESULT* result) {
  auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(h);
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return true;
    case CDDS_ITEMPREPAINT:
      *result = cd->nmcd.dwItemSpec == kContextHelp ? CDRF_SKIPDEFAULT
                                                    : CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      return true;
  }
  *result = CDRF_DODEFAULT;
  return true;
}

TEST_F(ToolbarInput, AButtonIsPressedWhileHeldOverIt) {
  recording().answer_notification(NM_CUSTOMDRAW, frame_draws);
  SendMessageA(tb, TB_SETSTATE, kLiveLog,
               TBSTATE_ENABLED | TBSTATE_PRESSED);  // pressed by its owner
  const struct {
    int command;
    int before;
  } cases[] = {{kExport, TBSTATE_ENABLED}, {kLiveLog, TBSTATE_ENABLED | TBSTATE_PRESSED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    mouse(VK_LBUTTON, true, at(c.command));
    EXPECT_EQ(state_of(tb, c.command), TBSTATE_ENABLED | TBSTATE_PRESSED);
    EXPECT_EQ(drawn_state(c.command), static_cast<UINT>(CDIS_SELECTED | CDIS_HOT));
    hbtest::move_mouse(tb, at(kBack));
    EXPECT_EQ(state_of(tb, c.command), c.before);
    hbtest::move_mouse(tb, at(c.command));
    EXPECT_EQ(state_of(tb, c.command), TBSTATE_ENABLED | TBSTATE_PRESSED);
    mouse(VK_LBUTTON, false, POINT{at(kBack).x, 200});
    EXPECT_EQ(state_of(tb, c.command), c.before);
  }
}

TEST_F(ToolbarInput, TheHotButtonFollowsTheMouseUntilItLeaves) {
  SendMessageA(tb, TB_ENABLEBUTTON, kForward, FALSE);
  const struct {
    POINT p;
    int hot;
  } moves[] = {{at(kUpLevel), 3},
               {at(kBack), 0},
               {at(kForward), -1},
               {POINT{68, 16}, -1},
               {at(kContextHelp), 8}};
  for (const auto& m : moves) {
    hbtest::move_mouse(tb, m.p);
    EXPECT_EQ(hot(), m.hot) << m.p.x;
  }
  // Leaving the toolbar for the frame clears it.
  hbtest::move_mouse(frame, POINT{300, 250});
  EXPECT_EQ(hot(), -1);
  // A button that becomes disabled under the mouse is no longer hot.
  hbtest::move_mouse(tb, at(kExport));
  EXPECT_EQ(hot(), 5);
  SendMessageA(tb, TB_ENABLEBUTTON, kExport, FALSE);
  EXPECT_EQ(hot(), -1);
}

TEST_F(ToolbarInput, CustomDrawTellsEachButtonsCommandDataRectangleAndState) {
  SendMessageA(tb, TB_ENABLEBUTTON, kForward, FALSE);
  SendMessageA(tb, TB_SETSTATE, kShowConsole, TBSTATE_ENABLED | TBSTATE_CHECKED);
  SendMessageA(tb, TB_SETSTATE, kExport, TBSTATE_ENABLED | TBSTATE_PRESSED);
  SendMessageA(tb, TB_SETSTATE, kContextHelp, TBSTATE_ENABLED | TBSTATE_CHECKED);
  hbtest::move_mouse(tb, at(kUpLevel));
  recording().answer_notification(NM_CUSTOMDRAW, frame_draws);
  recording().clear();
  hbtest::repaint(tb);
  std::vector<NMTBCUSTOMDRAW> cds = custom_draws(tb);
  const struct {
    int command;
    LPARAM data;
    UINT state;
  } items[] = {{kBack, 1, 0},
               {kForward, 2, CDIS_DISABLED},
               {kUpLevel, 3, CDIS_HOT},
               {kShowConsole, 4, CDIS_CHECKED},
               {kExport, 5, CDIS_SELECTED},
               {kLiveLog, 6, 0},
               {kContextHelp, 7, CDIS_CHECKED}};
  ASSERT_EQ(cds.size(), 1u + 2 * 6 + 1);
  EXPECT_EQ(cds[0].nmcd.dwDrawStage, static_cast<DWORD>(CDDS_PREPAINT));
  EXPECT_EQ(cds[0].nmcd.hdr.idFrom, 1000u);
  size_t k = 1;
  for (const auto& item : items) {
    SCOPED_TRACE(item.command);
    bool skipped = item.command == kContextHelp;
    for (DWORD stage : {CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT}) {
      if (skipped && stage == CDDS_ITEMPOSTPAINT) continue;
      ASSERT_LT(k, cds.size());
      const NMCUSTOMDRAW& cd = cds[k++].nmcd;
      EXPECT_EQ(cd.dwDrawStage, stage);
      EXPECT_EQ(cd.dwItemSpec, static_cast<DWORD_PTR>(item.command));
      EXPECT_EQ(cd.lItemlParam, item.data);
      EXPECT_EQ(cd.uItemState, item.state);
      RECT r = button_rect(tb, item.command);
      EXPECT_EQ(std::memcmp(&cd.rc, &r, sizeof r), 0);
      EXPECT_NE(cd.hdc, nullptr);
    }
  }
  // The checked button the frame drew itself shows none of the toolbar's
  // drawing; the other checked button has its lighter face.
  POINT skipped = at(kContextHelp), drawn = at(kShowConsole);
  EXPECT_EQ(hbtest::pixel(tb, skipped.x, skipped.y), GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(hbtest::pixel(tb, drawn.x, drawn.y), GetSysColor(COLOR_BTNFACE));
}

static_assert(sizeof(NMTTDISPINFOA{}.szText) == 80, "the tip's own text buffer");

// The frame's hints: a text for Back; none for Export (the tip is refused).
bool frame_hints(NMHDR* h, LRESULT* result) {
  auto* di = reinterpret_cast<NMTTDISPINFOA*>(h);
  *result = 0;
  if (h->idFrom == static_cast<UINT_PTR>(kBack)) {
    std::strcpy(di->szText, "Back");
    *result = 1;
  }
  return true;
}

TEST_F(ToolbarInput, TipsAskTheFrameForTheButtonsHintAfterTheDelay) {
  HWND tips = reinterpret_cast<HWND>(SendMessageA(tb, TB_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(tips);
  EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 7);
  recording().answer_notification(TTN_GETDISPINFOA, frame_hints);
  const DWORD delay = static_cast<DWORD>(SendMessageA(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  const struct {
    int command;
    bool shown;
  } cases[] = {{kBack, true}, {kExport, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    SendMessageA(tips, TTM_POP, 0, 0);
    hbtest::move_mouse(frame, POINT{300, 250});
    recording().clear();
    hbtest::move_mouse(tb, at(c.command));
    HbClockAdvance(delay - 1);
    HbPumpMessages();
    EXPECT_FALSE(IsWindowVisible(tips));
    EXPECT_TRUE(recording().notifications(TTN_GETDISPINFOA).empty());
    HbClockAdvance(1);
    HbPumpMessages();
    std::vector<message> asked = recording().notifications(TTN_GETDISPINFOA);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].hwnd, frame);  // through the rebar
    EXPECT_EQ(asked[0].from, tips);
    EXPECT_EQ(asked[0].id, c.command);
    EXPECT_EQ(IsWindowVisible(tips) != FALSE, c.shown);
  }
  // The tip goes after its pop-up delay.
  SendMessageA(tips, TTM_POP, 0, 0);
  hbtest::move_mouse(frame, POINT{300, 250});
  hbtest::move_mouse(tb, at(kBack));
  HbClockAdvance(delay);
  HbPumpMessages();
  ASSERT_TRUE(IsWindowVisible(tips));
  HbClockAdvance(static_cast<DWORD>(SendMessageA(tips, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)));
  HbPumpMessages();
  EXPECT_FALSE(IsWindowVisible(tips));
}

// A tip goes when the pointer leaves the toolbar (for the menus, or as a
// dialog comes over it), and none comes up while a modal dialog disables
// the frame.
TEST_F(ToolbarInput, TipsGoWithThePointerAndStayAwayUnderAModalDialog) {
  HWND tips = reinterpret_cast<HWND>(SendMessageA(tb, TB_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(tips);
  recording().answer_notification(TTN_GETDISPINFOA, frame_hints);
  const DWORD delay = static_cast<DWORD>(SendMessageA(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  hbtest::move_mouse(frame, POINT{300, 250});
  hbtest::move_mouse(tb, at(kBack));
  HbClockAdvance(delay);
  HbPumpMessages();
  ASSERT_TRUE(IsWindowVisible(tips));
  hbtest::move_mouse(frame, POINT{300, 250});
  EXPECT_FALSE(IsWindowVisible(tips));
  // The pointer rests on the button as the frame is disabled.
  hbtest::move_mouse(tb, at(kBack));
  EnableWindow(frame, FALSE);
  HbClockAdvance(delay);
  HbPumpMessages();
  EXPECT_FALSE(IsWindowVisible(tips));
  EnableWindow(frame, TRUE);
}

// The button a help request's mouse position falls on.
int button_under(HWND tb, POINT screen) {
  ScreenToClient(tb, &screen);
  int index = static_cast<int>(SendMessageA(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&screen)));
  TBBUTTON b{};
  if (index < 0 ||
      !SendMessageA(tb, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)))
    return -1;
  return b.idCommand;
}

TEST_F(ToolbarInput, F1OverAButtonAsksTheFrameForHelpWithThePositionAndTheToolbarsHelpId) {
  SetWindowContextHelpId(tb, 4242);
  SetFocus(tb);
  for (int command : {kUpLevel, kLiveLog}) {
    SCOPED_TRACE(command);
    recording().clear();
    hbtest::move_mouse(tb, at(command));
    hbtest::press(VK_F1);
    std::vector<message> help = recording().received(WM_HELP, frame);
    ASSERT_EQ(help.size(), 1u);
    auto hi = help[0].as<HELPINFO>();
    EXPECT_EQ(hi.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(hi.hItemHandle, tb);
    EXPECT_EQ(hi.iCtrlId, 1000);
    EXPECT_EQ(hi.dwContextId, 4242u);
    EXPECT_EQ(button_under(tb, hi.MousePos), command);
  }
}

class ChooserDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    owner = make_parent(400, 300);
    dialog = CreateDialogParamA(module(), MAKEINTRESOURCEA(IDD_CHOOSER), owner,
                                hbtest::recording_dialog_proc, 0);
    ASSERT_TRUE(dialog);
    HWND placeholder = GetDlgItem(dialog, IDC_HEADERS_BAR);
    RECT r{};
    GetWindowRect(placeholder, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    InflateRect(&r, -1, -1);
    tb = make_chooser_toolbar(dialog, r, 100, 1005, 1017, 1018);
    SetWindowContextHelpId(tb, GetWindowContextHelpId(placeholder));
    ShowWindow(dialog, SW_SHOW);
    HbPumpMessages();
  }
  void TearDown() override {
    DestroyWindow(dialog);
    DestroyWindow(owner);
  }
  HWND owner = nullptr, dialog = nullptr, tb = nullptr;
};

TEST_F(ChooserDialog, ContextHelpModeOnAButtonGivesTheDialogThePlaceholdersHelpIdAndThePosition) {
  EXPECT_EQ(GetWindowContextHelpId(tb), static_cast<DWORD>(IDH_HEADERS_BAR));
  SendMessageA(dialog, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
  recording().clear();
  hbtest::click(tb, centre(button_rect(tb, 1018)));
  std::vector<message> help = recording().received(WM_HELP, dialog);
  ASSERT_EQ(help.size(), 1u);
  auto hi = help[0].as<HELPINFO>();
  EXPECT_EQ(hi.hItemHandle, tb);
  EXPECT_EQ(hi.dwContextId, static_cast<DWORD>(IDH_HEADERS_BAR));
  EXPECT_EQ(button_under(tb, hi.MousePos), 1018);
  // The click asked for help: the button gave no command.
  EXPECT_TRUE(commands_from(tb).empty());
}

}  // namespace
