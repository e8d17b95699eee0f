// CColumnsDlg: available fields, column headers and listed fields in three
// lists, moved between them and ordered with two flat toolbars.
#include "columns/column_dialogs.h"
#include "module/ctrls_module.h"
#include "plugin_fw/util/host_runtime.h"
#include "res/resource_ids.h"

namespace {

// Sorts the caller's columns into three list boxes by their visible value and lets the user move
// them about. Each line carries its COLUMN_INFO pointer as item data, and moves carry that pointer
// along without changing the record. Buttons, toolbar buttons and double clicks all arrive in
// OnCommand, which calls move_between or move_within; both end in update_controls, so that the
// enabled buttons match the new selection. The caller's collection is rebuilt in OnOK, and a
// cancelled dialog leaves it as it was.
constexpr int kBlankImage = 0;
constexpr int kUpImage = 1;
constexpr int kDownImage = 2;
constexpr int kListedBlankCommand = 888;
constexpr int kAdvancedCommand = 2;

void add_record(CListBox& list, COLUMN_INFO* record) {
  // The index AddString returns is used for the item data, so the pointer lands on the right line
  // wherever the list box puts the text.
  const int index = list.AddString(record->caption ? record->caption : "");
  list.SetItemDataPtr(index, record);
}

COLUMN_INFO* record_at(const CListBox& list, int index) {
  return static_cast<COLUMN_INFO*>(list.GetItemDataPtr(index));
}

}  // namespace

CColumnsDlg::CColumnsDlg(CWnd* parent, IColsDescription* columns)
    : CHelpDialog(IDD_COLUMNS_LISTS_DIALOG, parent), m_columns(columns) {}

BOOL CColumnsDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  m_available.SubclassDlgItem(IDC_COLUMNS_AVAILABLE, this);
  m_headers.SubclassDlgItem(IDC_COLUMNS_HEADERS, this);
  m_listed.SubclassDlgItem(IDC_COLUMNS_LISTED, this);
  // Without a host runtime advanced() would return at once, so its button is greyed from the
  // start.
  if (CWnd* advanced = GetDlgItem(IDC_COLUMNS_ADVANCED)) advanced->EnableWindow(get_host_runtime() != nullptr);
  create_toolbar(m_headerBar, IDC_HEADER_BAR, IDC_HEADER_BAR_PLACE, IDC_COLUMNS_REMOVE_HEADER, IDC_HEADER_UP,
                 IDC_HEADER_DOWN);
  create_toolbar(m_listedBar, IDC_LISTED_BAR, IDC_LISTED_BAR_PLACE, kListedBlankCommand, IDC_LISTED_UP,
                 IDC_LISTED_DOWN);
  COLS_POSITION at = m_columns ? m_columns->get_first() : nullptr;
  while (at) {
    // get_next also moves the position on, so it has to run before the null check: skipping a
    // record must still advance the loop.
    COLUMN_INFO* record = m_columns->get_next(at);
    if (!record) continue;
    // 0 goes to the available fields and 1 to the headers; 2 and all other values land in the
    // listed fields, and OnOK then stores them as 2.
    add_record(record->visible == 0 ? m_available : record->visible == 1 ? m_headers : m_listed, record);
  }
  // On an empty list this selects nothing, and update_controls then sees -1 and disables what
  // depends on that list.
  for (CListBox* list : {&m_available, &m_headers, &m_listed}) list->SetCurSel(0);
  update_controls();
  return result;
}

// The placeholder control gives the bar its position and its help id. If the template lacks it,
// the bar gets no window, and update_controls skips it for that reason.
void CColumnsDlg::create_toolbar(CToolBarCtrl& bar, UINT id, int placeholder, int blank_command, int up, int down) {
  CWnd* place = GetDlgItem(placeholder);
  if (!place) return;
  CRect rect;
  place->GetWindowRect(&rect);
  ScreenToClient(&rect);
  rect.DeflateRect(1, 1);
  const DWORD help_id = place->GetWindowContextHelpId();
  bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, rect, this, id);
  // The image size has to be set before the bitmap is added.
  bar.SetBitmapSize(CSize(16, 15));
  bar.AddBitmap(3, IDB_COLUMN_ARROWS);
  TBBUTTON buttons[3] = {};
  const int commands[3] = {blank_command, up, down};
  const int images[3] = {kBlankImage, kUpImage, kDownImage};
  for (int i = 0; i < 3; ++i) {
    buttons[i].iBitmap = images[i];
    buttons[i].idCommand = commands[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = TBSTYLE_BUTTON;
  }
  bar.AddButtons(3, buttons);
  bar.SetWindowContextHelpId(help_id);
}

void CColumnsDlg::move_between(CListBox& from, CListBox& to) {
  const int index = from.GetCurSel();
  if (index < 0) return;
  // Read before the delete, since the item data goes with the line.
  COLUMN_INFO* record = record_at(from, index);
  from.DeleteString(static_cast<UINT>(index));
  const int left = from.GetCount();
  // The selection stays at the same place, or steps back at the end: of three lines, removing
  // index 1 selects the one that followed it, and removing index 2 selects index 1.
  if (left > 0) from.SetCurSel(index < left ? index : left - 1);
  add_record(to, record);
  to.SetCurSel(to.GetCount() - 1);
  update_controls();
}

