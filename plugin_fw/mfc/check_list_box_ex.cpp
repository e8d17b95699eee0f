// CCheckListBoxEx: item records, check images, clicks and Space.
#include "plugin_fw/mfc/check_list_box_ex.h"

// Keeps a check state for each list-box item in heap records hung on the item data, and turns
// clicks and Space into toggles the parent is told about. The state calls reach an item through
// record_of, which makes the record on first use; a change then invalidates the item, and DrawItem
// paints it from the same record. The check images need a window first, so both ways of getting
// one, creation and subclassing, load them.
IMPLEMENT_DYNAMIC(CCheckListBoxEx, CListBox)

BEGIN_MESSAGE_MAP(CCheckListBoxEx, CListBox)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_CHAR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_ENABLE()
END_MESSAGE_MAP()

CCheckListBoxEx::~CCheckListBoxEx() {
  // Records are freed only here, so that of a removed item stays in the array until the control is
  // destroyed. The cast gives delete the real type, as the array holds void pointers.
  for (INT_PTR i = 0; i < records_.GetSize(); ++i)
    delete static_cast<check_item_record*>(records_.GetAt(i));
}

BOOL CCheckListBoxEx::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!CListBox::SubclassDlgItem(nID, pParent)) return FALSE;
  load_check_images();
  return TRUE;
}

int CCheckListBoxEx::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  int result = CListBox::OnCreate(lpCreateStruct);
  load_check_images();
  return result;
}

void CCheckListBoxEx::load_check_images() {
  // The image list is made once, even if creation and subclassing both come through here.
  if (images_.GetSafeHandle()) return;
  images_.Create(11, 11, ILC_COLOR8 | ILC_MASK, 0, 10);
  auto add = [this](UINT id) {
    CBitmap bitmap;
    // Magenta pixels become the transparent mask. A bitmap that does not load gives -1, which
    // DrawItem takes as nothing to draw.
    return bitmap.LoadBitmap(id) ? images_.Add(&bitmap, RGB(255, 0, 255)) : -1;
  };
  checked_image_ = add(kCheckBitmapChecked);
  unchecked_image_ = add(kCheckBitmapUnchecked);
  no_check_image_ = add(kCheckBitmapNone);
}

check_item_record* CCheckListBoxEx::record_of(int index) {
  if (!m_hWnd || index < 0 || index >= GetCount()) return nullptr;
  void* data = GetItemDataPtr(index);
  // Only a record of this control counts; other item data is replaced.
  for (INT_PTR i = 0; data && i < records_.GetSize(); ++i)
    if (records_.GetAt(i) == data) return static_cast<check_item_record*>(data);
  auto* record = new check_item_record;
  records_.Add(record);
  // This overwrites whatever item data was there, so callers must keep their own pointer through
  // SetUserData and not through SetItemDataPtr.
  SetItemDataPtr(index, record);
  return record;
}

void CCheckListBoxEx::repaint_item(int index) {
  RECT r;
  // No background erase is needed, since DrawItem fills the whole item rectangle itself.
  if (GetItemRect(index, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

void CCheckListBoxEx::EnableCheck(int nIndex, BOOL bEnable) {
  check_item_record* record = record_of(nIndex);
  if (!record) return;
  record->check_enabled = bEnable ? 1 : 0;
  repaint_item(nIndex);
}

BOOL CCheckListBoxEx::IsCheckEnabled(int nIndex) {
  check_item_record* record = record_of(nIndex);
  return record ? record->check_enabled : 0;
}

void CCheckListBoxEx::SetCheck(int nIndex, BOOL bChecked) {
  check_item_record* record = record_of(nIndex);
  if (!record) return;
  record->checked = bChecked ? 1 : 0;
  repaint_item(nIndex);
}

BOOL CCheckListBoxEx::GetCheck(int nIndex) {
  check_item_record* record = record_of(nIndex);
  return record ? record->checked : 0;
}

check_item_record* CCheckListBoxEx::SetUserData(int nIndex, void* pData) {
  check_item_record* record = record_of(nIndex);
  if (record) record->user_data = pData;
  return record;
}

void* CCheckListBoxEx::GetUserData(int nIndex) {
  check_item_record* record = record_of(nIndex);
  return record ? record->user_data : nullptr;
}

// The state changes before the message is sent, so a parent that calls GetCheck in its handler
// reads the new value. SetCheck sends nothing, so the handler may call it without starting a loop.
void CCheckListBoxEx::toggle_and_notify(int index) {
  check_item_record* record = record_of(index);
  if (!record) return;
  record->checked = record->checked ? 0 : 1;
  repaint_item(index);
  ::SendMessageA(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHECKCHANGE_EX),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CCheckListBoxEx::OnLButtonDown(UINT, CPoint point) {
  BOOL outside = TRUE;
  int index = static_cast<int>(ItemFromPoint(point, outside));
  if (outside) return;
  if (!IsCheckEnabled(index)) {
    Default();
    return;
  }
  // The list box handles the click first, so the rectangle below is read after any selection or
  // scrolling it did.
  Default();
  RECT r;
  if (GetItemRect(index, &r) == LB_ERR) return;
  int height = r.bottom - r.top;
  // The hot area is a square as wide as the item is high: with left 0 and height 16, x from 0 to
  // 15 toggles, while 16 only selects.
  if (point.x >= r.left && point.x < r.left + height && point.y >= r.top && point.y < r.bottom)
    toggle_and_notify(index);
}

void CCheckListBoxEx::OnChar(UINT nChar, UINT, UINT) {
  if (nChar == ' ') {
    int selected = GetCurSel();
    // GetCurSel gives -1 when nothing is selected, and the key then toggles nothing.
    if (selected >= 0 && IsCheckEnabled(selected)) toggle_and_notify(selected);
  }
  Default();
}

void CCheckListBoxEx::OnSetFocus(CWnd*) {
  Default();
  // DrawItem's selection and focus look depends on who has the focus, so all items are repainted.
  Invalidate();
}

void CCheckListBoxEx::OnKillFocus(CWnd*) {
  Default();
  Invalidate();
}

void CCheckListBoxEx::OnEnable(BOOL) {
  Default();
  Invalidate();
}
