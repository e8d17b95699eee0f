// CProxyDlg: the settings sheet's proxy page: automatic detection, a
// proxy server of the user's or none, and the proxy's credentials. It
// checks its fields before the sheet closes and stores them on OK.
#pragma once

#include <afxdlgs.h>

#include <string>

class CProxyDlg : public CPropertyPage {
  DECLARE_DYNAMIC(CProxyDlg)
 public:
  CProxyDlg();

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;

  // The page data, copied from the settings at construction.
  std::string server;
  int port = 8080;
  std::string user_name;
  std::string password;

 protected:
  afx_msg void OnChoice();
  afx_msg void OnServerChange();
  afx_msg LRESULT OnQueryOk(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void update_states();
  // Reads the server and port boxes; false (after the message) when the
  // page must stay.
  bool validate();
  bool checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
};
