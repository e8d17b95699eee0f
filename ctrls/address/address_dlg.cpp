// CAddressDlg: the address chooser's modes, its list and the entries the
// user adds, modifies and removes.
#include "address/address_dlg.h"

#include <algorithm>

#include "address/wait_resolve_dlg.h"
#include "module/ctrls_module.h"
#include "module/reg_settings.h"
#include "res/resource_ids.h"

namespace {

// Lets the user build a list of addresses in three forms, chosen by m_mode: 0 a domain name, 1 an
// IP number whose octets carry marks, 2 a network with its mask. m_entries owns the entries and
// m_list shows their texts row for row, so both must change together for a row number to serve as
// index into either. Selecting a row sets the mode and fills the fields; Add and Modify go through
// add_entry, which reads the fields back. Whatever is added ends in place, which alone puts
// entries into an open dialog's list.
constexpr char kSection[] = "AddressDlg";
constexpr char kModeValue[] = "Mode";

// report goes to the control as wParam: true when the user asked for an entry, false when
// propose_mask merely looks.
bool read_address(CIPAddrCtl& control, bool report, ipaddr_record* record) {
  return control.SendMessage(IPADDR_GETADDRESS, report ? TRUE : FALSE, reinterpret_cast<LPARAM>(record)) == 1;
}

void show_address(CIPAddrCtl& control, const BYTE* address, const BYTE* marks) {
  ipaddr_record record{};
  std::copy(address, address + 4, record.octets);
  std::copy(marks, marks + 4, record.marks);
  control.SendMessage(IPADDR_SETADDRESS, 0, reinterpret_cast<LPARAM>(&record));
}

void clear_address(CIPAddrCtl& control) {
  control.SendMessage(IPADDR_SETADDRESS, 0, 0);
}

octets octets_of(const BYTE* bytes) {
  return octets{bytes[0], bytes[1], bytes[2], bytes[3]};
}

}  // namespace

CAddressDlg::CAddressDlg(CWnd* parent) : CHelpDialog(IDD_ADDRESS_DIALOG, parent) {}

CAddressDlg::~CAddressDlg() {
  for (ADDRESS_INFO* entry : m_entries) free_entry(entry);
}

BOOL CAddressDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  if (!m_caption.empty()) SetWindowText(m_caption.c_str());
  m_list.SubclassDlgItem(IDC_ADDRESS_LIST, this);
  // Needed before follow_selection, which shows, hides and fills both address controls.
  create_address_controls();
  for (const ADDRESS_INFO* entry : m_entries) m_list.AddString(entry->pszText ? entry->pszText : "");
  CRegSettings* settings = reg_settings();
  m_mode = settings ? settings->GetInt(kSection, kModeValue, 0) : 0;
  if (m_mode < 0 || m_mode > 2) m_mode = 1;
  // With an empty list this selects nothing, and follow_selection then falls back to mode 1.
  m_list.SetCurSel(0);
  follow_selection();
  return result;
}

