// The About box (template 103) and the Customize View dialog (141) the
// frame's commands 104 and 32785 show. Used by the frame's executor.
#pragma once

#include <windows.h>

#include <string>

#include "ui/dlg_impl.h"

class about_dlg : public dlg_impl {
 public:
  about_dlg();
  ~about_dlg() override;
  LRESULT on_init_dialog() override;
  LRESULT on_destroy() override;
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_help(HELPINFO* info) override;

 private:
  void free_parts();
  HFONT bold_ = nullptr;
  HMODULE brandres_ = nullptr;
  HBITMAP logo_ = nullptr;
};

// "%d.%d.%d.%d" from the program's version resource; empty without one.
std::string program_file_version();

class customize_dlg : public dlg_impl {
 public:
  static constexpr int first_check = 1010, check_count = 5;
  customize_dlg();
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  // Tree pane, menu bar, toolbar, description bar, status bar.
  bool shown[check_count] = {true, true, true, true, true};
};
