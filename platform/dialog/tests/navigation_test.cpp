// Keyboard navigation through IsDialogMessageA: tab stops, groups and
// arrows, Enter and Esc, mnemonics, WM_GETDLGCODE, WS_EX_CONTROLPARENT and
// help with F1 and SC_CONTEXTHELP.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include "dialog_ids.h"
#include "dialog_test_util.h"

using namespace dtest;

namespace {

// Sends keys to modeless dialogs and checks where the focus lands, which button is the default and
// which commands or help requests reach the dialog. The fixture creates the sample dialog with the
// recording procedure, so a test presses keys with press_in_dialog and then looks at the focus,
// the controls or the recorded messages. The tests on nested panes and multi-line edits build
// their own dialogs in the same way. Focus and the recorder are shared state, so setup puts both
// in a known position first.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    recording().reset();
    // In place before the dialog exists, so commands from Enter and Esc are recorded without
    // ending the dialog.
    keep_open_on_ok();
    HbTestReset(HB_RESET_INPUT);
    dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    SetActiveWindow(dlg);
    // TRUE says that the first parameter is a window handle, not a direction. Unlike SetFocus,
    // this message also updates the default button, which several tests depend on.
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_NAME)), TRUE);
    // Lets the dialog handle what is pending, so a test starts from a settled state with the focus
    // in IDC_NAME.
    hbtest::pump_dialog(dlg);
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
  // Starts from IDC_NAME and ends there, so the last step also checks the wrap from the last
  // control to the first. IDC_SLOW is missing from both lists because Tab enters the radio group
  // at a single button.
  for (int id : forward) {
    hbtest::press_in_dialog(dlg, VK_TAB);
    EXPECT_EQ(focus_id(), id);
  }
  const int backward[] = {IDCANCEL, IDOK, IDC_LIST, IDC_FAST, IDC_AGREE, IDC_NAME};
  for (int id : backward) {
    hbtest::press_in_dialog(dlg, VK_TAB, hbtest::with_shift);
    EXPECT_EQ(focus_id(), id);
  }
}

TEST_F(Navigation, ArrowsMoveInsideTheGroupAndCheckAutoRadios) {
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_FAST)), TRUE);
  // An arrow key moves the focus within the group, and an auto radio button that gets the focus
  // this way becomes checked.
  hbtest::press_in_dialog(dlg, VK_DOWN);
  EXPECT_EQ(focus_id(), IDC_SLOW);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SLOW), static_cast<UINT>(BST_CHECKED));
  hbtest::press_in_dialog(dlg, VK_DOWN);  // wraps inside the group
  EXPECT_EQ(focus_id(), IDC_FAST);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FAST), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SLOW), static_cast<UINT>(BST_UNCHECKED));
  // The checked radio button now holds the group's tab stop.
  EXPECT_TRUE(GetWindowLongA(item(IDC_FAST), GWL_STYLE) & WS_TABSTOP);
  // WS_TABSTOP moves along with the check mark, so Tab comes back to the chosen button.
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
  // Moving the focus can itself send commands, such as the edit's focus notifications. Clearing
  // here leaves those that the key causes.
  recording().clear();
  hbtest::press_in_dialog(dlg, c.vkey);
  bool found = false;
  // Looks for a match among the recorded commands instead of expecting exactly one, because
  // controls may send other notifications as well.
  for (const auto& cmd : recording().received(WM_COMMAND))
    if (cmd.id == c.command && cmd.code == BN_CLICKED) found = true;
  EXPECT_TRUE(found);
}