// Two "IPAddr" controls where the template holds their places, after the
// domain edit in the tab order.
void CAddressDlg::create_address_controls() {
  // The tab order follows the window order, so each new control is put right behind the one
  // before: domain, address, mask.
  HWND after = ::GetDlgItem(m_hWnd, IDC_ADDRESS_DOMAIN);
  const struct {
    CIPAddrCtl* control;
    int placeholder;
    UINT id;
  } places[] = {{&m_address, IDC_ADDRESS_PLACE, IDC_ADDRESS_IP}, {&m_mask, IDC_MASK_PLACE, IDC_ADDRESS_MASK}};
  for (const auto& place : places) {
    CRect rect;
    HWND placeholder = ::GetDlgItem(m_hWnd, place.placeholder);
    if (!placeholder) continue;
    ::GetWindowRect(placeholder, &rect);
    // GetWindowRect gives screen coordinates while a child is created in its parent's client
    // coordinates. The rectangle must be read before the placeholder is destroyed.
    ScreenToClient(&rect);
    ::DestroyWindow(placeholder);
    place.control->CreateEx(WS_EX_CLIENTEDGE, kIpAddrClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this,
                            place.id, place.control);
    ::SetWindowPos(place.control->m_hWnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = place.control->m_hWnd;
  }
}

void CAddressDlg::enable_row_buttons() {
  // GetCurSel is negative without a selection; Modify and Remove both need a row to work on.
  const BOOL selected = m_list.GetCurSel() >= 0;
  for (int id : {IDC_ADDRESS_MODIFY, IDC_ADDRESS_REMOVE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(selected);
}

// Shows the controls of m_mode, which must be 0, 1 or 2 because it indexes kExamples. clear
// matters in mode 1 only: mode 2 empties the address fields either way, and mode 0 leaves them as
// they are.
void CAddressDlg::show_mode(bool clear) {
  static constexpr UINT kExamples[] = {IDS_EXAMPLE_DOMAIN, IDS_EXAMPLE_IP_NUMBER, IDS_EXAMPLE_NETWORK};
  SetDlgItemText(IDC_ADDRESS_EXAMPLE, ctrls_text(kExamples[m_mode]).c_str());
  CheckDlgButton(IDC_MODE_DOMAIN, m_mode == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MODE_IP_NUMBER, m_mode == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MODE_NETWORK, m_mode == 2 ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* domain = GetDlgItem(IDC_ADDRESS_DOMAIN)) domain->ShowWindow(m_mode == 0 ? SW_SHOW : SW_HIDE);
  m_address.ShowWindow(m_mode != 0 ? SW_SHOW : SW_HIDE);
  m_mask.ShowWindow(m_mode == 2 ? SW_SHOW : SW_HIDE);
  m_address.SendMessage(IPADDR_SETWILDCARDS, m_mode == 1);
  m_mask.SendMessage(IPADDR_SETWILDCARDS, FALSE);
  if ((m_mode == 1 && clear) || m_mode == 2) {
    clear_address(m_address);
    clear_address(m_mask);
  }
  enable_row_buttons();
}

// Takes the mode from the selected entry and shows its contents. SetCurSel sends no LBN_SELCHANGE,
// so code that moves the selection and wants the fields to follow must call this itself.
void CAddressDlg::follow_selection() {
  enable_row_buttons();
  const int row = m_list.GetCurSel();
  if (row < 0 || row >= static_cast<int>(m_entries.size())) {
    m_mode = 1;
    show_mode(false);
    return;
  }
  const ADDRESS_INFO& entry = *m_entries[static_cast<size_t>(row)];
  // The name is tested first, so an entry with a name is shown as a domain whatever its other
  // members hold.
  if (entry.pszDomain) {
    m_mode = 0;
    show_mode(false);
    SetDlgItemText(IDC_ADDRESS_DOMAIN, entry.pszDomain);
  } else if (entry.bSubnet) {
    m_mode = 2;
    // Must come before the fields are filled, since show_mode empties both controls in mode 2 even
    // with clear false.
    show_mode(false);
    static constexpr BYTE kAllGiven[4] = {255, 255, 255, 255};
    show_address(m_address, entry.abAddress, kAllGiven);
    show_address(m_mask, entry.abMask, kAllGiven);
  } else {
    m_mode = 1;
    show_mode(false);
    // For an IP number abMask is not a network mask: it holds the marks that go with the four
    // octets.
    show_address(m_address, entry.abAddress, entry.abMask);
  }
}

// Called when the mask gets the focus. The octet fields are children with the ids 1 to 4; a single
// filled one in the mask is enough to leave the user's input alone.
void CAddressDlg::propose_mask() {
  for (int field = 1; field <= 4; ++field)
    if (::GetWindowTextLengthA(::GetDlgItem(m_mask.m_hWnd, field)) > 0) return;
  // An address with an empty field proposes nothing (and keeps the focus here).
  for (int field = 1; field <= 4; ++field)
    if (::GetWindowTextLengthA(::GetDlgItem(m_address.m_hWnd, field)) == 0) return;
  ipaddr_record address{};
  if (!read_address(m_address, false, &address)) return;
  const octets mask = class_mask(address.octets[0]);
  static constexpr BYTE kAllGiven[4] = {255, 255, 255, 255};
  show_address(m_mask, mask.data(), kAllGiven);
}

// True tells the caller that it may reset the fields for the next entry. For a domain this is the
// resolving dialog's IDOK, not a result of place.
bool CAddressDlg::add_entry(bool modify) {
  if (m_mode == 1) return add_ip_number(modify);
  if (m_mode == 2) return add_network(modify);
  char name[256] = {};
  // The buffer takes 255 characters and the NUL; a longer name is cut.
  GetDlgItemText(IDC_ADDRESS_DOMAIN, name, sizeof name);
  if (!*name) {
    AfxMessageBox(ctrls_text(IDS_NO_DOMAIN).c_str(), MB_OK);
    return false;
  }
  wait_resolve_dlg resolver(this, name, modify);
  return resolver.run_modal(m_hWnd) == IDOK;
}

bool CAddressDlg::add_ip_number(bool modify) {
  ipaddr_record address{};
  if (!read_address(m_address, true, &address)) return false;
  return place(make_ip_number(octets_of(address.octets), octets_of(address.marks)), modify);
}

bool CAddressDlg::add_network(bool modify) {
  ipaddr_record address{}, mask{};
  // The mask is not read when the address already failed, so at most one of the two reads fails
  // per attempt.
  if (!read_address(m_address, true, &address) || !read_address(m_mask, true, &mask)) return false;
  if (!subnet_valid(octets_of(address.octets), octets_of(mask.octets))) {
    AfxMessageBox(ctrls_text(IDS_BAD_SUBNET).c_str(), MB_OK);
    return false;
  }
  // The values are already in the local records. Since this runs before place, the fields end up
  // empty even when the network turns out to be a duplicate.
  clear_address(m_address);
  clear_address(m_mask);
  return place(make_network(octets_of(address.octets), octets_of(mask.octets)), modify);
}

// Takes ownership of entry on every path: it is either stored in m_entries or freed, so the caller
// must not touch it afterwards. Modifying replaces the selected row without looking for
// duplicates; adding refuses one and selects the row that already holds it.
bool CAddressDlg::place(ADDRESS_INFO* entry, bool modify) {
  const int selected = m_list.GetCurSel();
  if (modify) {
    if (selected < 0 || selected >= static_cast<int>(m_entries.size())) {
      free_entry(entry);
      return false;
    }
    free_entry(m_entries[static_cast<size_t>(selected)]);
    m_entries[static_cast<size_t>(selected)] = entry;
    // A list box cannot change a row's text, so the row is deleted and inserted again. That loses
    // the selection, which is set anew.
    m_list.DeleteString(static_cast<UINT>(selected));
    m_list.InsertString(selected, entry->pszText);
    m_list.SetCurSel(selected);
    return true;
  }
  for (size_t row = 0; row < m_entries.size(); ++row) {
    if (same_entry(*m_entries[row], *entry)) {
      m_list.SetCurSel(static_cast<int>(row));
      free_entry(entry);
      return false;
    }
  }
  m_entries.push_back(entry);
  // Relies on the list box appending rather than sorting, so that the new row's number equals the
  // new entry's index.
  m_list.SetCurSel(m_list.AddString(entry->pszText));
  return true;
}

// With modify and three addresses, the first replaces the selected row and the other two are added
// unless already listed. |= does not short-circuit, so a success does not stop the later ones; the
// result is true if at least one was placed.
bool CAddressDlg::PlaceResolved(const std::string& name, const std::vector<octets>& addresses, bool modify) {
  bool placed = false;
  for (size_t i = 0; i < addresses.size(); ++i) {
    // Only the first address takes the modified row's place.
    placed |= place(make_resolved(name, addresses[i]), modify && i == 0);
  }
  return placed;
}

void CAddressDlg::remove_selected() {
  const int row = m_list.GetCurSel();
  if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
  m_list.DeleteString(static_cast<UINT>(row));
  free_entry(m_entries[static_cast<size_t>(row)]);
  m_entries.erase(m_entries.begin() + row);
  const int count = static_cast<int>(m_entries.size());
  // The row that moves up is selected, or the new last one: removing row 2 of 3 leaves 2 rows and
  // selects min(2, 1) = 1. With no rows left, follow_selection switches to mode 1.
  if (count > 0) m_list.SetCurSel(std::min(row, count - 1));
  follow_selection();
}

BOOL CAddressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool entry_field = id == IDC_ADDRESS_IP || id == IDC_ADDRESS_MASK || id == IDC_ADDRESS_DOMAIN;
  // m_editing notes that the focus is in an entry field; OnOK uses it to tell Enter typed there
  // from a click on the button.
  if (entry_field && code == EN_SETFOCUS) {
    if (id == IDC_ADDRESS_MASK) propose_mask();
    m_editing = true;
    return TRUE;
  }
  if (entry_field && code == EN_KILLFOCUS) {
    m_editing = false;
    return TRUE;
  }
  if (id == IDC_ADDRESS_LIST && code == LBN_SELCHANGE) {
    follow_selection();
    return TRUE;
  }
  // BN_CLICKED is 0, a code that other commands carry as well, so unknown ids go on to the base
  // class.
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_MODE_DOMAIN: m_mode = 0; show_mode(true); return TRUE;
      case IDC_MODE_IP_NUMBER: m_mode = 1; show_mode(true); return TRUE;
      case IDC_MODE_NETWORK: m_mode = 2; show_mode(true); return TRUE;
      case IDC_ADDRESS_ADD:
        // The fields are reset only after a success, so a refused IP number or name stays there to
        // be corrected.
        if (add_entry(false)) show_mode(true);
        return TRUE;
      case IDC_ADDRESS_MODIFY:
        if (add_entry(true)) show_mode(true);
        return TRUE;
      case IDC_ADDRESS_REMOVE: remove_selected(); return TRUE;
      default: break;
    }
  }
  return CHelpDialog::OnCommand(wParam, lParam);
}

void CAddressDlg::OnOK() {
  // Enter in an entry field leaves the focus there, so m_editing is still set: the entry is added
  // and the dialog stays open for the next. A click on OK first takes the focus away, which clears
  // m_editing and lets the dialog close.
  if (m_editing && add_entry(false)) {
    show_mode(true);
    return;
  }
  if (CRegSettings* settings = reg_settings()) settings->SetInt(kSection, kModeValue, m_mode);
  EndDialog(IDOK);
}
