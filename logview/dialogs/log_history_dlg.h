// "Log History": the lines of the log engine's trace file, lines that tell
// of errors marked with an icon, the chosen line in full below the list.
#pragma once

#include <commctrl.h>

#include "ui/dlg_impl.h"

class log_history_dlg : public dlg_impl {
 public:
  log_history_dlg();
  ~log_history_dlg() override;

  LRESULT on_init_dialog() override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_help(HELPINFO* info) override;

 private:
  void read_trace_file(HWND list);

  HIMAGELIST images_ = nullptr;
};
