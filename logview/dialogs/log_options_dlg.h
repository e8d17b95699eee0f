// "Customize": the grid's display settings, read from and written to the
// section "Settings" of "hb_log.ini" directly.
#pragma once

#include "ui/dlg_impl.h"

class log_options_dlg : public dlg_impl {
 public:
  log_options_dlg();

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  // Writes every setting, each boolean in the form the file already has.
  void on_ok() override;

 private:
  void restore_defaults();
};
