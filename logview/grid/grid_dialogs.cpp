// The grid's dialog calls and their stand-ins.
#include "grid/grid_dialogs.h"

grid_dialog_set& grid_dialogs() {
  static grid_dialog_set set;
  return set;
}

bool run_options_dialog(HWND owner) { return grid_dialogs().options && grid_dialogs().options(owner); }

bool run_clear_dialog(HWND owner, SYSTEMTIME& date, bool& all_records) {
  return grid_dialogs().clear && grid_dialogs().clear(owner, date, all_records);
}

void run_history_dialog(HWND owner) {
  if (grid_dialogs().history) grid_dialogs().history(owner);
}

int run_progress_dialog(HWND owner, IProgressClient* worker, int parameter, int range, const char* caption) {
  if (grid_dialogs().progress) return grid_dialogs().progress(owner, worker, parameter, range, caption);
  return worker ? worker->run(nullptr, parameter) : 0;
}
