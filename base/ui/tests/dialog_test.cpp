// Dialogs of the system: layout, template walks, modal runs and help keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <hb_testing.h>

#include "base/module.h"
#include "base/trace_log.h"
#include "check_list_fill.h"
#include "hb_pictures.h"
#include "ui/check_list_ctrl.h"
#include "ui/dlg_impl.h"
#include "ui/dlg_template.h"
#include "ui/xpicon_ctrl.h"
#include "ui_test_ids.h"

namespace {

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    HbSetMessageBoxHandler(
        [](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }, nullptr);
    HbTestReset(HB_RESET_MESSAGE_BOXES);
  }
  void TearDown() override {
    HbSetDialogHandler(nullptr, nullptr);
    HbSetMessageBoxHandler(nullptr, nullptr);
  }
};

RECT rect_in(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// ---- Row alignment on controls placed in pixels --------------------------

struct placed {
  const char* cls;
  DWORD style;
  int id;
  RECT rect;
  RECT expected;
};

struct align_case {
  const char* name;
  std::vector<placed> controls;
};

TEST_F(Dialogs, AlignRowsMovesOrStretchesTheRightmostControlOfEachRow) {
  // The client area is 300 pixels wide: rows end at 290.
  const align_case cases[] = {
      {"OK and Cancel move together, keeping their spacing",
       {{"Button", BS_DEFPUSHBUTTON, IDOK, {150, 100, 210, 120}, {170, 100, 230, 120}},
        {"Button", BS_PUSHBUTTON, IDCANCEL, {215, 100, 270, 120}, {235, 100, 290, 120}}}},
      {"a static text at the right of a row is stretched",
       {{"Edit", 0, 10, {10, 10, 100, 30}, {10, 10, 100, 30}},
        {"Static", SS_LEFT, 11, {110, 12, 200, 28}, {110, 12, 290, 28}}}},
      {"a lone OK button is moved, not stretched",
       {{"Button", BS_DEFPUSHBUTTON, IDOK, {100, 50, 160, 70}, {230, 50, 290, 70}}}},
      {"a lone other button is stretched",
       {{"Button", BS_PUSHBUTTON, 5, {100, 50, 160, 70}, {100, 50, 290, 70}}}},
      {"a group box is stretched",
       {{"Button", BS_GROUPBOX, 6, {10, 40, 200, 90}, {10, 40, 290, 90}}}},
      {"a control already at the edge stays",
       {{"Static", SS_LEFT, 7, {100, 50, 295, 70}, {100, 50, 295, 70}}}},
      {"buttons of one row cut by a control between them: only the last moves",
       {{"Button", BS_PUSHBUTTON, 20, {10, 100, 60, 120}, {10, 100, 60, 120}},
        {"Static", SS_LEFT, 21, {70, 102, 120, 118}, {70, 102, 120, 118}},
        {"Button", BS_PUSHBUTTON, 22, {130, 100, 180, 120}, {130, 100, 290, 120}}}},
  };
  for (const align_case& c : cases) {
    HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    std::vector<HWND> children;
    for (const placed& p : c.controls)
      children.push_back(CreateWindowExA(0, p.cls, "x", WS_CHILD | WS_VISIBLE | p.style, p.rect.left, p.rect.top,
                                         p.rect.right - p.rect.left, p.rect.bottom - p.rect.top, parent,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(p.id)),
                                         GetModuleHandleA(nullptr), nullptr));
    align_dialog_rows(parent);
    for (size_t i = 0; i < children.size(); ++i) {
      RECT got = rect_in(parent, children[i]);
      const RECT& want = c.controls[i].expected;
      EXPECT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right &&
                  got.bottom == want.bottom)
          << c.name << ": control " << i << " at " << got.left << "," << got.top << "-" << got.right << ","
          << got.bottom;
    }
    DestroyWindow(parent);
  }
}

// ---- Template walking ------------------------------------------------------

