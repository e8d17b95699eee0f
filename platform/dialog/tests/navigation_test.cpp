// Keyboard navigation through IsDialogMessageA: tab stops, groups and
// arrows, Enter and Esc, mnemonics, WM_GETDLGCODE, WS_EX_CONTROLPARENT and
// help with F1 and SC_CONTEXTHELP.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include "dialog_ids.h"
#include "dialog_test_util.h"

using namespace dtest;

namespace {

class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    log() = dialog_log{};
    log().end_on_ok = false;
    HbTestReset(HB_RESET_INPUT);
    dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_proc, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    SetActiveWindow(dlg);
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_NAME)), TRUE);
    pump_dialog(dlg);
  }
  void TearDown() override { DestroyWindow(dlg); }
  HWND item(int id) { return GetDlgItem(dlg, id); }
  int focus_id() { return GetDlgCtrlID(GetFocus()); }
  HWND dlg = nullptr;
};

TEST_F(Navigation, TabWalksTheTabStopsBothWays) {
  // The radio group is reached through its checked button (none yet: Fast
  // carries the group's tab stop).
  const int forward[] = {IDC_AGREE, IDC_FAST, IDC_LIST, IDOK, IDCANCEL, IDC_NAME};
  for (int id : forward) {
    press(dlg, VK_TAB);
    EXPECT_EQ(focus_id(), id);
  }
  const int backward[] = {IDCANCEL, IDOK, IDC_LIST, IDC_FAST, IDC_AGREE, IDC_NAME};
  for (int id : backward) {
    press(dlg, VK_TAB, true);
    EXPECT_EQ(focus_id(), id);
  }
}

TEST_F(Navigation, ArrowsMoveInsideTheGroupAndCheckAutoRadios) {
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_FAST)), TRUE);
  press(dlg, VK_DOWN);
  EXPECT_EQ(focus_id(), IDC_SLOW);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SLOW), static_cast<UINT>(BST_CHECKED));
  press(dlg, VK_DOWN);  // wraps inside the group
  EXPECT_EQ(focus_id(), IDC_FAST);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FAST), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SLOW), static_cast<UINT>(BST_UNCHECKED));
  // The checked radio button now holds the group's tab stop.
  EXPECT_TRUE(GetWindowLongA(item(IDC_FAST), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongA(item(IDC_SLOW), GWL_STYLE) & WS_TABSTOP);
}

struct key_case {
  const char* name;
  int focus;
  UINT vkey;
  int command;  // expected WM_COMMAND id (BN_CLICKED), 0 for none
};

class EnterAndEscape : public Navigation, public ::testing::WithParamInterface<key_case> {};

TEST_P(EnterAndEscape, SendTheRightCommand) {
  const auto& c = GetParam();
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(c.focus)), TRUE);
  log().commands.clear();
  press(dlg, c.vkey);
  bool found = false;
  for (const auto& cmd : log().commands)
    if (cmd.id == c.command && cmd.code == BN_CLICKED) found = true;
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterAndEscape,
                         ::testing::Values(key_case{"EnterInEdit", IDC_NAME, VK_RETURN, IDOK},
                                           key_case{"EnterOnCancel", IDCANCEL, VK_RETURN, IDCANCEL},
                                           key_case{"EnterOnCheckBox", IDC_AGREE, VK_RETURN, IDOK},
                                           key_case{"EscapeInEdit", IDC_NAME, VK_ESCAPE, IDCANCEL},
                                           key_case{"SpaceOnOk", IDOK, VK_SPACE, IDOK}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, DefaultButtonFollowsTheFocusedPushButton) {
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDCANCEL)), TRUE);
  EXPECT_EQ(SendMessageA(item(IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageA(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_NAME)), TRUE);
  EXPECT_EQ(SendMessageA(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageA(item(IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
}

TEST_F(Navigation, DisabledDefaultButtonIgnoresEnter) {
  EnableWindow(item(IDOK), FALSE);
  log().commands.clear();
  press(dlg, VK_RETURN);
  EXPECT_TRUE(log().commands.empty());
}

TEST_F(Navigation, MnemonicsClickButtonsAndFocusTheControlAfterALabel) {
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDOK)), TRUE);
  press(dlg, 'A', false, true);  // Alt+A: "&Agree"
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AGREE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(focus_id(), IDC_AGREE);
  press(dlg, 'S');  // plain letter where the focus takes no characters: "&Slow"
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SLOW), static_cast<UINT>(BST_CHECKED));
  press(dlg, 'N', false, true);  // the label "&Name:" hands the focus on
  EXPECT_EQ(focus_id(), IDC_NAME);
  press(dlg, 'A');  // the edit takes characters itself
  char buf[8];
  GetDlgItemTextA(dlg, IDC_NAME, buf, sizeof buf);
  EXPECT_STREQ(buf, "a");
}

TEST_F(Navigation, F1SendsHelpWithTheControlsContextIdUpToTheDialog) {
  press(dlg, VK_F1);
  ASSERT_EQ(log().helps.size(), 1u);
  const HELPINFO& hi = log().helps[0];
  EXPECT_EQ(hi.iContextType, HELPINFO_WINDOW);
  EXPECT_EQ(hi.iCtrlId, IDC_NAME);
  EXPECT_EQ(hi.hItemHandle, item(IDC_NAME));
  EXPECT_EQ(hi.dwContextId, 1000u);
}

TEST_F(Navigation, ContextHelpModeAsksForHelpOnTheClickedControl) {
  SendMessageA(dlg, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
  HbInputClickWindow(item(IDC_AGREE), VK_LBUTTON);
  pump_dialog(dlg);
  ASSERT_EQ(log().helps.size(), 1u);
  EXPECT_EQ(log().helps[0].iCtrlId, IDC_AGREE);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AGREE), static_cast<UINT>(BST_UNCHECKED));  // the click was taken
}

LRESULT CALLBACK pane_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST(ControlParent, TabEntersTheChildrenOfAControlParent) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = pane_proc;
  wc.lpszClassName = "HbTestPane";
  RegisterClassA(&wc);
  log() = dialog_log{};
  log().end_on_ok = false;
  log().on_init = [](HWND d) {
    HWND pane = GetDlgItem(d, IDC_PANE);
    HWND e = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 2, 80, 20, pane,
                             reinterpret_cast<HMENU>(IDC_INNER_EDIT), nullptr, nullptr);
    HWND c = CreateWindowExA(0, "Button", "Inner", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 2, 30, 80,
                             20, pane, reinterpret_cast<HMENU>(IDC_INNER_CHECK), nullptr, nullptr);
    // New children go first in the window manager's z-order: put them in
    // creation order, as the dialog manager does with its own controls.
    SetWindowPos(e, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_NESTED), nullptr, recording_proc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NAME)), TRUE);
  const int order[] = {IDC_INNER_EDIT, IDC_INNER_CHECK, IDOK, IDC_NAME};
  for (int id : order) {
    press(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
  DestroyWindow(dlg);
}

TEST(DialogCodes, MultiLineEditWithWantReturnTakesEnter) {
  log() = dialog_log{};
  log().end_on_ok = false;
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_INPUTS), nullptr, recording_proc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NOTES)), TRUE);
  HbInputText("a");
  pump_dialog(dlg);
  press(dlg, VK_RETURN);
  HbInputText("b");
  pump_dialog(dlg);
  char buf[16];
  GetDlgItemTextA(dlg, IDC_NOTES, buf, sizeof buf);
  EXPECT_STREQ(buf, "a\r\nb");
  for (const auto& c : log().commands) EXPECT_NE(c.id, IDOK);
  DestroyWindow(dlg);
}

}  // namespace
