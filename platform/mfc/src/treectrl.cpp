// CTreeCtrl: the tree view's messages.
#include <cstring>

#include "handle_maps.h"

// Drives a tree view window by messages: each operation fills a record or passes an item handle,
// and the file's send helper delivers it to m_hWnd. The items, their text and their states live in
// the control, and nothing is cached here. Simpler calls build on general ones: insertions end in
// the overload taking a structure, item properties go through GetItem and SetItem, and navigation
// goes through GetNextItem. The record's mask tells the control which fields count, so a field set
// without its mask bit has no effect.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// SendMessage waits for the answer, which is why callers can pass the address of a local record.
LRESULT send(const CTreeCtrl* tree, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return ::SendMessageA(tree->m_hWnd, message, wparam, lparam);
}

template <class T>
LPARAM ptr(T* p) {
  return reinterpret_cast<LPARAM>(p);
}

HTREEITEM item_of(LRESULT r) {
  return reinterpret_cast<HTREEITEM>(r);
}

}  // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
  return item_of(send(this, TVM_INSERTITEMA, 0, ptr(lpInsertStruct)));
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  // The mask names the text alone, so the zeros for images, state and data are not applied.
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage,
                                UINT nState, UINT nStateMask, LPARAM lParam, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  // Zeroed first, so fields not set below hold no stray values.
  TVINSERTSTRUCT insert = {};
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  insert.item.mask = nMask;
  // The cast satisfies a record type shared with reading; on insertion the control reads the text
  // and does not write it.
  insert.item.pszText = const_cast<LPTSTR>(lpszItem);
  insert.item.iImage = nImage;
  insert.item.iSelectedImage = nSelectedImage;
  insert.item.state = nState;
  insert.item.stateMask = nStateMask;
  insert.item.lParam = lParam;
  return InsertItem(&insert);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
  return static_cast<BOOL>(send(this, TVM_DELETEITEM, 0, ptr(hItem)));
}

BOOL CTreeCtrl::DeleteAllItems() {
  // TVI_ROOT stands for the invisible root, so deleting it removes the whole tree.
  return DeleteItem(TVI_ROOT);
}

UINT CTreeCtrl::GetCount() const {
  return static_cast<UINT>(send(this, TVM_GETCOUNT));
}

// The caller fills in the mask and the item handle beforehand; the answer is written into the same
// record.
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const {
  return static_cast<BOOL>(send(this, TVM_GETITEMA, 0, ptr(pItem)));
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem) {
  return static_cast<BOOL>(send(this, TVM_SETITEMA, 0, ptr(pItem)));
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  // Grows the buffer until the text fits with room to spare.
  for (int size = 256;; size *= 2) {
    // A fresh string for each try, so nothing of a shortened earlier answer remains.
    CString text;
    TVITEM item = {};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = hItem;
    item.pszText = text.GetBuffer(size);
    // The buffer has room for size characters and cchTextMax also counts the NUL.
    item.cchTextMax = size + 1;
    BOOL ok = GetItem(&item);
    text.ReleaseBuffer();
    if (!ok) return CString();
    // A text that fills the buffer may have been cut off. At size 256, 255 characters are
    // accepted, while 256 lead to another try at 512. The growth ends at 1 << 20, and the text is
    // then returned as read.
    if (text.GetLength() < size || size >= (1 << 20)) return text;
  }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
  TVITEM item = {};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = hItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEM item = {};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = hItem;
  // Zero is also a possible stored value, so callers cannot tell a failed read from an item whose
  // data is 0.
  if (!GetItem(&item)) return 0;
  return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  TVITEM item = {};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = hItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  TVITEM item = {};
  item.mask = TVIF_STATE | TVIF_HANDLE;
  item.hItem = hItem;
  item.stateMask = nStateMask;
  if (!GetItem(&item)) return 0;
  // Masked again, so the result holds no state bits beyond those asked for.
  return item.state & nStateMask;
}

// Bits outside nStateMask keep their value. To set a bit, pass it in both arguments; to clear it,
// pass it in the mask and leave it out of nState.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  TVITEM item = {};
  item.mask = TVIF_STATE | TVIF_HANDLE;
  item.hItem = hItem;
  item.state = nState;
  item.stateMask = nStateMask;
  return SetItem(&item);
}

// The relation in nCode selects the neighbour; null means there is none, which ends a walk over
// children or siblings.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  return item_of(send(this, TVM_GETNEXTITEM, nCode, ptr(hItem)));
}

HTREEITEM CTreeCtrl::GetRootItem() const {
  // The root and the selection belong to the whole control, so no starting item is needed.
  return GetNextItem(nullptr, TVGN_ROOT);
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
  return GetNextItem(hItem, TVGN_CHILD);
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const {
  return GetNextItem(hItem, TVGN_NEXT);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const {
  return GetNextItem(hItem, TVGN_PREVIOUS);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
  return GetNextItem(hItem, TVGN_PARENT);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  return GetNextItem(nullptr, TVGN_CARET);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  // Asks for an actual first child, so an item merely marked as having children, with none
  // inserted yet, gives FALSE.
  return GetChildItem(hItem) != nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
  // TVGN_CARET makes this the selection proper, not a drop highlight or the first visible item.
  return static_cast<BOOL>(send(this, TVM_SELECTITEM, TVGN_CARET, ptr(hItem)));
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
  return static_cast<BOOL>(send(this, TVM_EXPAND, nCode, ptr(hItem)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
  return static_cast<BOOL>(send(this, TVM_ENSUREVISIBLE, 0, ptr(hItem)));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  if (!lpRect) return FALSE;
  static_assert(sizeof(HTREEITEM) <= sizeof(RECT), "the item travels in the rectangle");
  // The message takes the item handle in the first bytes of the rectangle that later receives the
  // answer. The caller's rectangle is therefore overwritten even when the call fails. Copying
  // bytes avoids writing a handle through a pointer to a RECT.
  std::memcpy(lpRect, &hItem, sizeof hItem);
  return static_cast<BOOL>(send(this, TVM_GETITEMRECT, bTextOnly, ptr(lpRect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO info = {};
  // The point is in the tree's client coordinates, so a screen position must be converted first.
  info.pt = pt;
  HTREEITEM hit = HitTest(&info);
  // The flags are written on a miss too, where they tell on which side or in which empty area the
  // point fell.
  if (pFlags) *pFlags = info.flags;
  return hit;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
  return item_of(send(this, TVM_HITTEST, 0, ptr(pHitTestInfo)));
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  auto old =
      reinterpret_cast<HIMAGELIST>(send(this, TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                        ptr(hb::mfc::handle_of(pImageList))));
  // The control does not destroy the list it gives up, so its owner still has to. Null means there
  // was none before.
  return old ? CImageList::FromHandle(old) : nullptr;
}

CImageList* CTreeCtrl::GetImageList(UINT nImageList) const {
  auto list = reinterpret_cast<HIMAGELIST>(send(this, TVM_GETIMAGELIST, nImageList));
  return list ? CImageList::FromHandle(list) : nullptr;
}
