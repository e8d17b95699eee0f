// CRemoverSheet: the uninstall wizard's frame, its buttons and its Cancel.
#include "remover_pages.h"

#include "res/resource_ids.h"

namespace {

RECT client_rect_of(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string resource_text(UINT id) {
  char text[256] = {};
  ::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
  return text;
}

}  // namespace

CRemoverSheet::CRemoverSheet() : CPropertySheet("qq") {
  // As the class library's sheets come: with Help, which this one hides.
  m_psh.dwFlags |= PSH_HASHELP;
}

BOOL CRemoverSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  HINSTANCE resources = AfxGetResourceHandle();
  for (BOOL big : {FALSE, TRUE}) {
    const int size = big ? 32 : 16;
    auto icon = static_cast<HICON>(
        ::LoadImageA(resources, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
    if (icon) SetIcon(icon, big);
  }
  HWND help = ::GetDlgItem(m_hWnd, IDHELP), cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  if (help && cancel) {
    const int shift = client_rect_of(m_hWnd, help).right - client_rect_of(m_hWnd, cancel).right;
    ::ShowWindow(help, SW_HIDE);
    for (int id : {IDD_PROPSHEET_BACK, IDD_PROPSHEET_NEXT, IDD_PROPSHEET_FINISH, IDCANCEL}) {
      HWND button = ::GetDlgItem(m_hWnd, id);
      if (!button) continue;
      const RECT r = client_rect_of(m_hWnd, button);
      ::SetWindowPos(button, nullptr, r.left + shift, r.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return result;
}

LRESULT CRemoverSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    const std::string question = resource_text(IDS_CANCEL_QUESTION),
                      caption = resource_text(IDS_CANCEL_CAPTION);
    if (::MessageBoxA(m_hWnd, question.c_str(), caption.c_str(), MB_YESNO) == IDYES) EndDialog(IDCANCEL);
    return 0;
  }
  return CPropertySheet::WindowProc(message, wParam, lParam);
}

void show_wizard_buttons(CPropertySheet* sheet, bool back) {
  if (!sheet) return;
  sheet->SetWizardButtons(back ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_NEXT);
  if (HWND button = ::GetDlgItem(sheet->m_hWnd, IDD_PROPSHEET_BACK))
    ::ShowWindow(button, back ? SW_SHOW : SW_HIDE);
}