TEST_F(Dialogs, TemplateWalkReadsEveryItem) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_OPENING), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
  bool extended = dlgtemplate_is_extended(data);
  EXPECT_TRUE(extended);
  ASSERT_EQ(dlgtemplate_item_count(data, extended), 11);
  const BYTE* item = dlgtemplate_first_item(data, extended);
  std::vector<dlgtemplate_item> items;
  for (int i = 0; i < 11; ++i, item = dlgtemplate_next_item(item, extended))
    items.push_back(dlgtemplate_read_item(item, extended));
  EXPECT_EQ(items[0].id, IDC_ICON_SHIELD);
  EXPECT_EQ(items[0].class_ordinal, 0x82);
  EXPECT_EQ(items[0].style & 0x1F, 3u);
  EXPECT_TRUE(items[0].title_is_ordinal);
  EXPECT_EQ(items[0].title_ordinal, IDI_SHIELD);
  EXPECT_FALSE(items[1].title_is_ordinal);
  EXPECT_EQ(items[3].id, -1);
  EXPECT_EQ(items[8].class_ordinal, 0);  // a class by name
  EXPECT_EQ(items[9].id, IDOK);
  EXPECT_EQ(items[10].id, IDCANCEL);
  EXPECT_LE(item, data + SizeofResource(nullptr, found));
}

// ---- A modal dialog with the opening steps ---------------------------------

// Records the texts that reach a control, then lets the control have them.
struct text_recorder : win_impl {
  std::vector<std::string> added;           // CB_ADDSTRING
  std::vector<COMBOBOXEXITEMA> inserted;    // CBEM_INSERTITEMA (text pointers not kept)
  std::vector<std::string> inserted_texts;
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == CB_ADDSTRING) added.emplace_back(reinterpret_cast<const char*>(lparam));
    if (message == CBEM_INSERTITEMA) {
      auto* item = reinterpret_cast<COMBOBOXEXITEMA*>(lparam);
      inserted.push_back(*item);
      inserted_texts.emplace_back(item->pszText);
    }
    return win_impl::process_message(message, wparam, lparam);
  }
};

struct opening_dialog : dlg_impl {
  text_recorder combo, combo_ex;
  opening_dialog() : dlg_impl(IDD_OPENING) {}
  LRESULT on_init_dialog() override {
    combo.attach(GetDlgItem(window, IDC_COMBO), false);
    combo_ex.attach(GetDlgItem(window, IDC_COMBO_EX), false);
    run_opening_steps();
    return 1;
  }
  // The system's dialogs that offer help answer WM_HELP themselves.
  LRESULT on_help(HELPINFO* info) override { return show_dialog_help(window, info); }
};

struct seen_in_dialog {
  bool icon_subclassed = false;
  RECT icon = {};
  HICON named_icon = reinterpret_cast<HICON>(1);
  bool missing_has_list = true;
  std::vector<std::string> list;
  RECT cancel = {}, ok = {}, client = {};
  int steps = 0;
  bool still_open_after_double_click = false;
};

BOOL CALLBACK drive_opening(void* ctx, HWND dialog, int step) {
  auto* seen = static_cast<seen_in_dialog*>(ctx);
  seen->steps = step + 1;
  if (step == 0) {
    HWND icon = GetDlgItem(dialog, IDC_ICON_SHIELD);
    seen->icon_subclassed =
        static_cast<ULONG_PTR>(GetWindowLongPtrA(icon, GWLP_WNDPROC)) != GetClassLongPtrA(icon, GCLP_WNDPROC);
    seen->icon = rect_in(dialog, icon);
    seen->named_icon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IDC_ICON_NAMED, STM_GETICON, 0, 0));
    char text[64];
    for (int i = 0; i < SendDlgItemMessageA(dialog, IDC_LIST, LB_GETCOUNT, 0, 0); ++i) {
      SendDlgItemMessageA(dialog, IDC_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      seen->list.push_back(text);
    }
    GetClientRect(dialog, &seen->client);
    seen->ok = rect_in(dialog, GetDlgItem(dialog, IDOK));
    seen->cancel = rect_in(dialog, GetDlgItem(dialog, IDCANCEL));
    // A double click on OK does not end the dialog.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_DOUBLECLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return TRUE;
  }
  seen->still_open_after_double_click = IsWindow(dialog);
  SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  return FALSE;
}

