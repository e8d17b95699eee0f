// The protocol, IP protocol, direction and ICMP choosers the host's rule
// editor opens through hb_ctrls' exports (protocol_exports.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include <afxwin.h>

#include "choosers/check_list_ctrl.h"
#include "interfaces/hb_ctrls.h"
#include "plugin_fw/mfc/help_dialog.h"

// One transport protocol: 6 TCP, 17 UDP, 0 IP, -3 unknown.
class CProtDlg : public CHelpDialog {
 public:
  explicit CProtDlg(CWnd* parent);
  BOOL OnInitDialog() override;

  int16_t m_protocol = -1;
  BOOL m_tcpUdpOnly = FALSE;

 protected:
  void OnOK() override;
};

// The set of IP protocols, from the protocol list file.
class CProtocolsDlg : public CHelpDialog {
 public:
  explicit CProtocolsDlg(CWnd* parent);
  ~CProtocolsDlg() override;  // closes the tokenizer
  BOOL OnInitDialog() override;

  CCheckListCtrl m_list;
  std::vector<int32_t> m_protocols;  // the checked set
  ITokenizer* m_tokenizer = nullptr;
  CHOOSE_IP_PROTOCOLS* m_block = nullptr;

 protected:
  void OnOK() override;
};

// Inbound or outbound.
class CDestDlg : public CHelpDialog {
 public:
  explicit CDestDlg(CWnd* parent);
  BOOL OnInitDialog() override;

  BOOL m_inbound = TRUE;
  BOOL m_outbound = FALSE;

 protected:
  void OnOK() override;
};

// Which ICMP message types are allowed in each direction.
class CIcmpDlg : public CHelpDialog {
 public:
  explicit CIcmpDlg(CWnd* parent);
  ~CIcmpDlg() override;  // closes the tokenizer
  BOOL OnInitDialog() override;

  CCheckListCtrl m_list;
  BYTE m_types[256] = {};     // bit 0 inbound allowed, bit 1 outbound allowed
  BYTE m_defaults[256] = {};  // what "&Default" restores
  BOOL m_hideDefault = FALSE;
  ITokenizerICMP* m_tokenizer = nullptr;

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void show_table();
  void restore_defaults();
};
