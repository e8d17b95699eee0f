// The help dialog: help ids of the standard buttons and the controls, the
// (0, 0) list, help through F1 and Shift+F1, its modal run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module.h"
#include "base/trace_log.h"
#include "mfc_test_ids.h"
#include "mfc_test_kit.h"
#include "plugin_fw/mfc/help_dialog.h"

namespace {

using mfctest::scripted;

// Gives each test the same start: the module set, message boxes answered by a handler, no recorded
// boxes or input left, and trace flags off. The tests then run a dialog with DoModal while a
// script acts on it step by step, and check what the steps saw.
class HelpDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    // Answers each box with IDOK, so that none waits for a user. The handler is global, hence its
    // removal in TearDown.
    HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }, nullptr);
    HbTestReset(HB_RESET_MESSAGE_BOXES | HB_RESET_INPUT);
    // The flags outlast a test, and one test below turns on flag_help_ids; without this the F1
    // tests after it would run with the flag still set.
    trace_log::set_flags(0);
  }
  void TearDown() override { HbSetMessageBoxHandler(nullptr, nullptr); }
};

// Copies the ids into a vector, which can be compared with an expected list in one step.
std::vector<UINT> list_of(const help_id_record& record) {
  std::vector<UINT> ids;
  for (INT_PTR i = 0; i < record.ids.GetSize(); ++i) ids.push_back(record.ids.GetAt(i));
  return ids;
}

TEST_F(HelpDialog, CollectsTheHelpIdsOfItsControlsAndEndsTheListWithZeros) {
  struct help_case {
    UINT template_id;
    std::vector<UINT> expected;
  };
  // The lists are pairs of control id and help id, closed by a pair of zeros. A dialog without
  // help ids still has the closing pair, so a reader can stop at (0, 0) without knowing the
  // length.
  const help_case cases[] = {
      // Child order; the static without a control id is left out.
      {IDD_HELP,
       {IDC_NAME, 5000, IDC_OPTION, 5001, IDOK, kHelpIdOk, IDCANCEL, kHelpIdCancel, IDHELP,
        kHelpIdHelp, 0, 0}},
      {IDD_NO_HELP, {0, 0}},
  };
  for (const help_case& c : cases) {
    CHelpDialog dialog(c.template_id);
    std::vector<UINT> seen;
    scripted script({[&](HWND d) {
      seen = list_of(dialog.help_ids);
      EXPECT_EQ(dialog.help_ids.owner, d);
      // FromHandlePermanent finds only objects attached to a window and makes no temporary one, so
      // this shows that the dialog object itself is attached.
      EXPECT_EQ(CWnd::FromHandlePermanent(d), &dialog);
    }});
    // No button is pressed here, and the result differs from IDOK, from IDCANCEL and from the -1
    // of a missing template.
    EXPECT_EQ(dialog.DoModal(), -2);
    EXPECT_EQ(seen, c.expected) << c.template_id;
  }
}

TEST_F(HelpDialog, StandardButtonsCarryTheirHelpIdsAndTheHelpStyle) {
  CHelpDialog dialog(IDD_HELP);
  scripted script({[&](HWND d) {
    const std::pair<int, DWORD> buttons[] = {
        {IDOK, kHelpIdOk}, {IDCANCEL, kHelpIdCancel}, {IDHELP, kHelpIdHelp}};
    for (auto [id, help_id] : buttons) {
      HWND button = GetDlgItem(d, id);
      EXPECT_EQ(GetWindowContextHelpId(button), help_id) << id;
      EXPECT_TRUE(GetWindowLongA(button, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) << id;
    }
    // Without the debug switch the texts stay as they are.
    EXPECT_EQ(mfctest::text_of(GetDlgItem(d, IDOK)), "OK");
  }});
  dialog.DoModal();
}

TEST_F(HelpDialog, OkAndCancelEndTheModalRun) {
  const std::pair<int, INT_PTR> cases[] = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}};
  for (auto [button, result] : cases) {
    CHelpDialog dialog(IDD_HELP);
    // BM_CLICK is sent and not posted, so the button has handled it when the call returns, and one
    // step is enough.
    scripted script({[&](HWND d) { SendMessageA(GetDlgItem(d, button), BM_CLICK, 0, 0); }});
    EXPECT_EQ(dialog.DoModal(), result);
    // The dialog object outlives its window, and both of its handles must be null once the run is
    // over.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.window, nullptr);
  }
}