TEST_F(Dialogs, ModalDialogRunsTheOpeningStepsAndEndsWithOk) {
  seen_in_dialog seen;
  HbSetDialogHandler(drive_opening, &seen);
  opening_dialog dlg;
  EXPECT_EQ(dlg.run_modal(nullptr), IDOK);
  EXPECT_EQ(dlg.result, IDOK);
  EXPECT_EQ(dlg.window, nullptr);  // detached at WM_NCDESTROY
  EXPECT_EQ(seen.steps, 2);
  EXPECT_TRUE(seen.still_open_after_double_click);

  EXPECT_TRUE(seen.icon_subclassed);
  EXPECT_EQ(seen.icon.right - seen.icon.left, 32);
  EXPECT_EQ(seen.icon.bottom - seen.icon.top, 32);
  EXPECT_EQ(seen.named_icon, nullptr);  // a named icon is cleared

  EXPECT_EQ(seen.list, (std::vector<std::string>{"Alpha", "Beta"}));
  // 0x0403 reaches the combo box as CB_ADDSTRING; 0x1234 is inserted at the
  // end of the combo box ex control.
  EXPECT_EQ(dlg.combo.added, (std::vector<std::string>{"Gamma"}));
  ASSERT_EQ(dlg.combo_ex.inserted.size(), 1u);
  EXPECT_EQ(dlg.combo_ex.inserted[0].mask, static_cast<UINT>(CBEIF_TEXT));
  EXPECT_EQ(dlg.combo_ex.inserted[0].iItem, -1);
  EXPECT_EQ(dlg.combo_ex.inserted_texts[0], "Delta");
  EXPECT_TRUE(dlg.combo_ex.added.empty());

  // OK and Cancel moved right together: Cancel ends 10 pixels before the edge.
  EXPECT_EQ(seen.cancel.right, seen.client.right - 10);
}

BOOL CALLBACK cancel_at_once(void*, HWND dialog, int) {
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return FALSE;
}

TEST_F(Dialogs, CancelEndsWithTwo) {
  HbSetDialogHandler(cancel_at_once, nullptr);
  opening_dialog dlg;
  EXPECT_EQ(dlg.run_modal(nullptr), IDCANCEL);
  EXPECT_EQ(dlg.result, IDCANCEL);
}

// ---- Help --------------------------------------------------------------

BOOL CALLBACK press_f1_on_name(void*, HWND dialog, int step) {
  if (step == 0) {
    HWND name = GetDlgItem(dialog, IDC_NAME);
    SetWindowContextHelpId(name, 1000);
    SetFocus(name);
    HbInputKeyPress(VK_F1);
    return TRUE;
  }
  EndDialog(dialog, IDCANCEL);
  return FALSE;
}

TEST_F(Dialogs, F1WithTraceFlag8ShowsTheContextId) {
  trace_log::set_flags(trace_log::flag_help_ids);
  HbSetDialogHandler(press_f1_on_name, nullptr);
  opening_dialog dlg;
  dlg.run_modal(nullptr);
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box = {};
  HbMessageBoxGet(0, &box);
  std::string text = box.text;
  EXPECT_EQ(text.rfind("ID=000003E8 (1000), File:", 0), 0u) << text;
  EXPECT_NE(text.find("base_ui_tests.chm::/Cshelp.txt"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 13), "::/Cshelp.txt");
}

TEST_F(Dialogs, HelpWithoutContextIdDoesNothing) {
  trace_log::set_flags(trace_log::flag_help_ids);
  HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, 0, {0, 0}};
  EXPECT_EQ(show_dialog_help(nullptr, &info), 0);
  EXPECT_EQ(HbMessageBoxCount(), 0);
}

