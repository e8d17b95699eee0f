// CPageBase: the base of every wizard page. It places the page in the
// sheet's page area, aligns its rows, shows the sheet's logo, keeps the
// page history behind Back and opens the settings sheet for the sheet's
// "Settings..." button. Pages move by returning the target's dialog id.
#pragma once

#include <afxdlgs.h>

class CWizard;

class CPageBase : public CPropertyPage {
  DECLARE_DYNAMIC(CPageBase)
 public:
  explicit CPageBase(UINT nIDTemplate);

  BOOL OnInitDialog() override;
  // Nothing: Escape must not close a page; the sheet ends the run.
  void OnCancel() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // The top of the page history, or -1 (stay) when it is empty.
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;

  // The sheet the page runs in; null outside a wizard.
  CWizard* wizard() const;
  // In an invisible run nobody answers the page: the button it offers by
  // default (PSBTN_NEXT, PSBTN_FINISH) is pressed once the sheet's loop
  // takes it up.
  void take_default(int button);

 protected:
  afx_msg void OnSettings();
  DECLARE_MESSAGE_MAP()
};

// The settings sheet of the "Settings..." button: the proxy page and, when
// "General" ShowTypePage is on, the update channel page. Its pages store
// their settings themselves.
void run_settings_sheet();
