// Message boxes as dialogs: the buttons of each type, the default button,
// Esc, help, the owner, answers by script and the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <hb_testing.h>

#include "dialog_test_util.h"
#include "hb_pictures.h"

using namespace dtest;

namespace {

// Drives message boxes as real dialogs, with a modal_script clicking or pressing keys while
// MessageBoxA blocks, and compares the returned id with the button used. What the box shows is
// copied out inside the callback, because its windows are gone once the call returns. Other tests
// cover the ways an answer comes without a script: the default button and the installed handler.
// This constant is the control id of the box's text.
constexpr int kTextId = 0xFFFF;

// Walks the children in z-order and keeps those of class Button, skipping text and icon. The ids
// are compared as a list, so the order of the buttons is checked along with their presence.
std::vector<int> buttons_in(HWND box) {
  std::vector<int> ids;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16];
    GetClassNameA(c, cls, sizeof cls);
    if (std::string(cls) == "Button") ids.push_back(GetDlgCtrlID(c));
  }
  return ids;
}

// default_id has to agree with the MB_DEFBUTTON bits in type: MB_DEFBUTTON3 on Abort, Retry,
// Ignore means IDIGNORE.
struct box_case {
  const char* name;
  UINT type;
  std::vector<int> buttons;
  int default_id;
};

class BoxTypes : public ::testing::TestWithParam<box_case> {};

