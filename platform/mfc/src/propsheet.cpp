// CPropertySheet: a modal sheet of CPropertyPage objects shown by the
// platform's PropertySheetA, the object owning the sheet's window.
#include <cstring>

#include <afxdlgs.h>

#include "wnd_internal.h"

using namespace hb::mfc;

// Gathers page pointers and header settings, then hands both to PropertySheetA and runs the sheet
// until it closes. AddPage and the header setters prepare state; DoModal calls BuildPropPageArray,
// which copies the page records into m_records and the dialog templates into m_templates and
// points m_psh at the records. Both arrays must therefore stay unchanged while the sheet is open.
// Whether m_hWnd is set decides how the page selection works: without a window the start page in
// m_psh stands for it, with one the live sheet is asked.
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() { CommonConstruct(nullptr, 0); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CommonConstruct(pParentWnd, iSelectPage);
  // A caption id that cannot be loaded leaves the caption empty; construction still succeeds.
  m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CommonConstruct(pParentWnd, iSelectPage);
  m_strCaption = pszCaption;
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
  // Clearing the whole header leaves hInstance null, which DoModal takes as the sign to fill in
  // the program's own instance.
  std::memset(&m_psh, 0, sizeof m_psh);
  m_psh.dwSize = sizeof m_psh;
  m_psh.dwFlags = PSH_PROPSHEETPAGE;
  m_psh.nStartPage = iSelectPage;
  m_pParentWnd = pParentWnd;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  // Stores the pointer, not a copy, so the page must outlive its use by the sheet. Null is dropped
  // here, which lets the loops below use GetPage(i) without a check. A page added while the sheet
  // is open reaches the platform at the next DoModal.
  if (pPage) m_pages.Add(pPage);
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  if (nPage < 0 || nPage >= GetPageCount()) return nullptr;
  return static_cast<CPropertyPage*>(m_pages.GetAt(nPage));
}

// A page added twice is reported at its first position.
int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i) == pPage) return i;
  return -1;
}

// With a window, matches the current page's handle against the page objects; -1 means no match,
// and GetActivePage then yields null through GetPage's range check.
int CPropertySheet::GetActiveIndex() const {
  if (!m_hWnd) return static_cast<int>(m_psh.nStartPage);
  HWND current = PropSheet_GetCurrentPageHwnd(m_hWnd);
  for (int i = 0; i < GetPageCount(); ++i)
    if (current && GetPage(i)->m_hWnd == current) return i;
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  if (!m_hWnd) {
    m_psh.nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  return PropSheet_SetCurSel(m_hWnd, nullptr, nPage);
}

// An unknown page becomes index -1, which the other overload refuses with FALSE.
BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

CWnd* CPropertySheet::GetTabControl() const {
  HWND tab = m_hWnd ? PropSheet_GetTabControl(m_hWnd) : nullptr;
  return tab ? CWnd::FromHandle(tab) : nullptr;
}

// Has to run before DoModal, since the flag is read when PropertySheetA gets the header.
void CPropertySheet::SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
  if (m_hWnd) ::SendMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

void CPropertySheet::PressButton(int nButton) {
  if (m_hWnd) PropSheet_PressButton(m_hWnd, nButton);
}

void CPropertySheet::BuildPropPageArray() {
  m_records.clear();
  m_templates.clear();
  for (int i = 0; i < GetPageCount(); ++i) {
    // Works on a copy, so the page's own record keeps its template name and can be rebuilt, and
    // TemplateName can still match against it.
    PROPSHEETPAGEA record = GetPage(i)->m_psp;
    if (!(record.dwFlags & PSP_DLGINDIRECT)) {
      HRSRC found = ::FindResourceA(record.hInstance, record.pszTemplate, RT_DIALOG);
      DWORD size = found ? ::SizeofResource(record.hInstance, found) : 0;
      const void* bytes = size ? ::LockResource(::LoadResource(record.hInstance, found)) : nullptr;
      if (bytes) {
        auto copy = std::make_unique<unsigned char[]>(size);
        std::memcpy(copy.get(), bytes, size);
        // pszTemplate and pResource share storage in the record, so the flag must change together
        // with the pointer. If the resource was not found, neither changes and the platform looks
        // the template up by name.
        record.dwFlags |= PSP_DLGINDIRECT;
        record.pResource = reinterpret_cast<LPCDLGTEMPLATEA>(copy.get());
        // Moving the pointer leaves the buffer where it is, so pResource stays valid as
        // m_templates grows.
        m_templates.push_back(std::move(copy));
      }
    }
    m_records.push_back(record);
  }
  m_psh.dwFlags |= PSH_PROPSHEETPAGE;
  m_psh.nPages = static_cast<UINT>(m_records.size());
  // Taken after the last push_back, because growth of the vector would move the records.
  m_psh.ppsp = m_records.data();
}

INT_PTR CPropertySheet::DoModal() {
  frame f;
  if (m_hWnd) return -1;
  BuildPropPageArray();
  m_psh.hwndParent = safe_owner(m_pParentWnd);
  if (!m_psh.hInstance) m_psh.hInstance = AfxGetInstanceHandle();
  m_psh.pszCaption = m_strCaption;
  // The sheet's window is the first this thread makes inside the call.
  hook_window_create(this);
  INT_PTR result = ::PropertySheetA(&m_psh);
  // The hook comes off whatever the result, including a call that failed before it made a window.
  unhook_window_create();
  return result;
}

// Maps a page's original template name to the in-memory copy made for it. An id that matches no
// copied page comes back unchanged. The second bound covers pages added since the records were
// built.
LRESULT CPropertySheet::TemplateName(LRESULT id) const {
  for (int i = 0; i < GetPageCount() && i < static_cast<int>(m_records.size()); ++i) {
    const PROPSHEETPAGEA& page = GetPage(i)->m_psp;
    if (reinterpret_cast<LRESULT>(page.pszTemplate) == id && (m_records[static_cast<size_t>(i)].dwFlags & PSP_DLGINDIRECT))
      return reinterpret_cast<LRESULT>(m_records[static_cast<size_t>(i)].pResource);
  }
  return id;
}

void CPropertySheet::EndDialog(int nEndID) {
  if (m_hWnd) ::EndDialog(m_hWnd, nEndID);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CPropertySheet::OnInitDialog() { return static_cast<BOOL>(Default()); }

BOOL CPropertySheet::PreTranslateMessage(MSG*) {
  // The platform's modal loop does the sheet's keys itself.
  return FALSE;
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CWnd::WindowProc(message, wParam, lParam);
}
