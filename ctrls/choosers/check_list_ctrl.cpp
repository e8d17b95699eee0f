// CCheckListCtrl: check cells drawn after each row, toggled by clicks and
// by Space on the selection mark's row.
#include "choosers/check_list_ctrl.h"

#include <algorithm>

namespace {

// Gives a report list view check cells whose state is the cell's image index, so no second table
// has to be kept in step. WindowProc lets the base class handle a mouse press first and then
// toggles the cell that was hit, while Space is handled here alone. Painting runs through
// OnChildNotify, which asks for a call after each row and draws the state images over it. Columns
// not registered through AddCheckColumn are neither toggled nor drawn as checks.
constexpr int kCheckSize = 11;
constexpr int kCheckColumnWidth = 40;
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// The images' order is the states' order.
constexpr UINT kStateBitmaps[] = {168, 167, 169};
// Clicks and Space leave cells in this state as they are; only SetCheck moves a cell into or out
// of it.
constexpr int kUnavailable = 2;

}  // namespace

void CCheckListCtrl::InitStateImages() {
  // A repeated call keeps the image list already made and only applies the styles again.
  if (!m_images.GetSafeHandle()) {
    m_images.Create(kCheckSize, kCheckSize, ILC_COLOR24 | ILC_MASK, 3, 0);
    for (UINT id : kStateBitmaps) {
      CBitmap bitmap;
      if (bitmap.LoadBitmap(id)) m_images.Add(&bitmap, kTransparent);
    }
  }
  ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_NOSORTHEADER);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
}

int CCheckListCtrl::AddCheckColumn(LPCTSTR text) {
  const int count = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
  const int column = InsertColumn(count, text, LVCFMT_CENTER, kCheckColumnWidth);
  if (column < 0) return -1;
  m_checkColumns.push_back(column);
  // The index into m_checkColumns, not the list-view column: after three plain columns the first
  // check column is list column 3 but returns 0. SetCheck and GetCheck expect this index.
  return static_cast<int>(m_checkColumns.size()) - 1;
}

void CCheckListCtrl::SetCheck(int item, int check_column, int state) {
  if (check_column < 0 || check_column >= static_cast<int>(m_checkColumns.size())) return;
  SetItem(item, m_checkColumns[static_cast<size_t>(check_column)], LVIF_IMAGE, nullptr, state, 0, 0, 0);
  RedrawWindow();
}

int CCheckListCtrl::check_of_column(int item, int column) const {
  LVITEMA cell{};
  cell.mask = LVIF_IMAGE;
  cell.iItem = item;
  cell.iSubItem = column;
  // A cell that can't be read counts as unchecked.
  return GetItem(&cell) ? cell.iImage : 0;
}

int CCheckListCtrl::GetCheck(int item, int check_column) const {
  if (check_column < 0 || check_column >= static_cast<int>(m_checkColumns.size())) return 0;
  return check_of_column(item, m_checkColumns[static_cast<size_t>(check_column)]);
}

LRESULT CCheckListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      if (result != -1) InitStateImages();
      return result;
    }
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click, so both messages toggle and two
    // fast clicks restore the state.
    case WM_LBUTTONDBLCLK: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      on_click(lParam);
      return result;
    }
    case WM_CHAR:
      if (wParam == ' ') {
        on_space();
        // Not passed on, as the list view would take the character for its type-ahead search.
        return 0;
      }
      break;
    default: break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CCheckListCtrl::on_click(LPARAM point) {
  LVHITTESTINFO hit{};
  // The casts through short keep the sign, as client coordinates can be negative.
  hit.pt = CPoint(static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point)));
  SubItemHitTest(&hit);
  // Column 0 holds the row's own label, so it is refused along with misses.
  if (hit.iItem < 0 || hit.iItem >= GetItemCount() || hit.iSubItem <= 0) return;
  if (std::find(m_checkColumns.begin(), m_checkColumns.end(), hit.iSubItem) == m_checkColumns.end()) return;
  const int state = check_of_column(hit.iItem, hit.iSubItem);
  if (state == kUnavailable) return;
  // Swaps 0 and 1; state 2 had to be turned away above, as it would give -1.
  SetItem(hit.iItem, hit.iSubItem, LVIF_IMAGE, nullptr, 1 - state, 0, 0, 0);
  RedrawWindow();
}

void CCheckListCtrl::on_space() {
  const int row = GetSelectionMark();
  if (row < 0 || row >= GetItemCount()) return;
  bool any_checked = false;
  // One checked cell is enough to clear the whole row: with the first checked and the second not,
  // Space unchecks both, and the next Space checks both.
  for (int column : m_checkColumns) any_checked |= check_of_column(row, column) == 1;
  for (int column : m_checkColumns)
    if (check_of_column(row, column) != kUnavailable)
      SetItem(row, column, LVIF_IMAGE, nullptr, any_checked ? 0 : 1, 0, 0, 0);
  RedrawWindow();
}

// MFC offers the control its own notifications here before the parent handles them, so the dialogs
// need no drawing code.
BOOL CCheckListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header || header->code != static_cast<UINT>(NM_CUSTOMDRAW))
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
  const auto* draw = reinterpret_cast<const NMLVCUSTOMDRAW*>(lParam);
  LRESULT answer = CDRF_DODEFAULT;
  // Custom draw sends later stages only on request: the control's pre-paint asks for row calls,
  // and each row's pre-paint asks for the post-paint in which the checks are drawn.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) answer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) answer = CDRF_NOTIFYPOSTPAINT;
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) draw_checks(draw);
  if (pResult) *pResult = answer;
  return TRUE;
}

void CCheckListCtrl::draw_checks(const NMLVCUSTOMDRAW* draw) {
  const int item = static_cast<int>(draw->nmcd.dwItemSpec);
  for (int column : m_checkColumns) {
    CRect cell;
    if (!GetSubItemRect(item, column, LVIR_BOUNDS, cell)) continue;
    // Centres the 11-pixel image: a cell from 100 to 140 has its middle at 120, so the image
    // covers 115 to 125.
    const POINT at{(cell.left + cell.right) / 2 - 5, (cell.top + cell.bottom) / 2 - 5};
    ImageList_Draw(m_images.GetSafeHandle(), check_of_column(item, column), draw->nmcd.hdc, at.x, at.y,
                   ILD_TRANSPARENT);
  }
}
