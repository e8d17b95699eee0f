// CColumnsNewDlg: the column check list, its order moves and the reset to
// the columns' default order and visibility.
#include <vector>

#include "columns/column_dialogs.h"
#include "res/resource_ids.h"

// Edits a column collection through one check list, where a line's position is the column's order
// and its check mark the visibility. The list holds the state while the dialog is open: fill loads
// it, move and reset change it, and OnOK writes it back to the records and the collection. Each
// line keeps its COLUMN_INFO pointer as user data, which has to follow the line whenever it is
// deleted and inserted again.
CColumnsNewDlg::CColumnsNewDlg(CWnd* parent, IColsDescription* columns)
    : CHelpDialog(IDD_COLUMNS_CHECK_DIALOG, parent), m_columns(columns) {}

BOOL CColumnsNewDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_COLUMNS_CHECK_LIST, this);
  m_list.show_selection_without_focus = true;
  fill();
  return result;
}

void CColumnsNewDlg::add_item(COLUMN_INFO* record, bool checked) {
  const int index = m_list.AddString(record->caption ? record->caption : "");
  m_list.SetUserData(index, record);
  m_list.SetCheck(index, checked ? TRUE : FALSE);
}

void CColumnsNewDlg::fill() {
  m_list.ResetContent();
  COLS_POSITION at = m_columns ? m_columns->get_first() : nullptr;
  while (at) {
    COLUMN_INFO* record = m_columns->get_next(at);
    if (record) add_item(record, record->visible != 0);
  }
  m_list.SetCurSel(0);
  update_buttons();
}

// Reads the records from the collection but changes the list alone, so a reset can still be
// cancelled.
void CColumnsNewDlg::reset() {
  m_list.ResetContent();
  std::vector<COLUMN_INFO*> left;
  COLS_POSITION at = m_columns ? m_columns->get_first() : nullptr;
  while (at)
    if (COLUMN_INFO* record = m_columns->get_next(at)) left.push_back(record);
  const int count = static_cast<int>(left.size());
  // Each pass takes the first record with that order, so duplicates and values outside 0 to count
  // - 1 stay in left and are added at the end. Orders 2, 0, 0, 9 come out as the second record,
  // the first, then the third and fourth.
  for (int order = 0; order < count; ++order) {
    for (auto it = left.begin(); it != left.end(); ++it) {
      if ((*it)->order == order) {
        add_item(*it, (*it)->visible_by_default != 0);
        left.erase(it);
        // The erase has invalidated the iterator, so the inner loop must stop here.
        break;
      }
    }
  }
  for (COLUMN_INFO* record : left) add_item(record, record->visible_by_default != 0);
  m_list.SetCurSel(0);
  update_buttons();
}

void CColumnsNewDlg::move(int from, int to) {
  const int count = m_list.GetCount();
  // OnCommand passes the neighbour's index unchecked; moves past either end, or with nothing
  // selected, stop here.
  if (from < 0 || to < 0 || from >= count || to >= count) return;
  struct item {
    CString text;
    void* record;
    BOOL checked;
  };
  auto read = [this](int index) {
    item i{};
    m_list.GetText(index, i.text);
    i.record = m_list.GetUserData(index);
    i.checked = m_list.GetCheck(index);
    return i;
  };
  // Both lines are read in full before either is deleted. The two indexes must be neighbours,
  // since the lines at low and low + 1 are the ones replaced.
  const item moved = read(from), other = read(to);
  const int low = from < to ? from : to;
  // The higher line goes first, so that low still names the other one.
  m_list.DeleteString(static_cast<UINT>(low + 1));
  m_list.DeleteString(static_cast<UINT>(low));
  const item& first = from < to ? other : moved;
  const item& second = from < to ? moved : other;
  for (int k = 0; k < 2; ++k) {
    const item& i = k == 0 ? first : second;
    m_list.InsertString(low + k, i.text);
    m_list.SetUserData(low + k, i.record);
    m_list.SetCheck(low + k, i.checked);
  }
  m_list.SetCurSel(to);
  update_buttons();
}

void CColumnsNewDlg::update_buttons() {
  const int selected = m_list.GetCurSel();
  const int count = m_list.GetCount();
  if (CWnd* up = GetDlgItem(IDC_COLUMNS_UP)) up->EnableWindow(selected > 0);
  if (CWnd* down = GetDlgItem(IDC_COLUMNS_DOWN)) down->EnableWindow(selected >= 0 && selected < count - 1);
}

BOOL CColumnsNewDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == IDC_COLUMNS_CHECK_LIST && code == LBN_SELCHANGE) {
    update_buttons();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    const int selected = m_list.GetCurSel();
    switch (id) {
      case IDC_COLUMNS_UP: move(selected, selected - 1); return TRUE;
      case IDC_COLUMNS_DOWN: move(selected, selected + 1); return TRUE;
      case IDC_COLUMNS_RESET: reset(); return TRUE;
      default: break;
    }
  }
  return CHelpDialog::OnCommand(wParam, lParam);
}

void CColumnsNewDlg::OnOK() {
  if (m_columns) {
    m_columns->clear();
    for (int index = 0; index < m_list.GetCount(); ++index) {
      auto* record = static_cast<COLUMN_INFO*>(m_list.GetUserData(index));
      if (!record) continue;
      // A checked column is stored as 1 even if its visible value was 2 before.
      record->visible = m_list.GetCheck(index) ? 1 : 0;
      m_columns->append(record);
    }
  }
  EndDialog(IDOK);
}
