// The cleanup settings dialog of section "Cleaner".
#include <cstdio>
#include <cstdlib>

#include "dialogs/cleaner_table_dlg.h"
#include "dialogs/cleanup_dialogs.h"
#include "dialogs/error_dialogs.h"
#include "module/engine_strings.h"
#include "resource_ids.h"
#include <commctrl.h>
#include <windows.h>

namespace {

// Shows the cleaner's settings and saves them when the user confirms. on_init_dialog loads the
// settings into the controls, apply_enabling_rule works out from the check marks which controls
// are live, and on_ok checks the numbers before it stores them. The limits of the spins are
// repeated in on_ok, so both places must change together. The per-table dialog runs nested inside
// on_command, and table_dialog points to it for that time so that end_dialog can close it first.
constexpr UINT kSetRange32 = WM_USER + 111;  // UDM_SETRANGE32 of a spin next to an edit

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void enable(HWND dialog, int id, bool on) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}
void set_number(HWND dialog, int id, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  SetDlgItemTextA(dialog, id, text);
}
void set_spin_range(HWND dialog, int id, int low, int high) {
  if (HWND spin = GetDlgItem(dialog, id)) SendMessageA(spin, kSetRange32, low, high);
}

}  // namespace

cleaner_options_dlg::cleaner_options_dlg() : dlg_impl(IDD_CLEANER_OPTIONS) {}

LRESULT cleaner_options_dlg::on_init_dialog() {
  run_opening_steps();
  // Disabled limits still show their numbers.
  switch (settings.get_cleaner_mode()) {
    case 0: check(window, IDC_MODE_KEEP, true); break;
    case 1: check(window, IDC_MODE_DELETE, true); break;
    case 2: check(window, IDC_MODE_ASK, true); break;
    default: break;
  }
  check(window, IDC_ENABLE_DAYS, settings.is_expired_time_enabled());
  // Seconds are shown as days rounded to the nearest: 172800 / 86400 + 0.5 is 2.5, shown as 2.
  set_number(window, IDC_DAYS, static_cast<int>(settings.get_table_expired_time(false) / 86400.0 + 0.5));
  set_spin_range(window, IDC_DAYS_SPIN, 1, 366);
  check(window, IDC_ENABLE_RECORDS, settings.is_max_records_enabled());
  set_number(window, IDC_RECORDS, settings.get_table_max_records(false));
  set_spin_range(window, IDC_RECORDS_SPIN, 1000, 10000000);
  check(window, IDC_ENABLE_DB_SIZE, settings.is_db_size_enabled());
  set_number(window, IDC_DB_SIZE, settings.get_max_db_size(false));
  set_spin_range(window, IDC_DB_SIZE_SPIN, 5, 1000);
  check(window, settings.is_table_customize_enabled() ? IDC_INDIVIDUAL_SETTINGS : IDC_SAME_SETTINGS, true);
  check(window, IDC_SHOW_ALERT, settings.is_show_alert());
  // Setting check marks from code sends no click, so the rule has to be applied here, after all
  // marks are in place.
  apply_enabling_rule();
  return 1;
}

void cleaner_options_dlg::apply_enabling_rule() {
  // When everything is kept no limit applies, so all controls except the mode buttons are
  // disabled.
  if (checked(window, IDC_MODE_KEEP)) {
    for (int id : {IDC_ENABLE_DAYS, IDC_DAYS, IDC_DAYS_SPIN, IDC_ENABLE_RECORDS, IDC_RECORDS, IDC_RECORDS_SPIN,
                   IDC_ENABLE_DB_SIZE, IDC_DB_SIZE, IDC_DB_SIZE_SPIN, IDC_SAME_SETTINGS, IDC_INDIVIDUAL_SETTINGS,
                   IDC_CUSTOMIZE, IDC_SHOW_ALERT})
      enable(window, id, false);
    return;
  }
  const bool individual = checked(window, IDC_INDIVIDUAL_SETTINGS);
  enable(window, IDC_SAME_SETTINGS, true);
  enable(window, IDC_INDIVIDUAL_SETTINGS, true);
  enable(window, IDC_ENABLE_DAYS, !individual);
  enable(window, IDC_CUSTOMIZE, individual);
  // The days and records limits are set per table in individual mode, so the common ones are
  // disabled there even when ticked.
  const bool days = checked(window, IDC_ENABLE_DAYS) && !individual;
  enable(window, IDC_DAYS, days);
  enable(window, IDC_DAYS_SPIN, days);
  enable(window, IDC_ENABLE_RECORDS, !individual);
  const bool records = checked(window, IDC_ENABLE_RECORDS) && !individual;
  enable(window, IDC_RECORDS, records);
  enable(window, IDC_RECORDS_SPIN, records);
  // The database size limit stays available in both modes, because the table dialog covers only
  // days and records.
  enable(window, IDC_ENABLE_DB_SIZE, true);
  const bool size = checked(window, IDC_ENABLE_DB_SIZE);
  enable(window, IDC_DB_SIZE, size);
  enable(window, IDC_DB_SIZE_SPIN, size);
  enable(window, IDC_SHOW_ALERT, true);
}

