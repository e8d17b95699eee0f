// The "Clear Log" dialog: all records, or those older than the end of a day.
#include "dialogs/clear_dlg.h"

#include <commctrl.h>

#include "module/resource_ids.h"

namespace {

constexpr int kAllRecords = 1008, kOlderThan = 1010, kDatePicker = 1012;

}  // namespace

clear_dlg::clear_dlg() : dlg_impl(IDD_CLEAR_LOG) {}

LRESULT clear_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT clear_dlg::on_init_dialog() {
  run_opening_steps();
  CheckDlgButton(window, kAllRecords, all_records ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, kOlderThan, all_records ? BST_UNCHECKED : BST_CHECKED);
  SendDlgItemMessageA(window, kDatePicker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
  enable_picker();
  return 1;
}

void clear_dlg::enable_picker() {
  EnableWindow(GetDlgItem(window, kDatePicker), IsDlgButtonChecked(window, kAllRecords) != BST_CHECKED);
}

LRESULT clear_dlg::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  if ((id == kAllRecords || id == kOlderThan) && HIWORD(wparam) == BN_CLICKED) enable_picker();
  return dlg_impl::on_command(wparam);
}

void clear_dlg::on_ok() {
  all_records = IsDlgButtonChecked(window, kAllRecords) == BST_CHECKED;
  SendDlgItemMessageA(window, kDatePicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
  // The whole chosen day goes: its time of day is the day's last moment.
  date.wHour = 23;
  date.wMinute = 59;
  date.wSecond = 59;
  date.wMilliseconds = 999;
  end_dialog(IDOK);
}
