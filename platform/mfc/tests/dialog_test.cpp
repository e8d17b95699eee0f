// Dialogs: data exchange that succeeds and fails, modal runs in the
// platform's dialog box and in the object's own loop, and pre-translation
// of input in both.
#include <hb_testing.h>
#include <gtest/gtest.h>

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include "test_ids.h"

namespace {

// Runs dialogs and acts on them from inside their message loops, then checks what data exchange
// and pre-translation left behind. For the platform's dialog box, Dialogs::run registers a list of
// steps and calls DoModal; a step fills fields or clicks buttons in the live window, and the
// results are checked once the loop has ended. The object's own loop is driven by its owner
// window, which answers WM_ENTERIDLE. Keys are logged here by both the dialogs and the edit, so
// the order of entries shows the path of a key.
std::vector<std::string> g_seen;  // keys seen by pre-translation and by the edit

std::string text_of(HWND dialog, int id) {
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Sent, not posted, so the button's command has been handled by the time this returns, unless that
// command is itself deferred.
void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// An edit that logs the keys that reach it.
class CKeyEdit : public CEdit {
 protected:
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags) {
    g_seen.push_back("edit:" + std::to_string(key));
    // Passing the key on keeps the edit's normal behaviour.
    CEdit::OnKeyDown(key, repeat, flags);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyEdit, CEdit)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// Name (required) and city, exchanged with two edits.
class CExchangeDlg : public CDialog {
 public:
  CExchangeDlg() : CDialog(IDD_DDX) {}
  CString m_name, m_city;
  CKeyEdit m_nameEdit;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) {
      g_seen.push_back("pre:" + std::to_string(msg->wParam));
      if (msg->wParam == VK_F1) return TRUE;  // taken here: the edit never sees it
    }
    // Keys that are not taken still need the base class for the dialog's usual keyboard handling.
    return CDialog::PreTranslateMessage(msg);
  }

 protected:
  // Runs in both directions: from the members to the controls when the dialog opens, and back on
  // OK. The first pass attaches m_nameEdit to its window; later passes find it attached already.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_NAME, m_nameEdit);
    DDX_Text(pDX, IDC_NAME, m_name);
    // Must directly follow the name's exchange, because Fail puts the focus on the control
    // exchanged last. Fail leaves by an exception, so m_city is not updated when the name is
    // empty.
    if (pDX->m_bSaveAndValidate && m_name.IsEmpty()) pDX->Fail();
    DDX_Text(pDX, IDC_CITY, m_city);
  }
};

class Dialogs : public testing::Test {
 protected:
  void SetUp() override { g_seen.clear(); }
  // The handler holds a pointer to script_, which dies with the fixture, so it has to be
  // withdrawn.
  void TearDown() override { HbSetDialogHandler(nullptr, nullptr); }

  // Runs the dialog with a script of steps, one per idle turn of its loop.
  INT_PTR run(CDialog& dialog, std::vector<std::function<void(HWND)>> steps) {
    // Kept in a member because the handler is given its address and uses it while DoModal is
    // running.
    script_ = std::move(steps);
    // The callback runs the step with the given number and returns TRUE while more are left. With
    // two steps it returns TRUE after step 0 and FALSE after step 1; a number past the end runs
    // nothing.
    HbSetDialogHandler(
        [](void* ctx, HWND hwnd, int step) -> BOOL {
          auto& script = *static_cast<std::vector<std::function<void(HWND)>>*>(ctx);
          if (step < static_cast<int>(script.size())) script[static_cast<size_t>(step)](hwnd);
          return step + 1 < static_cast<int>(script.size());
        },
        &script_);
    return dialog.DoModal();
  }

 private:
  std::vector<std::function<void(HWND)>> script_;
};

