// CDialog: modal dialogs from templates, run in the platform's modal loop,
// and modeless ones, with the object owning the window from its first
// message.
#include "wnd_internal.h"

using namespace hb::mfc;

// Runs a dialog template either modally through DoModal or modelessly through Create.
// WM_INITDIALOG is mapped to OnInitDialog, which loads the controls from the members. OK saves
// them back and closes the dialog only if that succeeds, while Cancel closes it without saving.
// Both end in EndDialog, whose result DoModal returns.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_nIDHelp(0), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
  frame f;
  // An object that already has a window cannot run a second dialog; -1 also reports a missing
  // template.
  if (!m_lpszTemplateName || m_hWnd) return -1;
  HINSTANCE instance = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  HRSRC found = ::FindResourceA(instance, m_lpszTemplateName, RT_DIALOG);
  if (!found) return -1;
  auto* dialog_template = static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(instance, found)));
  if (!dialog_template) return -1;
  m_nModalResult = -1;
  // The hook must be in place before the call that creates the window, and comes off once the
  // modal loop has ended.
  hook_window_create(this);
  INT_PTR result = ::DialogBoxIndirectParamA(instance, dialog_template, safe_owner(m_pParentWnd), dialog_proc(), 0);
  unhook_window_create();
  return result;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  frame f;
  if (!lpszTemplateName || m_hWnd) return FALSE;
  m_lpszTemplateName = lpszTemplateName;
  // Only an integer template name can serve as a help id, and one set by a constructor is kept.
  if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
  m_pParentWnd = pParentWnd;
  HINSTANCE instance = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
  HRSRC found = ::FindResourceA(instance, lpszTemplateName, RT_DIALOG);
  if (!found) return FALSE;
  auto* dialog_template = static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(instance, found)));
  if (!dialog_template) return FALSE;
  return CreateDlgIndirect(dialog_template, pParentWnd, instance);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  // TRUE lets the platform give focus to the default control.
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  // The flags tell of a modal loop run by the class itself, which ::EndDialog would not stop.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Inside the platform's dialog box the loop does the navigation itself.
  if (this_thread().platform_filter || !m_hWnd) return FALSE;
  bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
               (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
  // Only keyboard and mouse messages are offered; TRUE means the dialog has consumed the message
  // and it must not be dispatched again.
  return input && ::IsDialogMessageA(m_hWnd, pMsg);
}
