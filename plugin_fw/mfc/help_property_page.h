// CHelpPropertyPage: the modules' property page with context help; created
// by name through the class library (DYNCREATE). Used by the plug-ins'
// option pages, hb_ctrls' choosers and the wizards.
#pragma once

#include <afxdlgs.h>

#include "plugin_fw/mfc/help_join.h"

class CHelpPropertyPage : public _mfc_help_join_t<CPropertyPage> {
  DECLARE_DYNCREATE(CHelpPropertyPage)
 public:
  CHelpPropertyPage();
  CHelpPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

  // The page run on its own as a modal dialog; -1 without a template or
  // when it cannot be made.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  // Deletes the page object under the module state it was made under: the
  // sheets that own their pages call it once they have closed.
  virtual void delete_page();

 protected:
  void DoDataExchange(CDataExchange*) override {}

 private:
  LPCDLGTEMPLATE find_template() const;
  INT_PTR run_created_page(LPCDLGTEMPLATE dialog_template, HWND parent);
};
