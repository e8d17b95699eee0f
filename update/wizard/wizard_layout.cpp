// CWizard's initialisation: the compact layout that puts the page the
// configured spacing away from the client corner, the page area and the
// "Settings..." button on the navigation row.
#include "update/settings/engine_settings.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

RECT rect_in_parent(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool is_navigation_button(int id) {
  return id == IDCANCEL || id == IDD_PROPSHEET_BACK || id == IDD_PROPSHEET_NEXT ||
         id == IDD_PROPSHEET_FINISH;
}

}  // namespace

BOOL CWizard::OnInitDialog() {
  BOOL result = CHelpPropertySheet::OnInitDialog();
  compact_layout();
  CenterWindow();
  return result;
}

void CWizard::compact_layout() {
  if (CWnd* tab = GetTabControl()) tab->ShowWindow(SW_HIDE);
  CPropertyPage* page = GetActivePage();
  if (!page || !page->m_hWnd) return;
  const RECT old_page = rect_in_parent(m_hWnd, page->m_hWnd);
  const int spacing = settings().wizard_spacing;
  const int shift_x = old_page.left - spacing;
  const int shift_y = old_page.top - spacing;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r = rect_in_parent(m_hWnd, child);
    int dy = shift_y;
    // The buttons close up to the page as well; toward zero on odd shifts.
    if (is_navigation_button(::GetDlgCtrlID(child))) dy += shift_y / 2;
    ::SetWindowPos(child, nullptr, r.left - shift_x, r.top - dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT frame{};
  GetWindowRect(&frame);
  SetWindowPos(nullptr, 0, 0, frame.right - frame.left - 2 * shift_x,
               frame.bottom - frame.top - 2 * shift_y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  page_area_ = old_page;
  ::OffsetRect(&page_area_, -shift_x, -shift_y);
  // The button lines up with the page at the margin: the page's place before
  // the shift can be the client's very edge when the sheet has no tab frame.
  if (HWND back = ::GetDlgItem(m_hWnd, IDD_PROPSHEET_BACK))
    make_settings_button(page_area_, rect_in_parent(m_hWnd, back));
}

void CWizard::make_settings_button(const RECT& page, const RECT& back) {
  CString text;
  text.LoadString(IDS_SETTINGS_BUTTON);
  DWORD style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | (settings_hidden_ ? 0 : WS_VISIBLE);
  settings_button_ =
      ::CreateWindowExA(0, "BUTTON", text, style, page.left, back.top,
                        back.right - back.left + 20, back.bottom - back.top, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SETTINGS_BUTTON)),
                        AfxGetInstanceHandle(), nullptr);
  ::SendMessageA(settings_button_, WM_SETFONT, ::SendMessageA(m_hWnd, WM_GETFONT, 0, 0), FALSE);
}