TEST_F(Dialogs, HelpFileLiesInTheHelpFolderWhenThereIsOne) {
  trace_log::set_flags(trace_log::flag_help_ids);
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string folder(exe, std::strrchr(exe, '/') - exe);
  std::string help = folder + "/help";
  bool made = CreateDirectoryA(help.c_str(), nullptr) != 0;
  HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, 77, {0, 0}};
  EXPECT_EQ(show_dialog_help(nullptr, &info), 1);
  if (made) RemoveDirectoryA(help.c_str());
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box = {};
  HbMessageBoxGet(0, &box);
  EXPECT_NE(std::string(box.text).find("\\help\\base_ui_tests.chm::/Cshelp.txt"), std::string::npos) << box.text;
}

// The help stand-in's record of one call.
struct help_call {
  HWND caller;
  char file[1024];
  UINT command;
  UINT string_id;
  char text[1024];
  POINT pt;
  COLORREF foreground, background;
  RECT margins;
  char font[128];
  HWND window;
};

TEST_F(Dialogs, HelpWithoutFlag8OpensATextPopupOfTheHelpFile) {
  trace_log::set_flags(0);
  // The help stand-in lies beside the test program, as the build puts it there.
  HMODULE hhctrl = LoadLibraryA("hhctrl.ocx");
  ASSERT_TRUE(hhctrl && GetProcAddress(hhctrl, "HtmlHelpA"));
  HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, 1000, {5, 6}};
  LRESULT shown = show_dialog_help(nullptr, &info);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(HbMessageBoxCount(), 0);
  using count_fn = int (*)();
  using get_fn = BOOL (*)(int, help_call*);
  auto count = reinterpret_cast<count_fn>(reinterpret_cast<void*>(GetProcAddress(hhctrl, "HbHtmlHelpCount")));
  auto get = reinterpret_cast<get_fn>(reinterpret_cast<void*>(GetProcAddress(hhctrl, "HbHtmlHelpGet")));
  ASSERT_TRUE(count && get);
  ASSERT_EQ(count(), 1);
  help_call call = {};
  ASSERT_TRUE(get(0, &call));
  EXPECT_EQ(call.command, 14u);
  EXPECT_EQ(call.string_id, 1000u);
  std::string path = call.file;
  EXPECT_NE(path.find("base_ui_tests.chm::/Cshelp.txt"), std::string::npos) << path;
  EXPECT_EQ(std::string(call.text), path);
  EXPECT_EQ(call.pt.x, 5);
  EXPECT_EQ(call.pt.y, 6);
  EXPECT_EQ(call.foreground, static_cast<COLORREF>(-1));
  EXPECT_EQ(call.background, static_cast<COLORREF>(-1));
  EXPECT_EQ(call.margins.left, -1);
  EXPECT_EQ(call.margins.bottom, -1);
  LOGFONTA font = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  HDC screen = GetDC(nullptr);
  char expected[128];
  std::snprintf(expected, sizeof expected, "%s, %d, %d", font.lfFaceName,
                -MulDiv(font.lfHeight, 72, GetDeviceCaps(screen, LOGPIXELSY)), font.lfCharSet);
  ReleaseDC(nullptr, screen);
  EXPECT_STREQ(call.font, expected);
  if (call.window) DestroyWindow(call.window);
}

// ---- A dialog with a check list and alpha icons ------------------------------

struct checks_dialog : dlg_impl {
  check_list_ctrl checks;
  HWND list = nullptr;
  checks_dialog() : dlg_impl(IDD_CHECKS) {}
  LRESULT on_init_dialog() override {
    run_opening_steps();
    list = GetDlgItem(window, IDC_CHECKS);
    checks.attach(list, false);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    fill_check_list(list);
    return 1;
  }
};

