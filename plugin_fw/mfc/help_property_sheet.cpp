// CHelpPropertySheet: context help, the renumbered OK that asks the pages,
// the hide-Apply layout and pages of one size.
#include "plugin_fw/mfc/help_property_sheet.h"

#include "plugin_fw/sheets/page_template_size.h"

// Takes the OK handling away from the class library: the button gets a new id, and both it and
// Enter lead to run_ok, which asks the open pages and ends the sheet. The pages are given one
// instance and one size before the sheet is created, and the buttons are rearranged when it is
// initialised.
IMPLEMENT_DYNAMIC(CHelpPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CHelpPropertySheet, CPropertySheet)
ON_WM_CREATE()
ON_COMMAND(kSheetOkId, OnOkButton)
END_MESSAGE_MAP()

CHelpPropertySheet::CHelpPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : _mfc_help_join_t<CPropertySheet>(nIDCaption, pParentWnd, iSelectPage) {}

CHelpPropertySheet::CHelpPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : _mfc_help_join_t<CPropertySheet>(pszCaption, pParentWnd, iSelectPage) {}

int CHelpPropertySheet::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  int result = CPropertySheet::OnCreate(lpCreateStruct);
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  return result;
}

namespace {

RECT rect_in_parent(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // Both corners are converted from screen to parent client coordinates, which MoveWindow expects
  // for a child.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void move_to(HWND window, const RECT& r) {
  if (window) MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace

void CHelpPropertySheet::BuildPropPageArray() {
  CPropertySheet::BuildPropPageArray();
  auto* pages = const_cast<PROPSHEETPAGEA*>(m_psh.ppsp);
  // The instance is set on every page before the array goes on to have its template sizes evened.
  for (UINT i = 0; i < m_psh.nPages; ++i) pages[i].hInstance = AfxGetInstanceHandle();
  even_page_template_sizes(pages, m_psh.nPages);
}

BOOL CHelpPropertySheet::OnInitDialog() {
  BOOL result = CPropertySheet::OnInitDialog();
  // This comes before place_buttons and the help set-up, as both look the button up by its new id.
  if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) SetWindowLongA(ok, GWL_ID, kSheetOkId);
  if (hide_apply) place_buttons();
  // The null template leaves out the icons and row alignment, which are for dialogs and pages.
  run_help_setup(m_hWnd, kSheetOkId, nullptr, help_ids);
  return result;
}

void CHelpPropertySheet::place_buttons() {
  HWND ok = ::GetDlgItem(m_hWnd, kSheetOkId);
  HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  HWND apply = ::GetDlgItem(m_hWnd, kApplyButtonId);
  if (!cancel || !apply) return;
  // Both places are read before anything moves. With Cancel at x 200 and Apply at 280, OK goes to
  // 200 and Cancel to 280.
  RECT cancel_place = rect_in_parent(m_hWnd, cancel);
  RECT apply_place = rect_in_parent(m_hWnd, apply);
  move_to(ok, cancel_place);
  move_to(cancel, apply_place);
  ::ShowWindow(apply, SW_HIDE);
}

bool CHelpPropertySheet::run_ok() {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = GetPage(i);
    // A page the user never opened has no window, so it is neither asked nor sent IDOK.
    if (!page || !page->m_hWnd) continue;
    // Question and IDOK alternate page by page, so when the third page refuses, the first two have
    // already had their IDOK.
    if (::SendMessageA(page->m_hWnd, WM_HB_PAGE_QUERY_OK, 0, 0) != 0) return false;
    ::SendMessageA(page->m_hWnd, WM_COMMAND, IDOK, 0);
  }
  EndDialog(IDOK);
  return true;
}

void CHelpPropertySheet::OnOkButton() {
  run_ok();
}

BOOL CHelpPropertySheet::PreTranslateMessage(MSG* pMsg) {
  send_context_help_on_shift_f1(m_hWnd, pMsg);
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    run_ok();
    // Enter is consumed even when a page refused, so it never reaches the focused control.
    return TRUE;
  }
  return CPropertySheet::PreTranslateMessage(pMsg);
}
