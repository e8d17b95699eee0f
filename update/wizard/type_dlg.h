// CTypeDlg: the settings sheet's update channel page, the stable or the
// current build; it picks the description the next download fetches.
#pragma once

#include <afxdlgs.h>

class CTypeDlg : public CPropertyPage {
  DECLARE_DYNAMIC(CTypeDlg)
 public:
  CTypeDlg();
  BOOL OnInitDialog() override;
  void OnOK() override;
};
