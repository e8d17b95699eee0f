// Dialogs from compiled templates: sizes and positions from dialog units,
// the controls and their fonts, WM_INITDIALOG, the modal loop and
// DefDlgProcA's messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <hb_testing.h>

#include "dialog_ids.h"
#include "dialog_test_util.h"
#include "hb_pictures.h"

using namespace dtest;

namespace {

RECT client_rect_in(HWND dlg, HWND ctl) {
  RECT r;
  GetWindowRect(ctl, &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Origin and size convert on their own, as the dialog manager places controls.
RECT dlu(HWND dlg, int x, int y, int cx, int cy) {
  RECT at{x, y, cx, cy};
  MapDialogRect(dlg, &at);
  return RECT{at.left, at.top, at.left + at.right, at.top + at.bottom};
}

struct placed {
  int id;
  const char* cls;
  int x, y, cx, cy;
};

class SampleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    recording().reset();
    dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 1234);
    ASSERT_NE(dlg, nullptr);
  }
  void TearDown() override { DestroyWindow(dlg); }
  HWND dlg = nullptr;
};

TEST_F(SampleDialog, ControlsSitWhereTheirDialogUnitsSay) {
  const placed items[] = {
      {IDC_LABEL, "Static", 7, 9, 40, 8},      {IDC_NAME, "Edit", 50, 7, 120, 12},
      {IDC_AGREE, "Button", 7, 26, 80, 10},    {IDC_GROUP, "Button", 7, 40, 90, 40},
      {IDC_FAST, "Button", 14, 52, 60, 10},    {IDC_SLOW, "Button", 14, 64, 60, 10},
      {IDC_LIST, "ListBox", 105, 26, 88, 50},  {IDOK, "Button", 88, 100, 50, 14},
      {IDCANCEL, "Button", 143, 100, 50, 14},
  };
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  for (const auto& it : items) {
    SCOPED_TRACE(it.id);
    HWND ctl = GetDlgItem(dlg, it.id);
    ASSERT_NE(ctl, nullptr);
    char cls[32];
    GetClassNameA(ctl, cls, sizeof cls);
    EXPECT_STREQ(cls, it.cls);
    RECT want = dlu(dlg, it.x, it.y, it.cx, it.cy);
    RECT got = client_rect_in(dlg, ctl);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(ctl, WM_GETFONT, 0, 0)), font);
  }
  RECT client;
  GetClientRect(dlg, &client);
  RECT want = dlu(dlg, 0, 0, 200, 120);
  EXPECT_EQ(client.right, want.right);
  EXPECT_EQ(client.bottom, want.bottom);
  char cls[32];
  GetClassNameA(dlg, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");
  char title[32];
  GetWindowTextA(dlg, title, sizeof title);
  EXPECT_STREQ(title, "Sample");
  EXPECT_TRUE(GetWindowLongA(dlg, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, IDC_NAME)), 1000u);
}

TEST_F(SampleDialog, DialogUnitsFollowTheFontsBaseUnits) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SIZE size;
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
  DeleteDC(dc);
  RECT r{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dlg, &r));
  EXPECT_EQ(r.right, (size.cx / 26 + 1) / 2);
  EXPECT_EQ(r.bottom, tm.tmHeight);
  EXPECT_FALSE(MapDialogRect(nullptr, &r));
}

TEST_F(SampleDialog, InitDialogOffersTheFirstTabStopAndTakesIt) {
  const auto init = recording().received(WM_INITDIALOG, dlg);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].lparam, 1234);
  EXPECT_EQ(reinterpret_cast<HWND>(init[0].wparam), GetDlgItem(dlg, IDC_NAME));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME));
}

TEST(Dialogs, InitDialogReturningFalseKeepsTheFocusItSet) {
  recording().reset();
  recording().answer(WM_INITDIALOG, [](HWND d, UINT, WPARAM, LPARAM, LRESULT* result) {
    SetFocus(GetDlgItem(d, IDCANCEL));
    *result = FALSE;
    return true;
  });
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
  DestroyWindow(dlg);
}