TEST_F(HelpDialog, WithoutTemplateTheRunFails) {
  CHelpDialog dialog(999);
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST_F(HelpDialog, F1OnAControlOpensItsTopicAsAPopup) {
  // The recorded help calls add up over the tests of the program, so the test compares with the
  // count from before its own run.
  size_t before = mfctest::help_calls().size();
  CHelpDialog dialog(IDD_HELP);
  // The empty second step gives the dialog a turn to handle the key before the script is over.
  scripted script({[](HWND d) {
                     SetFocus(GetDlgItem(d, IDC_NAME));
                     HbInputKeyPress(VK_F1);
                   },
                   [](HWND) {}});
  dialog.DoModal();
  auto calls = mfctest::help_calls();
  ASSERT_EQ(calls.size(), before + 1);
  // 5000 is the help id paired with IDC_NAME in the list above, so the topic follows the control
  // with the focus.
  EXPECT_EQ(calls.back().string_id, 5000u);
  EXPECT_NE(std::string(calls.back().file).find("plugin_fw_mfc_tests.chm::/Cshelp.txt"),
            std::string::npos)
      << calls.back().file;
}

TEST_F(HelpDialog, F1WithTraceFlag8NamesTheTopicInABox) {
  trace_log::set_flags(trace_log::flag_help_ids);
  CHelpDialog dialog(IDD_HELP);
  scripted script({[](HWND d) {
                     SetFocus(GetDlgItem(d, IDC_OPTION));
                     HbInputKeyPress(VK_F1);
                   },
                   [](HWND) {}});
  dialog.DoModal();
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box{};
  HbMessageBoxGet(0, &box);
  // The id is shown in hexadecimal and decimal: 0x1389 = 4096 + 768 + 128 + 9 = 5001, the help id
  // of IDC_OPTION. rfind with position 0 matches only at the start, so the file name after it may
  // vary.
  EXPECT_EQ(std::string(box.text).rfind("ID=00001389 (5001), File:", 0), 0u) << box.text;
}

TEST_F(HelpDialog, ShiftF1AsksForContextHelpAndTheNextClickNamesTheControl) {
  size_t before = mfctest::help_calls().size();
  CHelpDialog dialog(IDD_HELP);
  HWND captured = nullptr, shown = nullptr;
  scripted script({[](HWND d) {
                     SetFocus(GetDlgItem(d, IDC_NAME));
                     HbInputKey(VK_SHIFT, TRUE);
                     HbInputKeyPress(VK_F1);
                     // Shift is let go before the step ends, so the click in the next step comes
                     // without it.
                     HbInputKey(VK_SHIFT, FALSE);
                   },
                   [&](HWND d) {
                     shown = d;
                     // Read before the click is made, while the dialog is still waiting for it.
                     captured = GetCapture();
                     POINT p = hbtest::screen_point(GetDlgItem(d, IDC_OPTION), POINT{3, 3});
                     HbInputClick(VK_LBUTTON, p.x, p.y);
                   },
                   [](HWND) {}});
  dialog.DoModal();
  EXPECT_EQ(captured, shown);  // the dialog held the mouse for the help click
  auto calls = mfctest::help_calls();
  // Only the last call matters here, so more than one new call is allowed. The focus is on
  // IDC_NAME but the click on IDC_OPTION, so 5001 shows that the clicked control decides the
  // topic.
  ASSERT_GT(calls.size(), before);
  EXPECT_EQ(calls.back().string_id, 5001u);
}

}  // namespace
