// CAddressDlg: the address chooser, a list of remote addresses entered as a
// domain name (resolved at once), an IP number with wildcards, or a network.
// Used by the ChooseAddress export and by its resolver dialog.
#pragma once

#include <string>
#include <vector>

#include <afxwin.h>

#include "address/address_entry.h"
#include "ipaddr/ipaddr_ctrl.h"
#include "plugin_fw/mfc/help_dialog.h"

class CAddressDlg : public CHelpDialog {
 public:
  explicit CAddressDlg(CWnd* parent);
  ~CAddressDlg() override;  // frees every record
  BOOL OnInitDialog() override;

  // The resolved addresses of a name: with modify, the first replaces the
  // selected row and the others are added as new entries (duplicates
  // skipped). True when any entry was placed.
  bool PlaceResolved(const std::string& name, const std::vector<octets>& addresses, bool modify);

  std::vector<ADDRESS_INFO*> m_entries;  // parallel to the list's rows; owned
  CListBox m_list;
  CIPAddrCtl m_address;
  CIPAddrCtl m_mask;
  std::string m_caption;  // empty keeps the template's
  int m_mode = 1;         // 0 domain name, 1 IP number, 2 network
  bool m_editing = false;

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void create_address_controls();
  void show_mode(bool clear);
  void follow_selection();
  void propose_mask();
  bool add_entry(bool modify);
  bool add_ip_number(bool modify);
  bool add_network(bool modify);
  bool place(ADDRESS_INFO* entry, bool modify);
  void remove_selected();
  void enable_row_buttons();
};
