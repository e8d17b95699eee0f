// CHelpDialog: the modules' dialog class with context help (the caption's
// help button, F1 and Shift+F1 open pop-up topics of the module's help file).
// Used by the plug-ins, hb_ctrls, qupdate and remover.
#pragma once

#include "plugin_fw/mfc/help_join.h"

class CHelpDialog : public _mfc_help_join_t<CDialog> {
  DECLARE_DYNAMIC(CHelpDialog)
 public:
  CHelpDialog();
  CHelpDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog with DialogBoxParamA; the object takes the window over
  // at WM_INITDIALOG. -1 when the dialog cannot be made.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange*) override {}

 private:
  static INT_PTR CALLBACK modal_dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
};
