// CToolBarCtrl: the toolbar messages.
#include "handle_maps.h"

// Wraps a toolbar window by turning method calls into messages sent to m_hWnd, so the control
// holds the buttons and images. Create must come first, because it makes the window and tells it
// the button record size that AddButtons relies on.
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CWnd::Create(TOOLBARCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  // The toolbar's own record size (the 32-bit platform's record has 20 bytes).
  ::SendMessageA(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return TRUE;
}

BOOL CToolBarCtrl::SetBitmapSize(CSize size) {
  // Width travels in the low word and height in the high word, so each must fit 16 bits.
  return static_cast<BOOL>(
      ::SendMessageA(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
  // Names the bitmap by module and resource id; the module is the one found to hold it.
  TBADDBITMAP from{AfxFindResourceHandle(MAKEINTRESOURCEA(nBitmapID), RT_BITMAP), nBitmapID};
  return static_cast<int>(::SendMessageA(m_hWnd, TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons),
                                         reinterpret_cast<LPARAM>(&from)));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
  // A null module tells the control that the second field is a bitmap handle, not an id.
  TBADDBITMAP from{nullptr,
                   reinterpret_cast<UINT_PTR>(pBitmap ? hb::mfc::handle_of(pBitmap) : nullptr)};
  return static_cast<int>(::SendMessageA(m_hWnd, TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons),
                                         reinterpret_cast<LPARAM>(&from)));
}

BOOL CToolBarCtrl::AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
  return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ADDBUTTONSA, static_cast<WPARAM>(nNumButtons),
                                          reinterpret_cast<LPARAM>(lpButtons)));
}

BOOL CToolBarCtrl::EnableButton(int nID, BOOL bEnable) {
  return static_cast<BOOL>(
      ::SendMessageA(m_hWnd, TB_ENABLEBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bEnable, 0)));
}
