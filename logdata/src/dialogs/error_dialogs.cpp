// The engine's error dialogs: missing ODBC components, a failed connection, a damaged database.
#include "dialogs/error_dialogs.h"

#include "base/module.h"
#include "module/engine_ini.h"
#include "module/engine_strings.h"
#include "module/help_link.h"
#include "resource_ids.h"
#include <windows.h>

const char* const odbc_install_link_key = "ODBCInstallPath";
const char* const odbc_install_link_address = "https://www.harbelt.com/support/odbc-drivers";
const char* const corrupt_database_link_key = "CorruptDatabase";
const char* const corrupt_database_link_address = "https://www.harbelt.com/support/log-database#problems";

// All three dialogs call this from their IDC_ODBC_ERROR button, which they disable when there is
// no error text; the empty check keeps a stray command from raising a blank box.
void show_odbc_error_box(HWND owner, const _string& error_text) {
  if (error_text.empty()) return;
  MessageBoxA(owner, error_text.c_str(), engine_text(IDS_ODBC_ERROR).c_str(), MB_OK | MB_ICONERROR);
}

namespace {

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

void show(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

}  // namespace

// ---- Missing or old ODBC components ----

odbc_error_dlg::odbc_error_dlg() : dlg_impl(IDD_ODBC_ERROR) {}

// The details button needs text to show, and offer_hide = 0 removes the choice to suppress the
// dialog in future.
LRESULT odbc_error_dlg::on_init_dialog() {
  run_opening_steps();
  enable(window, IDC_ODBC_ERROR, !error_text.empty());
  show(window, IDC_DO_NOT_SHOW, offer_hide != 0);
  return 1;
}

LRESULT odbc_error_dlg::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_LOAD_ODBC: open_help_link(odbc_install_link_key, odbc_install_link_address); return 1;
    case IDC_ODBC_ERROR: show_odbc_error_box(window, error_text); return 1;
    case IDCANCEL:
      // The tick has to be read before end_dialog, while the check box can still be queried. The
      // setting is only ever switched off here; an empty box leaves the stored value alone.
      if (checked(window, IDC_DO_NOT_SHOW)) set_show_error(false);
      end_dialog(IDCANCEL);
      return 1;
    default: return dlg_impl::on_command(wparam);
  }
}

// ---- Damaged database ----

corrupt_db_dlg::corrupt_db_dlg() : dlg_impl(IDD_CORRUPT_DB) {}

// Unlike the other two dialogs, this one has no choice to hide it in future, so it stores no
// setting.
LRESULT corrupt_db_dlg::on_init_dialog() {
  run_opening_steps();
  enable(window, IDC_ODBC_ERROR, !error_text.empty());
  return 1;
}

LRESULT corrupt_db_dlg::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_WEB_FAQ: open_help_link(corrupt_database_link_key, corrupt_database_link_address); return 1;
    case IDC_ODBC_ERROR: show_odbc_error_box(window, error_text); return 1;
    default: return dlg_impl::on_command(wparam);
  }
}

// ---- Failed connection ----

connect_error_dlg::connect_error_dlg() : dlg_impl(IDD_CONNECT_ERROR) {}

LRESULT connect_error_dlg::on_init_dialog() {
  run_opening_steps();
  enable(window, IDC_ODBC_ERROR, !error_text.empty());
  // A help link needs both its key and its default address; with either one empty the button is
  // disabled, and on_command repeats the same test before opening it.
  enable(window, IDC_WEB_FAQ, !link_key.empty() && !link_address.empty());
  // With no message given, the text from the template stays.
  if (!message.empty()) SetDlgItemTextA(window, IDC_CONNECT_MESSAGE, message.c_str());
  show(window, IDC_DO_NOT_SHOW, offer_hide != 0);
  return 1;
}

LRESULT connect_error_dlg::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_WEB_FAQ:
      if (!link_key.empty() && !link_address.empty()) open_help_link(link_key.c_str(), link_address.c_str());
      return 1;
    case IDC_ODBC_ERROR: show_odbc_error_box(window, error_text); return 1;
    // The tick counts on OK here, whereas odbc_error_dlg reads it on Cancel; other ways out go to
    // the base class.
    case IDOK:
      if (checked(window, IDC_DO_NOT_SHOW)) set_show_error(false);
      end_dialog(IDOK);
      return 1;
    default: return dlg_impl::on_command(wparam);
  }
}