TEST_F(Dialogs, IconsBlendOntoTheDialogBackground) {
  checks_dialog dlg;
  ASSERT_NE(dlg.create_modeless(nullptr), nullptr);
  HWND icon = GetDlgItem(dlg.window, IDC_ICON_SHIELD);
  RECT r;
  GetClientRect(icon, &r);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  InvalidateRect(icon, nullptr, TRUE);
  UpdateWindow(icon);
  HDC dc = GetDC(icon);
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_3DFACE));  // transparent corner
  COLORREF centre = GetPixel(dc, 16, 16);
  EXPECT_GT(GetGValue(centre), GetRValue(centre) + 60);  // the green shield
  ReleaseDC(icon, dc);
  DestroyWindow(dlg.window);
}

TEST_F(Dialogs, PictureOfADialogWithACheckListAndAlphaIcons) {
  checks_dialog dlg;
  ASSERT_NE(dlg.create_modeless(nullptr), nullptr);
  const int states[5][2] = {{1, 1}, {1, 0}, {0, 1}, {2, 2}, {1, 0}};
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 2; ++col)
      SendMessageA(dlg.list, CHECK_LIST_SET_CHECK, MAKEWPARAM(col, row), states[row][col]);
  LVITEMA item = {};
  item.state = item.stateMask = LVIS_SELECTED;
  SendMessageA(dlg.list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_TRUE(hbtest::matches_reference(dlg.window, "check_list_dialog"));
  DestroyWindow(dlg.window);
  EXPECT_EQ(dlg.window, nullptr);
}

// ---- The icon control on its own -----------------------------------------------

int g_icon_controls_deleted = 0;
struct counted_icon : xpicon_ctrl {
  ~counted_icon() override { ++g_icon_controls_deleted; }
};

TEST_F(Dialogs, IconControlMessagesReplaceOrClearItsImage) {
  HMODULE self = GetModuleHandleA(nullptr);
  HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, self,
                                nullptr);
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, 5, 6, 20, 20, parent,
                               reinterpret_cast<HMENU>(50), self, nullptr);
  auto* control = new counted_icon;
  control->delete_after_destroy = 1;
  ASSERT_TRUE(control->attach(child, false));

  EXPECT_EQ(SendMessageA(child, XPICON_SET_ICON, reinterpret_cast<WPARAM>(self),
                         reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDI_SHIELD))), 1);
  ASSERT_NE(control->images, nullptr);
  RECT r = rect_in(parent, child);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);

  // No icon module: the static's icon is cleared and no list is kept.
  EXPECT_EQ(SendMessageA(child, XPICON_SET_ICON, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDI_SHIELD))), 1);
  EXPECT_EQ(control->images, nullptr);
  EXPECT_EQ(SendMessageA(child, STM_GETICON, 0, 0), 0);

  // A missing group leaves the static's own icon.
  HICON own = LoadIconA(self, MAKEINTRESOURCEA(IDI_EIGHT_BIT));
  SendMessageA(child, STM_SETICON, reinterpret_cast<WPARAM>(own), 0);
  control->set_icon(self, MAKEINTRESOURCEA(999));
  EXPECT_EQ(control->images, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)), own);

  // STM_SETICON drops the list; the static's icon is painted with its mask.
  control->set_icon(self, MAKEINTRESOURCEA(IDI_SHIELD));
  ASSERT_NE(control->images, nullptr);
  SendMessageA(child, STM_SETICON, reinterpret_cast<WPARAM>(own), 0);
  EXPECT_EQ(control->images, nullptr);
  InvalidateRect(child, nullptr, TRUE);
  UpdateWindow(child);
  HDC dc = GetDC(child);
  // Transparent in the icon's mask: the background, blended by 256.
  COLORREF face = GetSysColor(COLOR_3DFACE);
  EXPECT_EQ(GetPixel(dc, 3, 2),
            RGB(GetRValue(face) * 255 / 256, GetGValue(face) * 255 / 256, GetBValue(face) * 255 / 256));
  EXPECT_EQ(GetRValue(GetPixel(dc, 5, 5)), 254);             // red, blended by 256
  ReleaseDC(child, dc);

  DestroyWindow(parent);
  EXPECT_EQ(g_icon_controls_deleted, 1);
  DestroyIcon(own);
}

}  // namespace
