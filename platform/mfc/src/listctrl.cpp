// CListCtrl and CHeaderCtrl: the list view and header messages.
#include "handle_maps.h"

// Turns method calls into list view messages to the window in m_hWnd. The overloads that take
// separate arguments fill a zeroed LVITEM or LVCOLUMN, whose mask tells the control which fields
// count, and end in the overload that takes the structure. Header windows and image lists that the
// control answers with are turned into objects through the thread's handle maps.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

int CHeaderCtrl::GetItemCount() const { return static_cast<int>(::SendMessageA(m_hWnd, HDM_GETITEMCOUNT, 0, 0)); }

namespace {

// The answer stays a full LRESULT because window and image list handles come back through it;
// callers narrow it themselves.
LRESULT send(const CListCtrl* list, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return ::SendMessageA(list->m_hWnd, message, wparam, lparam);
}

template <class T>
LPARAM ptr(T* p) {
  return reinterpret_cast<LPARAM>(p);
}

}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
  return static_cast<int>(send(this, LVM_INSERTCOLUMNA, nCol, ptr(pColumn)));
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN column = {};
  column.mask = LVCF_TEXT | LVCF_FMT;
  // The same structure serves for reading text back, so its pointer is not const; inserting only
  // reads the string.
  column.pszText = const_cast<LPTSTR>(lpszColumnHeading);
  column.fmt = nFormat;
  // A value of -1 means not given and leaves the mask bit unset. With nWidth 80 and nSubItem -1
  // the mask holds text, format and width, and the zero in iSubItem is not taken as a setting.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

BOOL CListCtrl::DeleteColumn(int nCol) { return static_cast<BOOL>(send(this, LVM_DELETECOLUMN, nCol)); }

int CListCtrl::GetColumnWidth(int nCol) const { return static_cast<int>(send(this, LVM_GETCOLUMNWIDTH, nCol)); }

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
  // The width travels in the low word, so only its low 16 bits reach the control.
  return static_cast<BOOL>(send(this, LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0)));
}

// Without a permanent object the header gets a temporary one made as a
// header control, so that callers use a header control's object.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  HWND header = reinterpret_cast<HWND>(send(this, LVM_GETHEADER));
  // The cast is unchecked: an object permanently attached to the header window must be a
  // CHeaderCtrl.
  if (CWnd* wnd = hb::mfc::permanent_window(header)) return static_cast<CHeaderCtrl*>(wnd);
  return static_cast<CHeaderCtrl*>(hb::mfc::temporary_window(header, []() -> CWnd* { return new CHeaderCtrl; }));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(send(this, LVM_GETITEMCOUNT)); }

int CListCtrl::InsertItem(const LVITEM* pItem) { return static_cast<int>(send(this, LVM_INSERTITEMA, 0, ptr(pItem))); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  // The zeros for state, image and lParam are only fillers, since the mask names the text alone.
  return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEM item = {};
  item.mask = nMask;
  item.iItem = nItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  item.state = nState;
  item.stateMask = nStateMask;
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem) { return static_cast<BOOL>(send(this, LVM_DELETEITEM, nItem)); }

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(send(this, LVM_DELETEALLITEMS)); }

BOOL CListCtrl::GetItem(LVITEM* pItem) const { return static_cast<BOOL>(send(this, LVM_GETITEMA, 0, ptr(pItem))); }

BOOL CListCtrl::SetItem(const LVITEM* pItem) { return static_cast<BOOL>(send(this, LVM_SETITEMA, 0, ptr(pItem))); }

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  LVITEM item = {};
  item.mask = nMask;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  item.iImage = nImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  // The item index goes in wParam and this message needs no mask: it takes just the sub-item and
  // the text from the structure.
  LVITEM item = {};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPTSTR>(lpszText);
  return static_cast<BOOL>(send(this, LVM_SETITEMTEXTA, nItem, ptr(&item)));
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  LVITEM item = {};
  item.iSubItem = nSubItem;
  item.pszText = lpszText;
  // The size includes the terminator, while the count returned does not.
  item.cchTextMax = nLen;
  return static_cast<int>(send(this, LVM_GETITEMTEXTA, nItem, ptr(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  CString text;
  // Grow the buffer until the text fits with room to spare.
  for (int size = 256;; size *= 2) {
    // GetBuffer(size) leaves room for size characters and a terminator, hence size + 1.
    int copied = GetItemText(nItem, nSubItem, text.GetBuffer(size), size + 1);
    text.ReleaseBuffer(copied < 0 ? 0 : copied);
    // A count equal to size may mean that the text was cut, so the loop goes on. A text of 300
    // characters fills the first round with 256, then gives 300 of 512 and is returned. The limit
    // of 1 << 20 characters ends the loop for longer texts, which come back cut.
    if (copied < size || size >= (1 << 20)) return text;
  }
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM item = {};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // A failed read gives 0, which callers can't tell from stored data of 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  // LVIF_PARAM alone keeps the null text and the zeros from being applied; the sub-item is 0
  // because the data belongs to the whole item.
  return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
  return static_cast<UINT>(send(this, LVM_GETITEMSTATE, nItem, nMask));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM item = {};
  item.state = nState;
  // Only bits in the mask change: nState 0 with nMask LVIS_SELECTED deselects the item and leaves
  // its focus alone. Item -1 applies the change to all items.
  item.stateMask = nMask;
  return static_cast<BOOL>(send(this, LVM_SETITEMSTATE, nItem, ptr(&item)));
}

// The search starts after nItem and leaves it out, so -1 begins at the first item; the answer is
// -1 when nothing matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
  return static_cast<int>(send(this, LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0)));
}

int CListCtrl::GetSelectionMark() const { return static_cast<int>(send(this, LVM_GETSELECTIONMARK)); }

int CListCtrl::SetSelectionMark(int iIndex) { return static_cast<int>(send(this, LVM_SETSELECTIONMARK, 0, iIndex)); }

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo) {
  return static_cast<int>(send(this, LVM_SUBITEMHITTEST, 0, ptr(pInfo)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
  RECT rect = {nArea, iSubItem, 0, 0};  // the message reads the area from left, the sub-item from top
  BOOL ok = static_cast<BOOL>(send(this, LVM_GETSUBITEMRECT, iItem, ptr(&rect)));
  // On failure the caller's rectangle keeps its old value.
  if (ok) ref = rect;
  return ok;
}

DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(send(this, LVM_GETEXTENDEDLISTVIEWSTYLE)); }

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
  // A wParam of 0 means that no mask is given, so the new value replaces all extended styles. To
  // add one, combine it with GetExtendedStyle first.
  return static_cast<DWORD>(send(this, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle));
}

// A null pImageList sends a null handle, which takes the list away from the control. The previous
// list may come back as a temporary object, so its pointer must not be kept across the message
// loop.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  HIMAGELIST previous = reinterpret_cast<HIMAGELIST>(
      send(this, LVM_SETIMAGELIST, nImageListType, reinterpret_cast<LPARAM>(hb::mfc::handle_of(pImageList))));
  return CImageList::FromHandle(previous);
}