TEST(Dialogs, TemplateWithoutFontUsesTheSystemBaseUnits) {
  recording().reset();
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_PLAIN), nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  LONG units = GetDialogBaseUnits();
  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, MulDiv(100, LOWORD(units), 4));
  EXPECT_EQ(client.bottom, MulDiv(50, HIWORD(units), 8));
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  EXPECT_EQ(origin.x, MulDiv(10, LOWORD(units), 4));
  EXPECT_EQ(origin.y, MulDiv(20, HIWORD(units), 8));
  EXPECT_FALSE(IsWindowVisible(dlg));  // no WS_VISIBLE in the template
  DestroyWindow(dlg);
}

TEST(Dialogs, IndirectTemplateBuiltInMemory) {
  // DLGTEMPLATE, no menu, class or title, then one button item by ordinal.
  alignas(4) uint8_t buf[128] = {};
  auto* t = reinterpret_cast<DLGTEMPLATE*>(buf);
  t->style = WS_POPUP | WS_CAPTION;
  t->cdit = 1;
  t->cx = 80;
  t->cy = 40;
  size_t off = sizeof(DLGTEMPLATE) + 6;  // three empty fields
  off = (off + 3) & ~size_t{3};
  auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(buf + off);
  item->style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  item->x = 4;
  item->y = 4;
  item->cx = 30;
  item->cy = 12;
  item->id = 77;
  auto* words = reinterpret_cast<WORD*>(buf + off + sizeof(DLGITEMTEMPLATE));
  words[0] = 0xFFFF;
  words[1] = 0x0080;
  words[2] = 'G';
  words[3] = 'o';
  words[4] = 0;
  words[5] = 0;  // no creation data
  recording().reset();
  HWND dlg = CreateDialogIndirectParamA(self(), t, nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  HWND b = GetDlgItem(dlg, 77);
  ASSERT_NE(b, nullptr);
  char text[8];
  GetWindowTextA(b, text, sizeof text);
  EXPECT_STREQ(text, "Go");
  DestroyWindow(dlg);
}

TEST(Dialogs, MissingTemplateFails) {
  SetLastError(0);
  EXPECT_EQ(DialogBoxParamA(self(), MAKEINTRESOURCEA(999), nullptr, recording_dialog_proc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(CreateDialogParamA(self(), MAKEINTRESOURCEA(999), nullptr, recording_dialog_proc, 0), nullptr);
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND make_owner() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "HbDlgOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "HbDlgOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  return owner;
}

TEST(ModalLoop, OwnerIsDisabledUntilEndDialogReturnsItsResult) {
  recording().reset();
  HWND owner = make_owner();
  bool owner_was_enabled = true;
  HWND seen = nullptr;
  modal_script drive([&](HWND d, int step) {
    seen = d;
    owner_was_enabled = IsWindowEnabled(owner);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
    EXPECT_EQ(HbActiveModalDialog(), d);
    EndDialog(d, 42);
    return FALSE;
  });
  EXPECT_EQ(DialogBoxParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), owner, recording_dialog_proc, 0), 42);
  EXPECT_FALSE(owner_was_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(HbActiveModalDialog(), nullptr);
  DestroyWindow(owner);
}

TEST(ModalLoop, ScriptTypesAndClicksOk) {
  recording().reset();
  std::string typed;
  modal_script drive([&](HWND d, int step) {
    if (step == 0) {
      HbInputText("abc");  // the focus is the name field
      return TRUE;
    }
    char buf[16];
    GetDlgItemTextA(d, IDC_NAME, buf, sizeof buf);
    typed = buf;
    HbInputClickWindow(GetDlgItem(d, IDOK), VK_LBUTTON);
    return FALSE;
  });
  EXPECT_EQ(DialogBoxParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0), IDOK);
  EXPECT_EQ(typed, "abc");
}

TEST(ModalLoop, NestedModalDialogsEndInnermostFirst) {
  recording().reset();
  std::vector<INT_PTR> inner;
  modal_script drive([&](HWND d, int step) {
    if (step == 0 && inner.empty()) {
      inner.push_back(-7);  // marks the outer dialog's first idle
      inner.push_back(DialogBoxParamA(self(), MAKEINTRESOURCEA(IDD_PLAIN), d, recording_dialog_proc, 0));
      EndDialog(d, 5);
      return FALSE;
    }
    EndDialog(d, 9);  // the inner one
    return FALSE;
  });
  EXPECT_EQ(DialogBoxParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0), 5);
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(inner[1], 9);
}

