// The new common controls where the modules put them: dialogs built from
// templates by class name (a time filter with four pickers driven by the
// dialog handler, a clear-log dialog enabling its picker, a progress
// dialog, a favorites tree editing a label in a dialog loop) and a tab
// control holding two trees as its pages.
#include <gtest/gtest.h>

#include "commctrl_dialog_ids.h"
#include "date_test_util.h"
#include "tree_test_util.h"

using namespace dttest;

namespace {

// Runs the common controls inside dialogs made from this module's templates, and inside a tab
// control built by hand. The dialog procedures play the part of application code: they fill the
// pickers, react to buttons and answer notifications, while the tests supply the input and check
// the controls. The time filter runs modally, so a script called from its loop drives it step by
// step, and its state travels in a struct handed over through the creation parameter. The other
// dialogs are modeless, and their tests show and pump them directly.
HINSTANCE module() { return GetModuleHandleA(nullptr); }

// Takes the day from one picker and the clock from the other, since each holds a full date and
// time of which the user edits only one part. Milliseconds come out as 0, so two ends are compared
// to the second.
SYSTEMTIME combined(const SYSTEMTIME& day, const SYSTEMTIME& clock) {
  return at(day.wYear, day.wMonth, day.wDay, clock.wHour, clock.wMinute, clock.wSecond);
}

// A time filter dialog as a log module runs it: the range's four pickers
// each get the whole date and time; OK refuses a range that ends before it
// begins with a message box, closes the end's calendar and focuses it.
struct time_filter {
  // The ends are both input and output: shown when the dialog opens and overwritten only when OK
  // accepts the range. Cancel leaves them alone.
  SYSTEMTIME from = at(2024, 3, 1, 8, 0, 0);
  SYSTEMTIME to = at(2024, 3, 31, 18, 30, 0);
  int refusals = 0;
  // Set by the test's script while the message box is up, not by the dialog procedure.
  bool calendar_closed_under_box = false;
};

INT_PTR CALLBACK time_filter_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* f = reinterpret_cast<time_filter*>(GetWindowLongPtrA(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWLP_USER, lp);
    // The pointer read on entry was taken before DWLP_USER was stored, so the local copy has to be
    // set as well.
    f = reinterpret_cast<time_filter*>(lp);
    CheckRadioButton(dlg, IDC_LAST, IDC_RANGE, IDC_RANGE);
    set_time(GetDlgItem(dlg, IDC_FROM_DATE), f->from);
    set_time(GetDlgItem(dlg, IDC_FROM_TIME), f->from);
    set_time(GetDlgItem(dlg, IDC_TO_DATE), f->to);
    set_time(GetDlgItem(dlg, IDC_TO_TIME), f->to);
    EnableWindow(GetDlgItem(dlg, IDC_PERIOD), FALSE);
    return TRUE;
  }
  // Messages can arrive before WM_INITDIALOG, when DWLP_USER is still 0; the null check keeps them
  // away from the state.
  if (msg != WM_COMMAND || !f) return FALSE;
  if (LOWORD(wp) == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  if (LOWORD(wp) != IDOK) return FALSE;
  SYSTEMTIME from = combined(time_of(GetDlgItem(dlg, IDC_FROM_DATE)), time_of(GetDlgItem(dlg, IDC_FROM_TIME)));
  SYSTEMTIME to = combined(time_of(GetDlgItem(dlg, IDC_TO_DATE)), time_of(GetDlgItem(dlg, IDC_TO_TIME)));
  // Tuples compare from the year down, so 15 February 18:30 is less than 1 March 08:00 already at
  // the month. Equal ends are accepted.
  if (fields(to) < fields(from)) {
    ++f->refusals;
    // Returns only once the box is closed, so the focus set below is not taken away again by the
    // box.
    MessageBoxA(dlg, "Lower date range bound cannot be greater than upper.", "Error", MB_ICONERROR);
    SendDlgItemMessageA(dlg, IDC_TO_DATE, DTM_CLOSEMONTHCAL, 0, 0);
    SetFocus(GetDlgItem(dlg, IDC_TO_DATE));
    return TRUE;
  }
  f->from = from;
  f->to = to;
  EndDialog(dlg, IDOK);
  return TRUE;
}

// HbInputClick takes screen coordinates, while the calendar points are computed in client ones.
void click_in(HWND window, POINT client) {
  POINT p = hbtest::screen_point(window, client);
  HbInputClick(VK_LBUTTON, p.x, p.y);
}

TEST(DialogControls, ATimeFilterDialogsFourPickersDrivenByTheHandler) {
  HbTestReset(HB_RESET_INPUT | HB_RESET_MESSAGE_BOXES);
  time_filter f;
  // Called for the dialog and also for the message box it raises; the window text tells the two
  // apart.
  hbtest::modal_script script([&](HWND d, int step) {
    if (hbtest::text_of(d) == "Error") {
      // The box's owner is the dialog, and the end date's picker is looked up from there. This has
      // to happen before EndDialog, because the handler closes the calendar itself once the box
      // returns.
      f.calendar_closed_under_box = !calendar_of(HbFindControl(GetWindow(d, GW_OWNER), IDC_TO_DATE));
      EndDialog(d, IDOK);
      return false;
    }
    HWND to = GetDlgItem(d, IDC_TO_DATE);
    // A step queues its input and returns, so the dialog's loop can handle it before the next step
    // looks at the result. Checks on an action therefore stand in the step after it.
    switch (step) {
      case 0:  // a person clicks the end date (keys go where the focus is when they are pressed)
        HbInputClickWindow(to, VK_LBUTTON);
        return true;
      case 1:  // and opens its calendar
        HbInputKeyPress(VK_F4);
        return true;
      case 2:
        EXPECT_TRUE(calendar_of(to));
        // The calendar opens on March, the month of the end date, so one click on the arrow shows
        // February, where the next step picks the 15th.
        click_in(calendar_of(to), previous_month_point(to));
        return true;
      case 3:
        click_in(calendar_of(to), day_point(to, 2024, 2, 15));
        return true;
      case 4:
        EXPECT_FALSE(calendar_of(to));
        EXPECT_EQ(fields(time_of(to)), fields(at(2024, 2, 15, 18, 30, 0)));
        HbInputKeyPress(VK_F4);
        return true;
      case 5:  // OK while the calendar is open
        EXPECT_TRUE(calendar_of(to));
        // Posted, not sent: the handler and its message box then run from the dialog's loop
        // instead of inside this callback.
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        return true;
      default:  // refused: put the end into March, and OK
        EXPECT_EQ(GetFocus(), to);
        EXPECT_FALSE(calendar_of(to));
        // Left twice reaches the month, Up turns 2/15 into 3/15, and Enter presses OK. The end now
        // lies after 1 March, so this time the range is accepted.
        for (UINT key : {VK_LEFT, VK_LEFT, VK_UP, VK_RETURN}) HbInputKeyPress(key);
        return false;
    }
  });
  INT_PTR r = DialogBoxParamA(module(), MAKEINTRESOURCEA(IDD_TIME_FILTER), nullptr, time_filter_proc,
                              reinterpret_cast<LPARAM>(&f));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(f.refusals, 1);
  EXPECT_TRUE(f.calendar_closed_under_box);
  EXPECT_EQ(fields(f.from), fields(at(2024, 3, 1, 8, 0, 0)));
  // The day comes from the calendar, the month from the keys, and 18:30 is still the value from
  // the start.
  EXPECT_EQ(fields(f.to), fields(at(2024, 3, 15, 18, 30, 0)));
  ASSERT_EQ(HbMessageBoxCount(), 1);
}

// The clear-log dialog's picker is enabled only while "all records" is not
// checked.
INT_PTR CALLBACK clear_log_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  // Derives the state from the radio button each time, so the first display and later clicks share
  // one rule.
  auto update = [dlg] {
    EnableWindow(GetDlgItem(dlg, IDC_CLEAR_DATE), IsDlgButtonChecked(dlg, IDC_ALL_RECORDS) != BST_CHECKED);
  };
  if (msg == WM_INITDIALOG) {
    CheckRadioButton(dlg, IDC_ALL_RECORDS, IDC_OLDER_THAN, IDC_ALL_RECORDS);
    set_time(GetDlgItem(dlg, IDC_CLEAR_DATE), at(2024, 6, 30, 9, 15, 0));
    // CheckRadioButton sends no BN_CLICKED, so without this call the picker would start enabled
    // beside a checked "all records".
    update();
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == IDC_ALL_RECORDS || LOWORD(wp) == IDC_OLDER_THAN)) {
    update();
    return TRUE;
  }
  return FALSE;
}

