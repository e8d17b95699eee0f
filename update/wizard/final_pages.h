// The pages that close a run: CPageFinal reports the outcome, CPageFinalRestart
// offers to restart the machine, and CRestorePage, the first page of the
// restore set, plays the last configuration backup back when confirmed.
#pragma once

#include "update/wizard/page_base.h"

class CPageFinal : public CPageBase {
  DECLARE_DYNAMIC(CPageFinal)
 public:
  CPageFinal();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;
};

class CPageFinalRestart : public CPageBase {
  DECLARE_DYNAMIC(CPageFinalRestart)
 public:
  CPageFinalRestart();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // Asks for the restart when "Yes" is checked; closes in every case.
  BOOL OnWizardFinish() override;
};

class CRestorePage : public CPageBase {
  DECLARE_DYNAMIC(CRestorePage)
 public:
  CRestorePage();

  BOOL OnInitDialog() override;
  // Hides Back and names Next "Yes" and Cancel "No".
  BOOL OnSetActive() override;
  // Gives the pages that follow the sheet's own buttons back.
  BOOL OnKillActive() override;
  // "Yes": restores, then moves to the error, restart or final page.
  LRESULT OnWizardNext() override;

 protected:
  // A backup opened and not restored is closed untouched ("No").
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool opened_ = false;
  bool restored_ = false;
  // The sheet's texts of Next and Cancel while this page has them renamed.
  bool renamed_ = false;
  CString next_text_, cancel_text_;
};

// Restarts the machine, reporting each failing step as a critical error;
// what a confirmed restart page does.
void restart_machine();
