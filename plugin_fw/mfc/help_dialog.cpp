// CHelpDialog: modal run through DialogBoxParamA, opening with the help
// set-up, and Shift+F1.
#include "plugin_fw/mfc/help_dialog.h"

// Runs the dialog in the system's own modal loop and joins the object to the window once that
// exists. DoModal passes the object as the init parameter, modal_dialog_proc subclasses the window
// with it, and from then on messages reach the object's WindowProc.
IMPLEMENT_DYNAMIC(CHelpDialog, CDialog)

CHelpDialog::CHelpDialog() = default;

CHelpDialog::CHelpDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : _mfc_help_join_t<CDialog>(nIDTemplate, pParentWnd) {}

INT_PTR CALLBACK CHelpDialog::modal_dialog_proc(HWND hwnd, UINT message, WPARAM, LPARAM lparam) {
  // Messages such as WM_SETFONT can come before WM_INITDIALOG, and only the latter carries the
  // object pointer.
  if (message != WM_INITDIALOG) return 0;
  auto* self = reinterpret_cast<CHelpDialog*>(lparam);
  if (!self) return 0;
  AFX_MANAGE_STATE(self->m_pModuleState);
  // The window must be attached before OnInitDialog, which works on m_hWnd.
  self->SubclassWindow(hwnd);
  self->window = hwnd;
  return self->OnInitDialog();
}

INT_PTR CHelpDialog::DoModal() {
  // An object that already has a window cannot be run a second time.
  if (!m_lpszTemplateName || m_hWnd) return -1;
  HINSTANCE instance = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  m_nModalResult = -1;
  return DialogBoxParamA(instance, m_lpszTemplateName, parent, modal_dialog_proc,
                         reinterpret_cast<LPARAM>(this));
}

BOOL CHelpDialog::OnInitDialog() {
  BOOL result = CDialog::OnInitDialog();
  run_help_setup(m_hWnd, IDOK, m_lpszTemplateName, help_ids);
  return result;
}

void send_context_help_on_shift_f1(HWND dialog, const MSG* msg) {
  // The high bit of GetKeyState means the key is down now. The key message is not consumed here.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && (GetKeyState(VK_SHIFT) & 0x8000))
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
}

BOOL CHelpDialog::PreTranslateMessage(MSG* pMsg) {
  send_context_help_on_shift_f1(m_hWnd, pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}
