// CProtocolsDlg and CIcmpDlg: the IP protocol and ICMP choosers, check
// lists over the protocol and ICMP tokenizers.
#include <algorithm>
#include <cstring>
#include <string>

#include "choosers/small_choosers.h"
#include "module/ctrls_exports.h"
#include "module/ctrls_module.h"
#include "res/resource_ids.h"

// Fills two check-list dialogs from tokenizers and reads the ticks back on OK. In both,
// OnInitDialog takes over the template's list view, builds the images, adds the columns and then
// inserts one row per tokenizer entry. The IP protocol dialog uses the row number as tokenizer
// index again in OnOK, so its rows must stay in tokenizer order. The ICMP dialog instead stores
// each row's type as item data and uses it to index m_types. Both close their tokenizer in the
// destructor.
HB_EXPORT ITokenizerICMP* OpenICMPTokenizer();
HB_EXPORT void CloseICMPTokenizer(ITokenizerICMP* tokenizer);

namespace {

constexpr int kIcmpNameChars = 100;
constexpr int kInColumn = 0;
constexpr int kOutColumn = 1;

}  // namespace

CProtocolsDlg::CProtocolsDlg(CWnd* parent) : CHelpDialog(IDD_IP_PROTOCOLS_DIALOG, parent) {}

CProtocolsDlg::~CProtocolsDlg() {
  CloseTokenizer(m_tokenizer);
}

BOOL CProtocolsDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  unsigned flags = 0;
  // The caption and flags are read only when the caller's block is large enough to hold them;
  // otherwise the template's caption and flags of 0 stand.
  if (m_block && m_block->cbSize >= HB_CTRLS_COVERS(CHOOSE_IP_PROTOCOLS, fFlags)) {
    if (m_block->pszCaption) SetWindowText(m_block->pszCaption);
    flags = m_block->fFlags;
  }
  m_tokenizer = OpenTokenizer(ctrls_tokenizer::protocols, flags);
  m_list.SubclassDlgItem(IDC_IP_PROTOCOL_LIST, this);
  // Subclassing attaches to a window that already exists, so WM_CREATE never reaches the control
  // and the images must be built by hand.
  m_list.InitStateImages();
  m_list.InsertColumn(0, ctrls_text(IDS_COLUMN_DESCRIPTION).c_str(), LVCFMT_LEFT, 230);
  m_list.InsertColumn(1, "", LVCFMT_RIGHT, 50);
  m_list.InsertColumn(2, ctrls_text(IDS_COLUMN_NAME).c_str(), LVCFMT_LEFT, 70);
  // This is list column 3 but check column 0, the index SetCheck and GetCheck are given below.
  m_list.AddCheckColumn(ctrls_text(IDS_CHECK_STATE).c_str());
  // Without a tokenizer the list stays empty, so OnOK's loop has no row for which to ask it.
  const int count = m_tokenizer ? m_tokenizer->GetCount() : 0;
  for (int row = 0; row < count; ++row) {
    const char* description = m_tokenizer->GetDescription(row);
    const char* name = m_tokenizer->GetName(row);
    const auto number = static_cast<int32_t>(m_tokenizer->GetNumber(row));
    m_list.InsertItem(row, description ? description : "");
    m_list.SetItemText(row, 1, std::to_string(number).c_str());
    m_list.SetItemText(row, 2, name ? name : "");
    const bool checked = std::find(m_protocols.begin(), m_protocols.end(), number) != m_protocols.end();
    m_list.SetCheck(row, 0, checked ? 1 : 0);
  }
  return result;
}

void CProtocolsDlg::OnOK() {
  // The set is rebuilt from the rows, so a number passed in that has no row is dropped on OK, and
  // the result follows row order.
  m_protocols.clear();
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetCheck(row, 0) == 1) m_protocols.push_back(static_cast<int32_t>(m_tokenizer->GetNumber(row)));
  EndDialog(IDOK);
}

CIcmpDlg::CIcmpDlg(CWnd* parent) : CHelpDialog(IDD_ICMP_DIALOG, parent), m_tokenizer(OpenICMPTokenizer()) {}

CIcmpDlg::~CIcmpDlg() {
  CloseICMPTokenizer(m_tokenizer);
}

BOOL CIcmpDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  if (m_hideDefault)
    if (CWnd* button = GetDlgItem(IDC_ICMP_DEFAULT)) button->ShowWindow(SW_HIDE);
  m_list.SubclassDlgItem(IDC_ICMP_LIST, this);
  m_list.InitStateImages();
  m_list.InsertColumn(0, ctrls_text(IDS_ICMP_NAME).c_str(), LVCFMT_LEFT, 175);
  m_list.InsertColumn(1, ctrls_text(IDS_ICMP_TYPE).c_str(), LVCFMT_RIGHT, 40);
  m_list.AddCheckColumn(ctrls_text(IDS_CHECK_IN).c_str());
  m_list.AddCheckColumn(ctrls_text(IDS_CHECK_OUT).c_str());
  const int count = m_tokenizer ? m_tokenizer->GetCount() : 0;
  for (int row = 0; row < count; ++row) {
    char name[kIcmpNameChars] = {};
    int type = 0;
    m_tokenizer->GetEntry(row, name, sizeof name, &type);
    m_list.InsertItem(row, name);
    m_list.SetItemText(row, 1, std::to_string(type).c_str());
    // Limited to 0..255 so that it always fits the 256 slots of m_types.
    m_list.SetItemData(row, static_cast<DWORD_PTR>(type & 0xFF));
  }
  // Comes after the loop because it finds each row's slot through the item data set there.
  show_table();
  if (count > 0) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return result;
}

void CIcmpDlg::show_table() {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    // A value of 3 ticks both columns, 2 only the outbound one.
    const BYTE allowed = m_types[m_list.GetItemData(row) & 0xFF];
    m_list.SetCheck(row, kInColumn, allowed & 1);
    m_list.SetCheck(row, kOutColumn, (allowed >> 1) & 1);
  }
}

void CIcmpDlg::restore_defaults() {
  if (AfxMessageBox(ctrls_text(IDS_ICMP_RESET).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Changes m_types at once, before OK; ChooseICMPTypes copies the table back only on OK, so
  // Cancel still discards it.
  std::memcpy(m_types, m_defaults, sizeof m_types);
  show_table();
}

BOOL CIcmpDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_ICMP_DEFAULT && HIWORD(wParam) == BN_CLICKED) {
    restore_defaults();
    return TRUE;
  }
  return CHelpDialog::OnCommand(wParam, lParam);
}

void CIcmpDlg::OnOK() {
  // Only types that have a row are rewritten; the other slots of m_types keep what the caller
  // passed in.
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const BYTE in = m_list.GetCheck(row, kInColumn) == 1 ? 1 : 0;
    const BYTE out = m_list.GetCheck(row, kOutColumn) == 1 ? 2 : 0;
    m_types[m_list.GetItemData(row) & 0xFF] = in | out;
  }
  EndDialog(IDOK);
}
