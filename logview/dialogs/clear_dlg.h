// "Clear Log": whether the log's clearing deletes every record or those
// older than a chosen day. The caller fills both values and reads them
// back after OK.
#pragma once

#include <windows.h>

#include "ui/dlg_impl.h"

class clear_dlg : public dlg_impl {
 public:
  clear_dlg();

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;

  SYSTEMTIME date{};
  bool all_records = true;

 private:
  void enable_picker();
};
