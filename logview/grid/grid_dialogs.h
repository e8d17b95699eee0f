// The grid's modal dialogs as its commands call them: the options, the
// clear-log choice, the engine's history and the progress window of an
// export. Each runs the log views' own dialog unless a test has put a
// script of its own in its place.
#pragma once

#include <windows.h>

#include <functional>

#include "dialogs/progress_worker.h"

struct grid_dialog_set {
  // IDOK: the settings were written.
  std::function<bool(HWND owner)> options;
  // date in and out; all_records in and out; IDOK gives true.
  std::function<bool(HWND owner, SYSTEMTIME& date, bool& all_records)> clear;
  std::function<void(HWND owner)> history;
  // Runs the worker with its parameter under a window whose range is
  // 0..range; the worker's result.
  std::function<int(HWND owner, IProgressClient* worker, int parameter, int range, const char* caption)> progress;
};

// The dialogs every grid of the process uses.
grid_dialog_set& grid_dialogs();

bool run_options_dialog(HWND owner);
bool run_clear_dialog(HWND owner, SYSTEMTIME& date, bool& all_records);
void run_history_dialog(HWND owner);
int run_progress_dialog(HWND owner, IProgressClient* worker, int parameter, int range, const char* caption);
