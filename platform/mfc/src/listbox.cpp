// CListBox: owner drawing through reflection, and the list box messages.
#include "mfc_internal.h"

// Turns method calls into list box messages to the window in m_hWnd, and turns the owner-draw
// messages reflected to OnChildNotify into virtual calls. Most methods go through the send helper
// and hand the control's answer, errors included, straight to the caller. The CString form of
// GetText asks for the length first and then uses the buffer form.
IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Zero means equal, so without an override a sorted owner-drawn box is told that all its items
// rank the same.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }

// TRUE marks the message as handled, even when the virtual called is the empty default. Only
// WM_COMPAREITEM writes *pResult, so pResult must be valid there; other messages go on to CWnd.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_COMPAREITEM:
      *pResult = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      return TRUE;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
}

namespace {

// The cast to int suits counts, indexes and the negative error codes; item data can be wider and
// must not be read through here.
int send(const CListBox* box, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return static_cast<int>(::SendMessageA(box->m_hWnd, message, wparam, lparam));
}

LPARAM text(LPCTSTR s) { return reinterpret_cast<LPARAM>(s); }

}  // namespace

int CListBox::GetCount() const { return send(this, LB_GETCOUNT); }
int CListBox::AddString(LPCTSTR lpszItem) { return send(this, LB_ADDSTRING, 0, text(lpszItem)); }
// Unlike LB_ADDSTRING this message does not sort, and an index of -1 appends at the end.
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) { return send(this, LB_INSERTSTRING, nIndex, text(lpszItem)); }
int CListBox::DeleteString(UINT nIndex) { return send(this, LB_DELETESTRING, nIndex); }
void CListBox::ResetContent() { send(this, LB_RESETCONTENT); }
// The message carries no buffer size: the buffer must hold GetTextLen(nIndex) characters and the
// terminator.
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const {
  return send(this, LB_GETTEXT, nIndex, reinterpret_cast<LPARAM>(lpszBuffer));
}
void CListBox::GetText(int nIndex, CString& rString) const {
  int length = GetTextLen(nIndex);
  if (length < 0) {
    rString.Empty();
    return;
  }
  int copied = GetText(nIndex, rString.GetBuffer(length));
  // ReleaseBuffer takes -1 as a request to measure the text itself, so an error is turned into
  // length 0 instead.
  rString.ReleaseBuffer(copied < 0 ? 0 : copied);
}
int CListBox::GetTextLen(int nIndex) const { return send(this, LB_GETTEXTLEN, nIndex); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const {
  return send(this, LB_FINDSTRING, nStartAfter, text(lpszItem));
}

int CListBox::GetCurSel() const { return send(this, LB_GETCURSEL); }
// An index of -1 clears the selection, and the message then answers LB_ERR although nothing
// failed.
int CListBox::SetCurSel(int nSelect) { return send(this, LB_SETCURSEL, nSelect); }
int CListBox::GetSel(int nIndex) const { return send(this, LB_GETSEL, nIndex); }
// This message takes the flag first and the index second, the reverse of its neighbours; index -1
// means every item of a multiple-selection box.
int CListBox::SetSel(int nIndex, BOOL bSelect) { return send(this, LB_SETSEL, bSelect, nIndex); }
int CListBox::GetSelCount() const { return send(this, LB_GETSELCOUNT); }
int CListBox::GetCaretIndex() const { return send(this, LB_GETCARETINDEX); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) { return send(this, LB_SETCARETINDEX, nIndex, bScroll); }

DWORD_PTR CListBox::GetItemData(int nIndex) const {
  // Sent directly to keep all bits of a pointer-sized value. An error arrives as LB_ERR, which
  // looks the same as stored data of -1.
  return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, LB_GETITEMDATA, nIndex, 0));
}
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
  return send(this, LB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData));
}
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) {
  return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
  return send(this, LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect));
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  DWORD answer = static_cast<DWORD>(::SendMessageA(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
  // The high word tells whether the point is outside the client area, the low word names the
  // nearest item: 0x00010004 gives item 4 and bOutside TRUE.
  bOutside = HIWORD(answer) != 0;
  return LOWORD(answer);
}

int CListBox::GetTopIndex() const { return send(this, LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int nIndex) { return send(this, LB_SETTOPINDEX, nIndex); }
int CListBox::GetItemHeight(int nIndex) const { return send(this, LB_GETITEMHEIGHT, nIndex); }
int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  return send(this, LB_SETITEMHEIGHT, nIndex, MAKELPARAM(cyItemHeight, 0));
}