LRESULT cleaner_options_dlg::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_MODE_ASK:
    case IDC_MODE_DELETE:
    case IDC_MODE_KEEP:
    case IDC_ENABLE_DAYS:
    case IDC_ENABLE_DB_SIZE:
    case IDC_SAME_SETTINGS:
    case IDC_ENABLE_RECORDS:
    case IDC_INDIVIDUAL_SETTINGS:
      if (HIWORD(wparam) == BN_CLICKED) apply_enabling_rule();
      return 1;
    case IDC_CUSTOMIZE: {
      cleaner_table_dlg tables;
      // The pointer refers to a local object, so it must be cleared before this block ends.
      table_dialog = &tables;
      // The table dialog saves its rows on its own OK. customized keeps that result, so the run
      // dialog can report a change even when this dialog is cancelled.
      customized = tables.run_modal(window) == IDOK ? 1 : 0;
      table_dialog = nullptr;
      return 1;
    }
    default: return dlg_impl::on_command(wparam);
  }
}

// Stores the number in value only when the whole text is a number from low to high. Otherwise it
// selects the text for retyping, shows the allowed range and leaves value alone.
bool cleaner_options_dlg::read_in_range(int edit, int low, int high, UINT message, int& value) {
  char text[32] = {};
  GetDlgItemTextA(window, edit, text, sizeof text);
  char* end = nullptr;
  const long number = strtol(text, &end, 10);
  // The first test refuses text without a number, the second refuses trailing characters as in
  // "12x".
  const bool is_number = end != text && *end == '\0';
  if (is_number && number >= low && number <= high) {
    value = static_cast<int>(number);
    return true;
  }
  HWND control = GetDlgItem(window, edit);
  SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  char prompt[256];
  // The string resource is used as the format, so each range message must take exactly two int
  // values, low and then high.
  snprintf(prompt, sizeof prompt, engine_text(message).c_str(), low, high);
  MessageBoxA(window, prompt, engine_text(IDS_RANGE_ERROR).c_str(), MB_OK | MB_ICONERROR);
  return false;
}

void cleaner_options_dlg::on_ok() {
  int mode = 1;
  const bool keep_all = checked(window, IDC_MODE_KEEP);
  // In keep mode the limits are neither checked nor stored; only the mode changes.
  if (!keep_all) {
    if (checked(window, IDC_MODE_ASK)) mode = 2;
    else if (checked(window, IDC_MODE_DELETE)) mode = 1;
    int days = 0, records = 0, size = 0;
    const bool use_days = checked(window, IDC_ENABLE_DAYS);
    const bool use_records = checked(window, IDC_ENABLE_RECORDS);
    const bool use_size = checked(window, IDC_ENABLE_DB_SIZE);
    // All checks come before the first setter, so a number out of range leaves the dialog open
    // with nothing saved.
    if (use_days && !read_in_range(IDC_DAYS, 1, 366, IDS_DAYS_RANGE, days)) return;
    if (use_records && !read_in_range(IDC_RECORDS, 1000, 10000000, IDS_RECORDS_RANGE, records)) return;
    if (use_size && !read_in_range(IDC_DB_SIZE, 5, 1000, IDS_DB_SIZE_RANGE, size)) return;
    settings.set_table_customize(checked(window, IDC_INDIVIDUAL_SETTINGS));
    // The largest value, 366 * 86400 = 31622400 seconds, fits in an int.
    settings.set_expired_time(use_days, days * 86400);
    settings.set_db_size(use_size, size);
    settings.set_max_records(use_records, records);
    settings.set_show_alert(checked(window, IDC_SHOW_ALERT));
  }
  settings.set_cleaner_mode(keep_all ? 0 : mode);
  end_dialog(IDOK);
}

void cleaner_options_dlg::end_dialog(int code) {
  // The nested dialog lives on the stack of on_command, so it is ended before the dialog that runs
  // it.
  if (table_dialog && table_dialog->window) table_dialog->end_dialog(IDCANCEL);
  dlg_impl::end_dialog(code);
}

int run_cleaner_options_dialog(HWND parent) {
  cleaner_options_dlg dialog;
  return static_cast<int>(dialog.run_modal(parent));
}
