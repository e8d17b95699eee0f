// The repair settings dialog and the progress dialog that runs a repair or
// a re-creation while it is shown.
#include <cstdio>

#include "base/ini.h"
#include "base/module.h"
#include "base/module_path.h"
#include "connection/database.h"
#include "dialogs/error_dialogs.h"
#include "module/engine_ini.h"
#include "module/engine_strings.h"
#include "resource_ids.h"
#include "ui/xpicon_ctrl.h"
#include <windows.h>

namespace {

// Bytes / 1024, or 0 when the file cannot be opened for querying.
long file_kilobytes(const char* path) {
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size = {};
  const BOOL known = GetFileSizeEx(file, &size);
  CloseHandle(file);
  return known ? static_cast<long>(size.QuadPart / 1024) : 0;
}

}  // namespace

// ---- Repair settings ----

repair_dlg::repair_dlg() : dlg_impl(IDD_REPAIR) {}

LRESULT repair_dlg::on_init_dialog() {
  run_opening_steps();
  CheckRadioButton(window, IDC_REPAIR_ON_STARTUP, IDC_CREATE_ON_STARTUP, IDC_REPAIR_ON_STARTUP);
  SetDlgItemTextA(window, IDC_FILE_NAME, file_name_of(database_path.c_str()));
  char size[32];
  snprintf(size, sizeof size, "%ld", file_kilobytes(database_path.c_str()));
  SetDlgItemTextA(window, IDC_FILE_SIZE, size);
  // Read without writing back: a dialog that is cancelled writes nothing.
  const bool errors = ini_text::parse_bool(ini_peek_string("Repair", "ErrorDetect", "").c_str()) == 1;
  SetDlgItemTextA(window, IDC_HAS_ERRORS, engine_text(errors ? IDS_YES : IDS_NO).c_str());
  return 1;
}

void repair_dlg::on_ok() {
  ini_write_flag("Repair", "RepairOnStartup", true);
  const bool repair = IsDlgButtonChecked(window, IDC_REPAIR_ON_STARTUP) == BST_CHECKED;
  ini_write_string("Repair", "Type", repair ? "1" : "2");
  end_dialog(IDOK);
}

// ---- Progress of a repair or re-creation ----

repair_progress_dlg::repair_progress_dlg() : dlg_impl(IDD_REPAIR_PROGRESS) {}

LRESULT repair_progress_dlg::on_init_dialog() {
  module* m = get_module();
  xpicon_ctrl::attach_dialog_icons(window, m ? m->resource_instance : nullptr, MAKEINTRESOURCEA(template_id),
                                   m ? m->window_instance : nullptr);
  align_dialog_rows(window);
  if (!owner) return 1;  // stays with its template text until closed from outside
  fill_from_dlginit();

  int32_t result = 0;
  auto show_text = [this](UINT id) {
    SetDlgItemTextA(window, IDC_PROGRESS_TEXT, engine_text(id).c_str());
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  };
  switch (operation) {
    case repair_at_startup:
    case repair_now:
      show_text(IDS_COMPACTING_DATABASE);
      result = owner->repair_database(window, static_cast<uint32_t>(repair_flag));
      break;
    case create_new: {
      show_text(IDS_CREATING_DATABASE);
      _string path = owner->get_database_path();
      DeleteFileA(path.c_str());
      result = owner->create_database(window, 1);
      break;
    }
    default: break;
  }
  if (result == 0) ini_write_flag("Repair", "ErrorDetect", false);
  ini_write_flag("Repair", "RepairOnStartup", false);
  end_dialog(IDOK);
  return 1;
}
