// CEdit: the edit control messages.
#include "mfc_internal.h"

// Apart from Create, the methods turn into messages to the wrapped edit control, which keeps the
// text and the selection itself.
IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::LimitText(int nChars) { ::SendMessageA(m_hWnd, EM_LIMITTEXT, nChars, 0); }

// Start is in the low word and end in the high word, both sign-extended: 0xFFFF0000 gives 0 and
// -1, which selects all the text.
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  ::SendMessageA(m_hWnd, EM_SETSEL, static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)));
  if (!bNoScroll) ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  ::SendMessageA(m_hWnd, EM_SETSEL, nStartChar, nEndChar);
  if (!bNoScroll) ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
}

// Both positions are packed into 16 bits each, so beyond 65535 the overload with references is
// needed.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, EM_GETSEL, 0, 0)); }

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD start = 0, end = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
  return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_SETREADONLY, bReadOnly, 0));
}
