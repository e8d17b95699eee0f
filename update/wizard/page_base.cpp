// CPageBase: placement, row alignment, logo, Back through the page history
// and the settings button.
#include "update/wizard/page_base.h"

#include "ui/dlg_impl.h"
#include "update/settings/run_state.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

IMPLEMENT_DYNAMIC(CPageBase, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageBase, CPropertyPage)
ON_COMMAND(IDC_SETTINGS_BUTTON, OnSettings)
END_MESSAGE_MAP()

CPageBase::CPageBase(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

// FromHandlePermanent makes no temporary wrapper, so a parent without a lasting C++ object gives
// null, as does one of another class. Callers have to test the result.
CWizard* CPageBase::wizard() const {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  return parent ? dynamic_cast<CWizard*>(CWnd::FromHandlePermanent(parent)) : nullptr;
}

// In a visible run this returns at once, so pages can call it on each activation without a test of
// their own.
void CPageBase::take_default(int button) {
  if (!current_run().invisible) return;
  // Posted: the page's own activation finishes before the sheet moves on.
  if (HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr) ::PostMessageA(sheet, PSM_PRESSBUTTON, button, 0);
}

BOOL CPageBase::OnInitDialog() {
  align_dialog_rows(m_hWnd);
  CWizard* sheet = wizard();
  if (sheet && sheet->logo())
    SendDlgItemMessage(IDC_PAGE_LOGO, STM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(sheet->logo()));
  return CPropertyPage::OnInitDialog();
}

void CPageBase::OnCancel() {}

BOOL CPageBase::OnSetActive() {
  CWizard* sheet = wizard();
  // An empty page area leaves the page where the sheet put it. The area holds edges while
  // MoveWindow takes sizes: left 10 and right 410 give a width of 400.
  if (sheet && !IsRectEmpty(&sheet->page_area())) {
    const RECT& a = sheet->page_area();
    ::MoveWindow(m_hWnd, a.left, a.top, a.right - a.left, a.bottom - a.top, TRUE);
  }
  return CPropertyPage::OnSetActive();
}

BOOL CPageBase::OnKillActive() {
  return CPropertyPage::OnKillActive();
}

LRESULT CPageBase::OnWizardBack() {
  // The test comes before the pop because history_pop answers 0 for an empty history, and a
  // property sheet takes 0 as "go to the previous page", whereas -1 keeps this one.
  if (history_empty()) return -1;
  return static_cast<LRESULT>(history_pop());
}

LRESULT CPageBase::OnWizardNext() {
  return CPropertyPage::OnWizardNext();
}

BOOL CPageBase::OnWizardFinish() {
  return CPropertyPage::OnWizardFinish();
}

void CPageBase::OnSettings() {
  run_settings_sheet();
}
