// The grid's dialog calls: the log views' dialogs, or what a test put in their place.
#include "grid/grid_dialogs.h"

#include "dialogs/clear_dlg.h"
#include "dialogs/log_history_dlg.h"
#include "dialogs/log_options_dlg.h"
#include "dialogs/progress_dlg.h"

grid_dialog_set& grid_dialogs() {
  static grid_dialog_set set;
  return set;
}

bool run_options_dialog(HWND owner) {
  if (grid_dialogs().options) return grid_dialogs().options(owner);
  log_options_dlg dialog;
  return dialog.run_modal(owner) == IDOK;
}

bool run_clear_dialog(HWND owner, SYSTEMTIME& date, bool& all_records) {
  if (grid_dialogs().clear) return grid_dialogs().clear(owner, date, all_records);
  clear_dlg dialog;
  dialog.date = date;
  dialog.all_records = all_records;
  if (dialog.run_modal(owner) != IDOK) return false;
  date = dialog.date;
  all_records = dialog.all_records;
  return true;
}

void run_history_dialog(HWND owner) {
  if (grid_dialogs().history) return grid_dialogs().history(owner);
  log_history_dlg dialog;
  dialog.run_modal(owner);
}

int run_progress_dialog(HWND owner, IProgressClient* worker, int parameter, int range, const char* caption) {
  if (grid_dialogs().progress) return grid_dialogs().progress(owner, worker, parameter, range, caption);
  progress_dlg dialog;
  dialog.set_range(0, range);
  dialog.set_operation(caption);
  dialog.set_worker(worker, parameter);
  dialog.run_modal(owner);
  return dialog.worker_result();
}
