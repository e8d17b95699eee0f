// Data exchange between a window's members and its controls.
#include "wnd_internal.h"

using namespace hb::mfc;

// Moves values between a window's members and its controls, in the direction m_bSaveAndValidate
// gives. UpdateData runs DoDataExchange with a CDataExchange, the DDX functions prepare a control
// before using it, and Fail ends the exchange by throwing, which UpdateData turns into FALSE.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr), m_bEditLastControl(FALSE) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND control = ::GetDlgItem(hb::mfc::hwnd_of(m_pDlgWnd), nIDC);
  if (!control) Fail();  // a template without the control: the exchange fails
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND control = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  // Focus moves only when saving, to the control prepared last.
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  frame f;
  CDataExchange exchange(this, bSaveAndValidate);
  // Exceptions other than CUserException pass through to the caller.
  try {
    DoDataExchange(&exchange);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd) return;  // taken over at an earlier exchange
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(control)) pDX->Fail();
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    // For "abc" length is 3 and the copy size 4, since the count given to GetWindowText includes
    // the terminator.
    int length = ::GetWindowTextLengthA(control);
    ::GetWindowTextA(control, value.GetBuffer(length), length + 1);
    value.ReleaseBuffer();
  } else {
    ::SetWindowTextA(control, value);
  }
}