void CColumnsDlg::move_within(CListBox& list, int step) {
  const int index = list.GetCurSel();
  const int target = index + step;
  // The index is tested as well as the target: with nothing selected, -1 and a step of 1 would
  // give target 0, which looks valid.
  if (index < 0 || target < 0 || target >= list.GetCount()) return;
  COLUMN_INFO* record = record_at(list, index);
  list.DeleteString(static_cast<UINT>(index));
  // The target needs no adjustment after the delete. Moving B down in A B C goes from index 1 to
  // 2: the delete leaves A C, and inserting at 2 gives A C B.
  const int placed = list.InsertString(target, record->caption ? record->caption : "");
  list.SetItemDataPtr(placed, record);
  list.SetCurSel(placed);
  update_controls();
}

void CColumnsDlg::update_controls() {
  auto enable = [this](int id, bool on) {
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on);
  };
  const bool available = m_available.GetCurSel() >= 0;
  enable(IDC_COLUMNS_ADD_HEADER, available);
  enable(IDC_COLUMNS_ADD_LISTED, available);
  enable(IDC_COLUMNS_REMOVE_HEADER, m_headers.GetCurSel() >= 0);
  enable(IDC_COLUMNS_REMOVE_LISTED, m_listed.GetCurSel() >= 0);
  const struct {
    CListBox* list;
    CToolBarCtrl* bar;
    int up, down, blank;
  } bars[] = {{&m_headers, &m_headerBar, IDC_HEADER_UP, IDC_HEADER_DOWN, IDC_COLUMNS_REMOVE_HEADER},
              {&m_listed, &m_listedBar, IDC_LISTED_UP, IDC_LISTED_DOWN, 0}};
  for (const auto& b : bars) {
    if (!b.bar->m_hWnd) continue;
    const int selected = b.list->GetCurSel();
    b.bar->EnableButton(b.up, selected > 0);
    b.bar->EnableButton(b.down, selected >= 0 && selected < b.list->GetCount() - 1);
    // The first button of the header bar shares its command with the remove button, so it is
    // enabled with the header selection; the 0 in the listed row leaves that bar's first button
    // alone.
    if (b.blank) b.bar->EnableButton(b.blank, selected >= 0);
  }
}

void CColumnsDlg::advanced() {
  engine_runtime* runtime = get_host_runtime();
  if (!runtime) return;
  CColumnsAdvancedDlg dialog(this);
  if (dialog.DoModal() == IDOK) runtime->command(kAdvancedCommand, nullptr);
}

BOOL CColumnsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool list = id == IDC_COLUMNS_AVAILABLE || id == IDC_COLUMNS_HEADERS || id == IDC_COLUMNS_LISTED;
  if (list && code == LBN_SELCHANGE) {
    update_controls();
    return TRUE;
  }
  if (list && code == LBN_DBLCLK) {
    // A double click on an available field adds it to the listed fields, not to the headers; from
    // the other two lists it goes back to the available ones.
    if (id == IDC_COLUMNS_AVAILABLE) move_between(m_available, m_listed);
    else move_between(id == IDC_COLUMNS_HEADERS ? m_headers : m_listed, m_available);
    return TRUE;
  }
  // BN_CLICKED is 0, which is also the code in a toolbar button's WM_COMMAND, so dialog buttons
  // and both bars share this switch.
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_COLUMNS_ADD_HEADER: move_between(m_available, m_headers); return TRUE;
      case IDC_COLUMNS_ADD_LISTED: move_between(m_available, m_listed); return TRUE;
      case IDC_COLUMNS_REMOVE_HEADER: move_between(m_headers, m_available); return TRUE;
      case IDC_COLUMNS_REMOVE_LISTED: move_between(m_listed, m_available); return TRUE;
      case IDC_HEADER_UP: move_within(m_headers, -1); return TRUE;
      case IDC_HEADER_DOWN: move_within(m_headers, 1); return TRUE;
      case IDC_LISTED_UP: move_within(m_listed, -1); return TRUE;
      case IDC_LISTED_DOWN: move_within(m_listed, 1); return TRUE;
      case IDC_COLUMNS_ADVANCED: advanced(); return TRUE;
      default: break;
    }
  }
  return CHelpDialog::OnCommand(wParam, lParam);
}

void CColumnsDlg::OnOK() {
  // Tested before the collection is cleared, so a refused OK keeps the dialog open and the
  // caller's columns intact.
  if (m_headers.GetCount() == 0) {
    AfxMessageBox(ctrls_text(IDS_NO_COLUMN_HEADER).c_str(), MB_OK);
    return;
  }
  if (m_columns) {
    // The records are used again through the item data right after this, so clear() must drop them
    // from the collection without freeing them.
    m_columns->clear();
    const struct {
      CListBox* list;
      int visible;
    } lists[] = {{&m_available, 0}, {&m_headers, 1}, {&m_listed, 2}};
    // The new order is available, headers, listed: with A available, C and B as headers and D
    // listed, the collection becomes A C B D with visible 0, 1, 1, 2.
    for (const auto& l : lists) {
      for (int index = 0; index < l.list->GetCount(); ++index) {
        COLUMN_INFO* record = record_at(*l.list, index);
        record->visible = l.visible;
        m_columns->append(record);
      }
    }
  }
  EndDialog(IDOK);
}
