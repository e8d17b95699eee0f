// The question about an installed file newer than the one being installed:
// four buttons, each ending it with its answer; Enter and Escape do
// nothing, so one of them must be chosen.
#pragma once

#include <string>

#include "ui/dlg_impl.h"

class CFileExistMessageBox : public dlg_impl {
 public:
  static constexpr int IDD = 1003;
  static constexpr int IDC_TEXT = 1000;
  static constexpr int IDC_OVERWRITE = 1013;
  static constexpr int IDC_SKIP = 1014;
  static constexpr int IDC_OVERWRITE_ALL = 1015;
  static constexpr int IDC_SKIP_ALL = 1016;
  // The question's text, with the entry name.
  static constexpr unsigned kQuestionString = 219;

  explicit CFileExistMessageBox(std::string entry_name)
      : dlg_impl(IDD), entry_name_(std::move(entry_name)) {}
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  void on_ok() override {}
  void on_cancel() override {}

 private:
  std::string entry_name_;
};
