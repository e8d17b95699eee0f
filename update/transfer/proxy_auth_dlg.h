// The prompt for the proxy's user name and password, shown by the pages
// when a transfer's proxy credentials were rejected (message 1034).
#pragma once

#include "ui/dlg_impl.h"

class proxy_auth_dlg : public dlg_impl {
 public:
  static constexpr int IDD = 1017;
  static constexpr int IDC_USER = 1046;
  static constexpr int IDC_PASSWORD = 1047;

  proxy_auth_dlg() : dlg_impl(IDD) {}
  LRESULT on_init_dialog() override;
  // Keeps the credentials and ends with 1; Cancel ends with 2.
  void on_ok() override;
};