TEST_P(BoxTypes, ShowTheirButtonsAndAnswerWithTheOneClicked) {
  const auto& c = GetParam();
  // Shows a fresh box for each button, since a click ends the box.
  for (int clicked : c.buttons) {
    if (clicked == IDHELP) continue;  // help leaves the box up (tested below)
    SCOPED_TRACE(clicked);
    std::vector<int> seen;
    int focus_id = 0;
    std::string text, caption;
    modal_script drive([&](HWND box, int) {
      seen = buttons_in(box);
      // A box opens with the focus on its default button, so the focused id tells which one that
      // is.
      focus_id = GetDlgCtrlID(GetFocus());
      char buf[64];
      GetDlgItemTextA(box, kTextId, buf, sizeof buf);
      text = buf;
      GetWindowTextA(box, buf, sizeof buf);
      caption = buf;
      HbInputClickWindow(GetDlgItem(box, clicked), VK_LBUTTON);
      return FALSE;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Proceed?", "Harbelt", c.type), clicked);
    EXPECT_EQ(seen, c.buttons);
    EXPECT_EQ(focus_id, c.default_id);
    EXPECT_EQ(text, "Proceed?");
    EXPECT_EQ(caption, "Harbelt");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, BoxTypes,
    ::testing::Values(box_case{"Ok", MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK},
                      box_case{"OkCancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
                      box_case{"AbortRetryIgnore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONERROR,
                               {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
                      box_case{"YesNoCancel", MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO},
                      box_case{"YesNo", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
                      box_case{"RetryCancel", MB_RETRYCANCEL | MB_ICONWARNING, {IDRETRY, IDCANCEL}, IDRETRY},
                      box_case{"CancelTryContinue", MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
                      box_case{"OkHelp", MB_OK | MB_HELP, {IDOK, IDHELP}, IDOK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxDialog, WithoutAScriptTheDefaultButtonAnswersAndIsRecorded) {
  // Empties the record first, so that the count of 1 below belongs to this box alone.
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  EXPECT_EQ(MessageBoxA(nullptr, "Delete?", "Harbelt", MB_YESNO | MB_DEFBUTTON2), IDNO);
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD r;
  ASSERT_TRUE(HbMessageBoxGet(0, &r));
  EXPECT_STREQ(r.text, "Delete?");
  EXPECT_EQ(r.answer, IDNO);
}

TEST(MessageBoxDialog, EnterAnswersTheDefaultAndEscapeCancels) {
  struct key_case {
    UINT type;
    UINT key;
    int answer;
  };
  // Escape on a plain MB_OK box answers IDOK, although the box has no Cancel button. The letter N
  // works without Alt because a focused push button takes no characters.
  const key_case cases[] = {
      {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_OK, VK_ESCAPE, IDOK},
      {MB_YESNOCANCEL, 'N', IDNO},  // mnemonic "&No"
  };
  for (const auto& c : cases) {
    modal_script drive([&](HWND, int) {
      HbInputKeyPress(c.key);
      return FALSE;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.answer);
  }
}

TEST(MessageBoxDialog, EscapeDoesNothingWithoutACancelButton) {
  int steps = 0;
  modal_script drive([&](HWND box, int step) {
    // Holds the last step reached. Step 1 is reached only if the box survived Escape at step 0, so
    // the final check for 1 proves that the key was ignored.
    steps = step;
    if (step == 0) {
      HbInputKeyPress(VK_ESCAPE);
      return TRUE;
    }
    EXPECT_TRUE(IsWindowVisible(box));
    SendMessageA(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    return FALSE;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDYES);
  EXPECT_EQ(steps, 1);
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST(MessageBoxDialog, OwnerIsDisabledWhileTheBoxIsUp) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "HbBoxOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "HbBoxOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
  // Starts as true so that the check below fails if the script never ran.
  bool enabled_during = true;
  modal_script drive([&](HWND box, int) {
    enabled_during = IsWindowEnabled(owner);
    EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
    EndDialog(box, IDOK);
    return FALSE;
  });
  EXPECT_EQ(MessageBoxA(owner, "t", "c", MB_OK), IDOK);
  EXPECT_FALSE(enabled_during);
  // The owner must be usable again by the time the call returns.
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

// The help callback receives nothing but the HELPINFO, with no context pointer, so its lambda
// needs storage it can reach without a capture. The list is not cleared between uses; another test
// sharing it would have to empty it first.
std::vector<DWORD_PTR>& help_calls() {
  static std::vector<DWORD_PTR> calls;
  return calls;
}

TEST(MessageBoxDialog, IndirectBoxHelpButtonCallsTheCallbackAndStaysUp) {
  MSGBOXPARAMSA p{};
  p.cbSize = sizeof p;
  p.lpszText = "Text";
  p.lpszCaption = "Caption";
  p.dwStyle = MB_OKCANCEL | MB_HELP;
  p.dwContextHelpId = 4321;
  p.lpfnMsgBoxCallback = [](LPHELPINFO hi) { help_calls().push_back(hi->dwContextId); };
  modal_script drive([&](HWND box, int step) {
    // Help does not end the box, so a second step is needed to click Cancel. The single recorded
    // call and the IDCANCEL result together show both halves.
    if (step == 0) {
      SendMessageA(GetDlgItem(box, IDHELP), BM_CLICK, 0, 0);
      return TRUE;
    }
    SendMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    return FALSE;
  });
  EXPECT_EQ(MessageBoxIndirectA(&p), IDCANCEL);
  ASSERT_EQ(help_calls().size(), 1u);
  EXPECT_EQ(help_calls()[0], 4321u);
  // A wrong cbSize makes the call fail with 0, which is no button's id.
  p.cbSize = 3;
  EXPECT_EQ(MessageBoxIndirectA(&p), 0);
}

TEST(MessageBoxDialog, TestHandlerStillAnswersHeadless) {
  HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDRETRY; }, nullptr);
  bool dialog_seen = false;
  // The script is in place but must not be called: the handler answers before a dialog comes up.
  modal_script drive([&](HWND, int) {
    dialog_seen = true;
    return FALSE;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_RETRYCANCEL), IDRETRY);
  EXPECT_FALSE(dialog_seen);
  // The handler stays installed after the test ends, so it would answer the boxes of later tests
  // if left.
  HbSetMessageBoxHandler(nullptr, nullptr);
}

TEST(MessageBoxDialog, PictureOfAWarning) {
  bool compared = false;
  modal_script drive([&](HWND box, int) {
    EXPECT_TRUE(hbtest::matches_reference(box, "message_box"));
    compared = true;
    EndDialog(box, IDOK);
    return FALSE;
  });
  MessageBoxA(nullptr, "The rule set could not be saved.\nTry again?", "Harbelt Firewall",
              MB_RETRYCANCEL | MB_ICONWARNING);
  // Fails the test if the callback was never called, since the box's answer is not looked at.
  EXPECT_TRUE(compared);
}

}  // namespace