// Enter presses the focused push button if there is one, as on Cancel, and otherwise the default
// button. A check box is no push button, so Enter on it gives IDOK.
INSTANTIATE_TEST_SUITE_P(Keys, EnterAndEscape,
                         ::testing::Values(key_case{"EnterInEdit", IDC_NAME, VK_RETURN, IDOK},
                                           key_case{"EnterOnCancel", IDCANCEL, VK_RETURN, IDCANCEL},
                                           key_case{"EnterOnCheckBox", IDC_AGREE, VK_RETURN, IDOK},
                                           key_case{"EscapeInEdit", IDC_NAME, VK_ESCAPE, IDCANCEL},
                                           key_case{"SpaceOnOk", IDOK, VK_SPACE, IDOK}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, DefaultButtonFollowsTheFocusedPushButton) {
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDCANCEL)), TRUE);
  // The button itself reports whether it is the default. The mark moves to Cancel with the focus
  // and must leave OK, or two buttons would claim Enter.
  EXPECT_EQ(SendMessageA(item(IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageA(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_NAME)), TRUE);
  // An edit cannot be the default, so the mark returns to the dialog's original default button,
  // OK.
  EXPECT_EQ(SendMessageA(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageA(item(IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
}

TEST_F(Navigation, DisabledDefaultButtonIgnoresEnter) {
  // The focus is still in the edit from SetUp, so Enter would go to OK. With OK disabled, the key
  // must produce no command at all, not even one for another button.
  EnableWindow(item(IDOK), FALSE);
  recording().clear();
  hbtest::press_in_dialog(dlg, VK_RETURN);
  EXPECT_TRUE(recording().received(WM_COMMAND).empty());
}

TEST_F(Navigation, MnemonicsClickButtonsAndFocusTheControlAfterALabel) {
  // Starts on a push button, which takes no characters.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDOK)), TRUE);
  hbtest::press_in_dialog(dlg, 'A', hbtest::with_alt);  // Alt+A: "&Agree"
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AGREE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(focus_id(), IDC_AGREE);
  // The focus is now on the check box, so the letter counts as a mnemonic even without Alt.
  hbtest::press_in_dialog(dlg, 'S');  // plain letter where the focus takes no characters: "&Slow"
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SLOW), static_cast<UINT>(BST_CHECKED));
  hbtest::press_in_dialog(dlg, 'N', hbtest::with_alt);  // the label "&Name:" hands the focus on
  EXPECT_EQ(focus_id(), IDC_NAME);
  // The same letter that checked the box with Alt is now typed as text, in lower case because
  // Shift is not held.
  hbtest::press_in_dialog(dlg, 'A');  // the edit takes characters itself
  char buf[8];
  GetDlgItemTextA(dlg, IDC_NAME, buf, sizeof buf);
  EXPECT_STREQ(buf, "a");
}

TEST_F(Navigation, F1SendsHelpWithTheControlsContextIdUpToTheDialog) {
  // The focus is in IDC_NAME, so the help request names that control and carries its context id.
  // It arrives at the dialog, where the recorder sees it.
  hbtest::press_in_dialog(dlg, VK_F1);
  const auto helps = recording().received(WM_HELP);
  ASSERT_EQ(helps.size(), 1u);
  const HELPINFO hi = helps[0].as<HELPINFO>();
  EXPECT_EQ(hi.iContextType, HELPINFO_WINDOW);
  EXPECT_EQ(hi.iCtrlId, IDC_NAME);
  EXPECT_EQ(hi.hItemHandle, item(IDC_NAME));
  EXPECT_EQ(hi.dwContextId, 1000u);
}

TEST_F(Navigation, ContextHelpModeAsksForHelpOnTheClickedControl) {
  // The mode outlasts this call: the message returns first, and the next click then picks the
  // control to ask about.
  SendMessageA(dlg, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
  HbInputClickWindow(item(IDC_AGREE), VK_LBUTTON);
  hbtest::pump_dialog(dlg);
  const auto helps = recording().received(WM_HELP);
  ASSERT_EQ(helps.size(), 1u);
  EXPECT_EQ(helps[0].as<HELPINFO>().iCtrlId, IDC_AGREE);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AGREE), static_cast<UINT>(BST_UNCHECKED));  // the click was taken
}

LRESULT CALLBACK pane_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST(ControlParent, TabEntersTheChildrenOfAControlParent) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = pane_proc;
  wc.lpszClassName = "HbTestPane";
  RegisterClassA(&wc);
  recording().reset();
  keep_open_on_ok();
  // The pane exists by the time WM_INITDIALOG arrives, so the inner controls can be created in it
  // here, before Tab is first pressed.
  recording().answer(WM_INITDIALOG, [](HWND d, UINT, WPARAM, LPARAM, LRESULT* result) {
    HWND pane = GetDlgItem(d, IDC_PANE);
    HWND e = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 2, 80, 20, pane,
                             reinterpret_cast<HMENU>(IDC_INNER_EDIT), nullptr, nullptr);
    HWND c = CreateWindowExA(0, "Button", "Inner", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 2, 30, 80,
                             20, pane, reinterpret_cast<HMENU>(IDC_INNER_CHECK), nullptr, nullptr);
    // New children go first in the window manager's z-order: put them in
    // creation order, as the dialog manager does with its own controls.
    SetWindowPos(e, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Each call puts its window last, so doing the edit first and the check box second leaves them
    // in that order for Tab.
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    *result = TRUE;
    return true;
  });
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_NESTED), nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NAME)), TRUE);
  // From IDC_NAME, Tab goes through both children of the pane and out again to OK. The pane itself
  // never takes the focus.
  const int order[] = {IDC_INNER_EDIT, IDC_INNER_CHECK, IDOK, IDC_NAME};
  for (int id : order) {
    hbtest::press_in_dialog(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
  DestroyWindow(dlg);
}

TEST(DialogCodes, MultiLineEditWithWantReturnTakesEnter) {
  recording().reset();
  keep_open_on_ok();
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_INPUTS), nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NOTES)), TRUE);
  HbInputText("a");
  // Lets the dialog take the typed letter before Enter is pressed, so that the characters arrive
  // in order.
  hbtest::pump_dialog(dlg);
  hbtest::press_in_dialog(dlg, VK_RETURN);
  HbInputText("b");
  hbtest::pump_dialog(dlg);
  char buf[16];
  GetDlgItemTextA(dlg, IDC_NOTES, buf, sizeof buf);
  // Enter went into the text as a carriage return and line feed between the two letters.
  EXPECT_STREQ(buf, "a\r\nb");
  // The default button must not have been pressed as well; the edit keeps the key for itself.
  for (const auto& c : recording().received(WM_COMMAND)) EXPECT_NE(c.id, IDOK);
  DestroyWindow(dlg);
}

}  // namespace