TEST(ModalLoop, QuitMessageEndsTheLoopAndIsPostedAgain) {
  recording().reset();
  modal_script drive([&](HWND, int) {
    PostQuitMessage(3);
    return FALSE;
  });
  DialogBoxParamA(self(), MAKEINTRESOURCEA(IDD_PLAIN), nullptr, recording_dialog_proc, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

INT_PTR CALLBACK ends_at_once(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    ShowWindow(dlg, SW_SHOW);  // work shown while it runs, then the end
    UpdateWindow(dlg);
    EndDialog(dlg, 1);
  }
  return FALSE;
}

TEST(ModalLoop, EndDialogDuringInitDialogReturnsAtOnce) {
  int driven = 0;
  modal_script drive([&](HWND, int) {
    ++driven;
    return FALSE;
  });
  EXPECT_EQ(DialogBoxParamA(self(), MAKEINTRESOURCEA(IDD_PLAIN), nullptr, ends_at_once, 0), 1);
  EXPECT_EQ(driven, 0);
}

TEST(ModalLoop, CloseFromAnotherThreadCancels) {
  recording().reset();
  std::thread closer;
  modal_script drive([&](HWND d, int) {
    closer = std::thread([d] { PostMessageA(d, WM_CLOSE, 0, 0); });
    return FALSE;
  });
  EXPECT_EQ(DialogBoxParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0), IDCANCEL);
  closer.join();
}

INT_PTR CALLBACK result_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_USER + 5) {
    SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 77);
    return TRUE;
  }
  if (msg == WM_CTLCOLORDLG) return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
  return msg == WM_INITDIALOG;
}

TEST(DefDlgProc, MessageResultsAndDefaultIds) {
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, result_proc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(SendMessageA(dlg, WM_USER + 5, 0, 0), 77);  // from DWLP_MSGRESULT
  EXPECT_EQ(SendMessageA(dlg, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  SendMessageA(dlg, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, IDCANCEL), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, IDOK), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  // WM_NEXTDLGCTL by handle and by direction.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_AGREE)), TRUE);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_AGREE));
  SendMessageA(dlg, WM_NEXTDLGCTL, 1, FALSE);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME));
  DestroyWindow(dlg);
}

TEST(DlgHelpers, TextsNumbersAndChecks) {
  recording().reset();
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  struct int_case {
    const char* text;
    BOOL is_signed;
    BOOL ok;
    UINT value;
  };
  const int_case cases[] = {
      {"42", FALSE, TRUE, 42},         {"-5", TRUE, TRUE, static_cast<UINT>(-5)}, {"-5", FALSE, FALSE, 0},
      {" 17 ", FALSE, TRUE, 17},       {"12x", FALSE, FALSE, 0},                  {"", FALSE, FALSE, 0},
      {"4294967295", FALSE, TRUE, 4294967295u}, {"4294967296", FALSE, FALSE, 0},   {"2147483648", TRUE, FALSE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(SetDlgItemTextA(dlg, IDC_NAME, c.text));
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, &ok, c.is_signed), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  SetDlgItemInt(dlg, IDC_NAME, static_cast<UINT>(-12), TRUE);
  char buf[16];
  EXPECT_EQ(GetDlgItemTextA(dlg, IDC_NAME, buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "-12");
  EXPECT_EQ(GetDlgItemTextA(dlg, 4242, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");

  EXPECT_TRUE(CheckDlgButton(dlg, IDC_AGREE, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AGREE), static_cast<UINT>(BST_CHECKED));
  CheckRadioButton(dlg, IDC_FAST, IDC_SLOW, IDC_SLOW);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FAST), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SLOW), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_SLOW, BM_GETCHECK, 0, 0), BST_CHECKED);
  DestroyWindow(dlg);
}

TEST(Pictures, SampleDialog) {
  recording().reset();
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  SetDlgItemTextA(dlg, IDC_NAME, "Harbelt");
  CheckDlgButton(dlg, IDC_AGREE, BST_CHECKED);
  CheckRadioButton(dlg, IDC_FAST, IDC_SLOW, IDC_FAST);
  for (const char* s : {"First entry", "Second entry", "Third entry"})
    SendDlgItemMessageA(dlg, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessageA(dlg, IDC_LIST, LB_SETCURSEL, 1, 0);
  ShowWindow(dlg, SW_SHOW);
  EXPECT_TRUE(hbtest::matches_reference(dlg, "sample_dialog"));
  DestroyWindow(dlg);
}

}  // namespace
