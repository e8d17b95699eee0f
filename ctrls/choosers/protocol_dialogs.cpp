// CProtDlg and CDestDlg: the protocol and direction choosers, one radio
// button group each.
#include "choosers/small_choosers.h"
#include "res/resource_ids.h"

namespace {

// Shows the current choice as radio buttons and reads it back on OK. The table turns a protocol
// button into its number and button_of turns the number back into a button, so a new protocol has
// to be entered in both. The caller sets the public members before DoModal and reads them
// afterwards; only OnOK changes them here, so Cancel leaves them as given.
constexpr struct {
  int id;
  int16_t protocol;
} kProtocolButtons[] = {
    // The order OK tests them in.
    {IDC_PROTOCOL_TCP, 6},
    {IDC_PROTOCOL_UDP, 17},
    {IDC_PROTOCOL_UNKNOWN, -3},
    {IDC_PROTOCOL_IP, 0},
};

int button_of(int16_t protocol) {
  switch (protocol) {
    case 0: return IDC_PROTOCOL_IP;
    case 17: return IDC_PROTOCOL_UDP;
    case -3: return IDC_PROTOCOL_UNKNOWN;
    // Every other number, the member's initial -1 included, preselects TCP.
    default: return IDC_PROTOCOL_TCP;
  }
}

}  // namespace

CProtDlg::CProtDlg(CWnd* parent) : CHelpDialog(IDD_PROTOCOL_DIALOG, parent) {}

BOOL CProtDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  for (const auto& button : kProtocolButtons)
    CheckDlgButton(button.id, button.id == button_of(m_protocol) ? BST_CHECKED : BST_UNCHECKED);
  if (m_tcpUdpOnly) {
    for (int hidden : {IDC_PROTOCOL_UNKNOWN, IDC_PROTOCOL_IP})
      if (CWnd* button = GetDlgItem(hidden)) button->ShowWindow(SW_HIDE);
  }
  return result;
}

void CProtDlg::OnOK() {
  for (const auto& button : kProtocolButtons) {
    if (IsDlgButtonChecked(button.id) == BST_CHECKED) {
      m_protocol = button.protocol;
      EndDialog(IDOK);
      return;
    }
  }
  // Nothing chosen: the dialog stays.
}

CDestDlg::CDestDlg(CWnd* parent) : CHelpDialog(IDD_DIRECTION_DIALOG, parent) {}

BOOL CDestDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  CheckDlgButton(IDC_INBOUND, m_inbound ? BST_CHECKED : BST_UNCHECKED);
  // m_inbound alone decides both buttons, so exactly one starts checked even if the caller set
  // both directions or neither.
  CheckDlgButton(IDC_OUTBOUND, m_inbound ? BST_UNCHECKED : BST_CHECKED);
  return result;
}

void CDestDlg::OnOK() {
  m_inbound = IsDlgButtonChecked(IDC_INBOUND) == BST_CHECKED;
  m_outbound = IsDlgButtonChecked(IDC_OUTBOUND) == BST_CHECKED;
  EndDialog(IDOK);
}
