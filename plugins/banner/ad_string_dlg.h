// ad_string_dlg: "Ad Trashcan", which asks the user which part of a link
// dropped on the trash can becomes a blocking keyword. ads_view runs it.
#pragma once

#include <string>

#include <windows.h>

#include "ui/dlg_impl.h"

class ad_string_dlg : public dlg_impl {
 public:
  // keyword: the proposal; line: the whole first line, shown above it.
  ad_string_dlg(std::string keyword, std::string line);
  ~ad_string_dlg() override;

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_destroy() override;
  void on_ok() override;

  // After OK: the keyword to block.
  std::string keyword;
  std::string line;

 private:
  void update_portion();
  HFONT bold = nullptr;
};