TEST(DialogControls, AClearLogDialogEnablesAndDisablesItsPicker) {
  HbTestReset(HB_RESET_INPUT);
  HWND dlg = CreateDialogParamA(module(), MAKEINTRESOURCEA(IDD_CLEAR_LOG), nullptr, clear_log_proc, 0);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  hbtest::pump_dialog(dlg);
  HWND picker = GetDlgItem(dlg, IDC_CLEAR_DATE);
  // Reads the class back to show that the template's class name really produced a date and time
  // picker.
  char cls[64] = {};
  GetClassNameA(picker, cls, sizeof cls);
  EXPECT_STREQ(cls, DATETIMEPICK_CLASSA);
  EXPECT_FALSE(IsWindowEnabled(picker));
  EXPECT_TRUE(hbtest::matches_reference(dlg, "clear_log_all_records"));
  hbtest::click(GetDlgItem(dlg, IDC_OLDER_THAN));
  hbtest::pump_dialog(dlg);
  EXPECT_TRUE(IsWindowEnabled(picker));
  EXPECT_TRUE(hbtest::matches_reference(dlg, "clear_log_older_than"));
  hbtest::click(GetDlgItem(dlg, IDC_ALL_RECORDS));
  hbtest::pump_dialog(dlg);
  EXPECT_FALSE(IsWindowEnabled(picker));
  // Being disabled, enabled and disabled again must not touch the picker's value.
  EXPECT_EQ(fields(time_of(picker)), fields(at(2024, 6, 30, 9, 15, 0)));
  DestroyWindow(dlg);
}

