// CHelpPropertySheet: the modules' property sheet with context help. OK asks
// every open page before the sheet closes; with hide_apply the Apply button
// goes and OK and Cancel take the places of Cancel and Apply. Used by the
// plug-ins' properties and the host's options sheet.
#pragma once

#include <afxdlgs.h>

#include "plugin_fw/mfc/help_join.h"

class CHelpPropertySheet : public _mfc_help_join_t<CPropertySheet> {
  DECLARE_DYNAMIC(CHelpPropertySheet)
 public:
  CHelpPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CHelpPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  BOOL OnInitDialog() override;
  // Every page from the module's instance, all of the largest page's size.
  void BuildPropPageArray() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Asks each page that has a window with WM_HB_PAGE_QUERY_OK, then sends it
  // IDOK; the first page that refuses keeps the sheet open. True when the
  // sheet closed with IDOK.
  bool run_ok();

  bool hide_apply = false;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnOkButton();
  DECLARE_MESSAGE_MAP()

 private:
  void place_buttons();
};
