// CLoadingDlg: the launcher's modeless splash (dialog 102), shown while the
// engine loads or replaces itself. Used by the launcher's run.
#pragma once

#include <afxwin.h>

class CLoadingDlg : public CDialog {
 public:
  CLoadingDlg();
  // The splash with its icon, not yet shown.
  BOOL Create();
  // Text 1000 := the launcher's string id.
  void SetText(UINT id);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  HICON m_hIcon;
};