TEST(DialogControls, AProgressDialogShowsItsBar) {
  HWND dlg = CreateDialogParamA(module(), MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                                [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; }, 0);
  ASSERT_TRUE(dlg);
  HWND bar = GetDlgItem(dlg, IDC_PROGRESS_BAR);
  SetDlgItemTextA(dlg, IDC_OPERATION, "Exporting");
  // The 32-bit range message takes the low limit in wParam and the high one in lParam. Position
  // 185 of 500 fills 37 percent of the bar.
  SendMessageA(bar, PBM_SETRANGE32, 0, 500);
  SendMessageA(bar, PBM_SETPOS, 185, 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 185);
  ShowWindow(dlg, SW_SHOW);
  EXPECT_TRUE(hbtest::matches_reference(dlg, "progress_dialog"));
  DestroyWindow(dlg);
}

// The organize dialog accepts every label edit that is not empty.
INT_PTR CALLBACK organize_proc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == TVN_ENDLABELEDITA) {
    auto* di = reinterpret_cast<NMTVDISPINFOA*>(lp);
    // A dialog procedure's return value only says that the message was handled; the answer itself
    // goes through DWLP_MSGRESULT. Zero drops the edit, which covers both an empty text and the
    // null pointer of a cancelled edit.
    SetWindowLongPtrA(dlg, DWLP_MSGRESULT, di->item.pszText && *di->item.pszText);
    return TRUE;
  }
  if (msg == WM_COMMAND) return TRUE;  // neither OK nor Cancel may close it here
  return FALSE;
}

TEST(DialogControls, AFavoritesTreeEditsALabelInADialogLoop) {
  HbTestReset(HB_RESET_INPUT);
  HWND dlg = CreateDialogParamA(module(), MAKEINTRESOURCEA(IDD_ORGANIZE), nullptr, organize_proc, 0);
  ASSERT_TRUE(dlg);
  HWND tree = GetDlgItem(dlg, IDC_FAVORITES_TREE);
  HTREEITEM root = tvtest::insert(tree, TVI_ROOT, "Favorites");
  HTREEITEM logs = tvtest::insert(tree, root, "Logs");
  tvtest::insert(tree, logs, "Connections");
  tvtest::insert(tree, logs, "Rules");
  HTREEITEM trace = tvtest::insert(tree, root, "Trace");
  for (HTREEITEM item : {root, logs}) tvtest::expand(tree, item, TVE_EXPAND);
  ShowWindow(dlg, SW_SHOW);
  SetFocus(tree);
  ASSERT_TRUE(SendMessageA(tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(trace)));
  HbInputText("Daily trace");
  hbtest::pump_dialog(dlg);
  // Enter goes through the dialog's message handling, where it could press a default button; it
  // has to finish the label edit instead.
  hbtest::press_in_dialog(dlg, VK_RETURN);
  EXPECT_EQ(tvtest::label(tree, trace), "Daily trace");
  EXPECT_TRUE(IsWindow(dlg));
  tvtest::select(tree, logs);
  EXPECT_TRUE(hbtest::matches_reference(dlg, "organize_favorites"));
  DestroyWindow(dlg);
}

