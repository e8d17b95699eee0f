// The dialogs that steer the log cleaner: the question before a run, the
// cleanup settings of section "Cleaner" and the per-table settings of
// section "TableCustomize".
#pragma once

#include <cstdint>
#include <memory>

#include "cleaner/cleaner_settings.h"
#include "cleaner/db_cleaner.h"
#include "ui/dlg_impl.h"

// Kept apart: its list's class name is also the table cache's list type.
class cleaner_table_dlg;

class cleaner_options_dlg : public dlg_impl {
 public:
  cleaner_options_dlg();
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  void on_ok() override;
  void end_dialog(int code) override;
  LRESULT on_help(HELPINFO* info) override { return show_dialog_help(window, info); }

  cleaner_settings settings;
  uint8_t customized = 0;  // the per-table dialog ended with OK
  cleaner_table_dlg* table_dialog = nullptr;

 private:
  void apply_enabling_rule();
  // The number of an edit inside its range, else the error box over it.
  bool read_in_range(int edit, int low, int high, UINT message, int& value);
};

class cleaner_run_handle;

class cleaner_run_dlg : public cleaner_run_dialog, public dlg_impl {
 public:
  explicit cleaner_run_dlg(db_cleaner* owner);
  ~cleaner_run_dlg() override;

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_lbutton_down(POINT* pt) override;
  void end_dialog(int code) override;
  LRESULT on_help(HELPINFO* info) override { return show_dialog_help(window, info); }
  // Ends as cancelled without a change and destroys the window.
  void close();

  db_cleaner* cleaner;
  uint8_t settings_changed = 0;
  cleaner_options_dlg* options_dialog = nullptr;
  cleaner_run_handle* handle = nullptr;  // the cleaner's hold on a self-freeing dialog
};

// What the cleaner keeps of its run dialog. The dialog frees itself once its
// window is gone, so the cleaner may close it even while one of the
// dialog's own messages (its settings dialog) is still running.
class cleaner_run_handle : public cleaner_run_dialog {
 public:
  explicit cleaner_run_handle(cleaner_run_dlg* dialog) : dialog(dialog) {}
  ~cleaner_run_handle() override;
  cleaner_run_dlg* dialog;
};

// The run dialog of an analysis, modeless over parent; null when it cannot
// be made.
std::unique_ptr<cleaner_run_dialog> open_cleaner_run_dialog(db_cleaner& cleaner, HWND parent);

// The settings dialog of plug-in command 337 and the export; its end code.
int run_cleaner_options_dialog(HWND parent);
// The per-table dialog on its own; its end code.
int run_cleaner_table_dialog(HWND parent);