TEST_F(Dialogs, ExchangeFillsTheControlsAndReadsThemBackOnOk) {
  CExchangeDlg dlg;
  dlg.m_name = "Ann";
  dlg.m_city = "Oslo";
  std::string shown_name, shown_city;
  bool subclassed = false;
  // The window is gone once run returns, so the step copies what it sees into locals that are
  // checked afterwards.
  INT_PTR result = run(dlg, {[&](HWND d) {
                         shown_name = text_of(d, IDC_NAME);
                         shown_city = text_of(d, IDC_CITY);
                         // FromHandlePermanent finds objects that were attached for good and not
                         // temporary wrappers, so a match proves that DDX_Control took the edit
                         // over.
                         subclassed = CWnd::FromHandlePermanent(GetDlgItem(d, IDC_NAME)) == &dlg.m_nameEdit;
                         SetDlgItemTextA(d, IDC_CITY, "Bergen");
                         click(d, IDOK);
                       }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown_name, "Ann");
  EXPECT_EQ(shown_city, "Oslo");
  EXPECT_TRUE(subclassed);
  EXPECT_STREQ(dlg.m_city, "Bergen");
  EXPECT_EQ(dlg.m_hWnd, nullptr);  // let go of the window when it went
  EXPECT_EQ(dlg.m_nameEdit.m_hWnd, nullptr);
}

TEST_F(Dialogs, FailedValidationKeepsTheDialogOpenWithTheFocusOnTheControl) {
  CExchangeDlg dlg;
  dlg.m_name = "Ann";
  bool still_open = false, focus_on_name = false;
  // The first OK fails on the empty name and the loop goes on, which lets the second step examine
  // the open dialog and close it with a valid name.
  INT_PTR result = run(dlg, {[&](HWND d) {
                               SetDlgItemTextA(d, IDC_NAME, "");
                               SetDlgItemTextA(d, IDC_CITY, "Rome");
                               click(d, IDOK);
                             },
                             [&](HWND d) {
                               still_open = IsWindowVisible(d) != FALSE;
                               focus_on_name = GetFocus() == GetDlgItem(d, IDC_NAME);
                               SetDlgItemTextA(d, IDC_NAME, "Bo");
                               click(d, IDOK);
                             }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(still_open);
  EXPECT_TRUE(focus_on_name);
  EXPECT_STREQ(dlg.m_name, "Bo");
  EXPECT_STREQ(dlg.m_city, "Rome");
}

TEST_F(Dialogs, CancelLeavesTheMembersAndAMissingTemplateFails) {
  CExchangeDlg dlg;
  dlg.m_city = "Oslo";
  // Cancel closes without reading the controls back, so the text typed here never reaches m_city.
  EXPECT_EQ(run(dlg, {[](HWND d) {
              SetDlgItemTextA(d, IDC_CITY, "Bergen");
              click(d, IDCANCEL);
            }}),
            IDCANCEL);
  EXPECT_STREQ(dlg.m_city, "Oslo");
  CDialog missing(IDD_MISSING);
  EXPECT_EQ(missing.DoModal(), -1);
}

// Exchanges that name a control the window does not have.
class CExchangeWnd : public CWnd {
 public:
  std::function<void(CDataExchange*)> exchange;

 protected:
  // UpdateData calls this, so swapping the function object changes what one window exchanges from
  // case to case.
  void DoDataExchange(CDataExchange* pDX) override { exchange(pDX); }
};

TEST_F(Dialogs, AnExchangeWithAMissingControlFails) {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // For a child window the menu argument carries the control id.
  HWND edit = CreateWindowExA(0, "EDIT", "text", WS_CHILD, 0, 0, 50, 20, parent,
                              reinterpret_cast<HMENU>(IDC_NAME), nullptr, nullptr);
  CExchangeWnd wnd;
  ASSERT_TRUE(wnd.Attach(parent));
  CString value;
  CEdit control, second;
  struct exchange_case {
    const char* name;
    std::function<void(CDataExchange*)> exchange;
    BOOL save;
    BOOL expected;
  };
  // The order matters: "control" attaches the edit to one object, so "control again" finds it in
  // place, and the attempt with another object must fail. The missing id is tried in both
  // directions for text, as neither may pass silently.
  const exchange_case cases[] = {
      {"text in", [&](CDataExchange* dx) { DDX_Text(dx, IDC_NAME, value); }, TRUE, TRUE},
      {"missing text", [&](CDataExchange* dx) { DDX_Text(dx, IDC_MISSING, value); }, TRUE, FALSE},
      {"missing text out", [&](CDataExchange* dx) { DDX_Text(dx, IDC_MISSING, value); }, FALSE, FALSE},
      {"control", [&](CDataExchange* dx) { DDX_Control(dx, IDC_NAME, control); }, FALSE, TRUE},
      {"control again", [&](CDataExchange* dx) { DDX_Control(dx, IDC_NAME, control); }, TRUE, TRUE},
      {"a control taken by another object", [&](CDataExchange* dx) { DDX_Control(dx, IDC_NAME, second); }, TRUE,
       FALSE},
      {"missing control", [&](CDataExchange* dx) { DDX_Control(dx, IDC_MISSING, second); }, TRUE, FALSE},
  };
  for (const auto& c : cases) {
    wnd.exchange = c.exchange;
    EXPECT_EQ(wnd.UpdateData(c.save), c.expected) << c.name;
  }
  EXPECT_STREQ(value, "text");
  EXPECT_EQ(control.m_hWnd, edit);
  EXPECT_EQ(second.m_hWnd, nullptr);
  // Separates the object from the window before the window is destroyed by its plain handle.
  wnd.Detach();
  DestroyWindow(parent);
}

TEST_F(Dialogs, InputIsPreTranslatedInsideThePlatformsDialogBox) {
  CExchangeDlg dlg;
  dlg.m_name = "Ann";
  EXPECT_EQ(run(dlg, {[&](HWND d) {
                        HWND name = GetDlgItem(d, IDC_NAME);
                        // Posted so that the keys travel through the message loop, where
                        // pre-translation happens; a sent message would go straight to the edit.
                        PostMessageA(name, WM_KEYDOWN, VK_F1, 0);
                        PostMessageA(name, WM_KEYDOWN, VK_F2, 0);
                      },
                      [&](HWND d) { click(d, IDCANCEL); }}),
            IDCANCEL);
  // VK_F1 is 112 and VK_F2 is 113. F1 was taken by PreTranslateMessage, so there is no "edit:112".
  EXPECT_EQ(g_seen, (std::vector<std::string>{"pre:112", "pre:113", "edit:113"}));
}

// The owner of a loop-run dialog: ends the loop at the second idle turn.
class CIdleOwner : public CWnd {
 public:
  CWnd* dialog = nullptr;
  int idle_turns = 0;

 protected:
  // The first idle turn posts a key, which gives the loop work and brings about a second turn;
  // that one ends the loop with result 7. The message carries the idle dialog's handle in lparam,
  // and turns for another window are counted but not acted on.
  afx_msg LRESULT OnEnterIdle(WPARAM, LPARAM lparam) {
    ++idle_turns;
    if (reinterpret_cast<HWND>(lparam) != dialog->m_hWnd) return 0;
    if (idle_turns == 1) ::PostMessageA(dialog->GetDlgItem(IDC_NAME)->m_hWnd, WM_KEYDOWN, VK_F1, 0);
    if (idle_turns == 2) dialog->EndModalLoop(7);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleOwner, CWnd)
  ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

class CLoopDialog : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) g_seen.push_back("pre:" + std::to_string(msg->wParam));
    // FALSE lets the message continue to its window after it has been logged.
    return FALSE;
  }
};

TEST_F(Dialogs, TheObjectsOwnModalLoopRunsUntilEndModalLoop) {
  CIdleOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  HMODULE program = GetModuleHandleA(nullptr);
  // CreateDlgIndirect wants the template in memory, so the resource is found, loaded and locked by
  // hand.
  HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(IDD_DDX), RT_DIALOG);
  auto* dialog_template = static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(program, found)));
  CLoopDialog dialog;
  ASSERT_TRUE(dialog.CreateDlgIndirect(dialog_template, &owner, nullptr));
  EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
  // Has to be set before the loop starts, as the idle handler uses it without a check.
  owner.dialog = &dialog;
  // MLF_SHOWONIDLE makes the loop show the window when the queue first runs empty, which the
  // visibility check below depends on.
  EXPECT_EQ(dialog.RunModalLoop(MLF_SHOWONIDLE), 7);
  EXPECT_EQ(owner.idle_turns, 2);
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_FALSE(dialog.ContinueModal());
  // The name edit is a plain control here, not a CKeyEdit, so no entry from the edit follows.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"pre:112"}));
  // Ending the loop leaves the window in existence, so the test destroys it itself.
  dialog.DestroyWindow();
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