TEST(DialogControls, ATabControlHoldsTwoTreesAsItsPages) {
  HbTestReset(HB_RESET_INPUT);
  HWND frame = hbtest::make_parent(RECT{0, 0, 220, 240}, WS_POPUP | WS_VISIBLE);
  HWND tabs = CreateWindowExA(WS_EX_CONTROLPARENT, WC_TABCONTROLA, "", 0x56000400, 0, 0, 220, 240, frame,
                              reinterpret_cast<HMENU>(1003), nullptr, nullptr);
  SendMessageA(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  HWND console = CreateWindowExA(0, WC_TREEVIEWA, "", 0x5001002F, 0, 0, 10, 10, tabs, reinterpret_cast<HMENU>(1004),
                                 nullptr, nullptr);
  HWND favorites = CreateWindowExA(0, WC_TREEVIEWA, "", 0x40011828, 0, 0, 10, 10, tabs,
                                   reinterpret_cast<HMENU>(1005), nullptr, nullptr);
  SetWindowLongPtrA(console, GWL_EXSTYLE, GetWindowLongPtrA(console, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  // The tab item's lParam holds its tree's window handle, so the tab control itself is the only
  // map from index to page.
  auto page_of = [tabs](int i) {
    TCITEMA it{};
    it.mask = TCIF_PARAM;
    SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&it));
    return reinterpret_cast<HWND>(it.lParam);
  };
  // TCM_ADJUSTRECT with FALSE turns the control's whole area into the display area below the tabs.
  // The trees are children of the tab control, so the result serves directly as their position.
  // Only the current page is sized.
  auto lay_out = [&] {
    RECT r{};
    GetClientRect(tabs, &r);
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    MoveWindow(page_of(static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0))), r.left, r.top, r.right - r.left,
               r.bottom - r.top, TRUE);
  };
  const std::pair<const char*, HWND> pages[] = {{"&Tree", console}, {"F&avorites", favorites}};
  for (int i = 0; i < 2; ++i) {
    TCITEMA it{};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = const_cast<LPSTR>(pages[i].first);
    it.lParam = reinterpret_cast<LPARAM>(pages[i].second);
    SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&it));
  }
  // The frame's way: the old page hides on TCN_SELCHANGING, the new one
  // shows, takes the focus and fills the display area on TCN_SELCHANGE.
  recording().answer_notification(TCN_SELCHANGING, [&](NMHDR*, LRESULT* r) {
    // During TCN_SELCHANGING the current index is still the old page. The result 0 lets the change
    // go on.
    ShowWindow(page_of(static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0))), SW_HIDE);
    return *r = 0, true;
  });
  recording().answer_notification(TCN_SELCHANGE, [&](NMHDR*, LRESULT* r) {
    // By TCN_SELCHANGE the index already names the new page, so the same lookup now finds the tree
    // to show.
    HWND page = page_of(static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0)));
    ShowWindow(page, SW_SHOW);
    SetFocus(page);
    lay_out();
    return *r = 1, true;
  });
  HTREEITEM logs = tvtest::insert(console, TVI_ROOT, "Firewall Logs");
  tvtest::insert(console, logs, "Connections");
  tvtest::insert(console, logs, "Rules");
  tvtest::expand(console, logs, TVE_EXPAND);
  HTREEITEM fav = tvtest::insert(favorites, TVI_ROOT, "Favorites");
  tvtest::insert(favorites, fav, "Blocked today");
  tvtest::expand(favorites, fav, TVE_EXPAND);
  tvtest::select(favorites, fav);
  // No selection notification has come yet, so the first page is sized here. The trees were
  // created 10 by 10; the other one gets its size when its tab is chosen.
  lay_out();
  SetFocus(console);
  EXPECT_TRUE(hbtest::matches_reference(frame, "tab_console_tree"));
  RECT second{};
  SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // A click is needed, as TCM_SETCURSEL would change the tab without sending the two notifications
  // that swap the pages.
  hbtest::click(tabs, tvtest::middle(second));
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(IsWindowVisible(console));
  EXPECT_TRUE(IsWindowVisible(favorites));
  EXPECT_EQ(GetFocus(), favorites);
  EXPECT_TRUE(hbtest::matches_reference(frame, "tab_favorites_tree"));
  DestroyWindow(frame);
}

}  // namespace
