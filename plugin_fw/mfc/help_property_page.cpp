// CHelpPropertyPage: the help set-up when the page opens, its own modal run
// and its deletion under its module's state.
#include "plugin_fw/mfc/help_property_page.h"

// Lets a property page also run alone as a modal dialog, outside any sheet. DoModal finds the
// template, disables the parent, has run_created_page create the window and loop, then enables the
// parent and destroys the window. Pages made on the heap end through delete_page.
IMPLEMENT_DYNCREATE(CHelpPropertyPage, CPropertyPage)

CHelpPropertyPage::CHelpPropertyPage() = default;

CHelpPropertyPage::CHelpPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : _mfc_help_join_t<CPropertyPage>(nIDTemplate, nIDCaption) {}

BOOL CHelpPropertyPage::OnInitDialog() {
  BOOL result = CPropertyPage::OnInitDialog();
  run_help_setup(m_hWnd, IDOK, m_lpszTemplateName, help_ids);
  return result;
}

void CHelpPropertyPage::delete_page() {
  // The state switch is a local that reads m_pModuleState before the delete, so restoring the old
  // state afterwards touches nothing of the page.
  AFX_MANAGE_STATE(m_pModuleState);
  delete this;
}

LPCDLGTEMPLATE CHelpPropertyPage::find_template() const {
  // A page built from a template in memory already holds it; otherwise it is loaded from the
  // module's resources.
  if (m_psp.dwFlags & PSP_DLGINDIRECT) return m_psp.pResource;
  if (!m_lpszTemplateName) return nullptr;
  HINSTANCE instance = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  HRSRC found = FindResourceA(instance, m_lpszTemplateName, RT_DIALOG);
  if (!found) return nullptr;
  return static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(instance, found)));
}

INT_PTR CHelpPropertyPage::run_created_page(LPCDLGTEMPLATE dialog_template, HWND parent) {
  m_nModalResult = -1;
  // Set before creation, so that an EndDialog called in OnInitDialog clears it and the loop below
  // is skipped.
  m_nFlags |= WF_CONTINUEMODAL;
  HINSTANCE instance =
      m_lpszTemplateName ? AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG) : nullptr;
  if (CreateDlgIndirect(dialog_template, m_pParentWnd ? m_pParentWnd : CWnd::FromHandle(parent),
                        instance)) {
    if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE);
    if (m_hWnd)
      SetWindowPos(nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  return m_nModalResult;
}

INT_PTR CHelpPropertyPage::DoModal() {
  LPCDLGTEMPLATE dialog_template = find_template();
  if (!dialog_template || m_hWnd) return -1;
  HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : GetActiveWindow();
  // Only a parent that was enabled is disabled, so one that someone else had disabled is not
  // enabled at the end.
  bool enable_parent = parent && parent != GetDesktopWindow() && ::IsWindowEnabled(parent);
  if (enable_parent) ::EnableWindow(parent, FALSE);
  INT_PTR result = -1;
  try {
    result = run_created_page(dialog_template, parent);
  } catch (...) {
    // Exceptions stop here, because the parent must be enabled again on every path.
    result = -1;
  }
  // The parent is enabled before the page's window goes; otherwise Windows could activate another
  // application's window.
  if (enable_parent) ::EnableWindow(parent, TRUE);
  if (parent && GetActiveWindow() == m_hWnd) ::SetActiveWindow(parent);
  DestroyWindow();
  return result;
}
