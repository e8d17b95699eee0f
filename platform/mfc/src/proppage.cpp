// CPropertyPage: a dialog page of a property sheet whose notifications
// become the object's virtual steps.
#include <afxdlgs.h>

#include "wnd_internal.h"

using namespace hb::mfc;

namespace {

// The pages' dialog procedure: the page object takes its window over at
// WM_INITDIALOG (the record's lParam names it) and sees every message
// through its own procedure from then on.
INT_PTR CALLBACK page_dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // FALSE leaves the message to the dialog manager's default handling.
  if (message != WM_INITDIALOG) return FALSE;
  auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lparam);
  auto* page = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
  if (!page) return TRUE;
  // The window is attached before the message is passed on, so the page's WM_INITDIALOG handling
  // finds its window in place; the test avoids subclassing twice.
  if (CWnd::FromHandlePermanent(hwnd) != page) attach_and_subclass(page, hwnd);
  return static_cast<INT_PTR>(call_wnd_proc(page, hwnd, message, wparam, lparam));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() : m_psp{} {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pfnDlgProc = page_dialog_proc;
  // The dialog procedure gets the object back from this pointer, so the page must stay at its
  // address and outlive its window.
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() {
  Construct(nIDTemplate, nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CPropertyPage() {
  Construct(lpszTemplateName, nIDCaption);
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  Construct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
  m_nIDHelp = nIDTemplate;
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
  m_lpszTemplateName = lpszTemplateName;
  // Only the pointer is stored: a template given by name needs a string that lives as long as the
  // page can be created.
  m_psp.pszTemplate = lpszTemplateName;
  m_psp.hInstance = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
  // With caption id 0 or a missing string the flag stays unset, and the title comes from the
  // dialog template.
  if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    // This points into m_strCaption, so changing that string later means setting pszTitle again.
    m_psp.pszTitle = m_strCaption;
  }
}

void CPropertyPage::SetModified(BOOL bChanged) {
  // Before the page has a window there is no sheet to tell, and the call is dropped.
  if (!m_hWnd) return;
  ::SendMessageA(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// Moves the controls' values into the members; a failure here makes OnNotify keep the page active.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// A template id names a page that runs from a copy of its template.
LRESULT CPropertyPage::WizardTarget(LRESULT answer) const {
  // For the wizard buttons 0 means go on and -1 means stay; other answers name a page to go to.
  if (answer == 0 || answer == -1) return answer;
  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  return sheet ? sheet->TemplateName(answer) : answer;
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only notifications from the sheet, the page's parent, become virtual steps; those of the
  // page's own controls take the usual dialog route.
  if (header->hwndFrom != ::GetParent(m_hWnd)) return CDialog::OnNotify(wParam, lParam, pResult);
  switch (header->code) {
    case PSN_SETACTIVE: *pResult = OnSetActive() ? 0 : -1; return TRUE;
    // The platform reads nonzero as a refusal here and for PSN_WIZFINISH, so the virtuals' TRUE
    // for consent is inverted: OnKillActive returning FALSE gives 1, and the page stays.
    case PSN_KILLACTIVE: *pResult = !OnKillActive(); return TRUE;
    case PSN_APPLY: *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
    case PSN_RESET: OnReset(); *pResult = 0; return TRUE;
    case PSN_WIZBACK: *pResult = WizardTarget(OnWizardBack()); return TRUE;
    case PSN_WIZNEXT: *pResult = WizardTarget(OnWizardNext()); return TRUE;
    case PSN_WIZFINISH: *pResult = !OnWizardFinish(); return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}
