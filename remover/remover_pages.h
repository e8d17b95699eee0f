// The uninstall wizard's sheet and its two pages. Used by run_uninstall.
#pragma once

#include <afxdlgs.h>

#include "remover_context.h"

// The wizard: icon 128, Help hidden with the buttons moved into its place,
// and Cancel only after the user confirms it.
class CRemoverSheet : public CPropertySheet {
 public:
  CRemoverSheet();
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Page 105: whether to send feedback.
class CFreebackPage : public CPropertyPage {
 public:
  explicit CFreebackPage(const remover_context& context);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  const remover_context& context_;
};

// Page 104: whether to have the configuration folders removed too; its
// Next ends the wizard.
class CRemoveConfigPage : public CPropertyPage {
 public:
  explicit CRemoveConfigPage(const remover_context& context);
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  bool m_first = false;  // set when the feedback page is left out

 private:
  const remover_context& context_;
};

// Shows or hides the wizard's Back button and enables its buttons.
void show_wizard_buttons(CPropertySheet* sheet, bool back);
