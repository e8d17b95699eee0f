// The records dialog "Edit": the cached records not yet marked, sorted by a
// column, and marked for removal one by one or all at once.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/module.h"
#include "dns_event.h"
#include "dns_list.h"
#include "dns_sheet.h"
#include "dnsstore_ids.h"

namespace {

// Sorting compares at most this many bytes, so texts that differ only further on count as equal.
constexpr size_t kSortedText = 1023;
constexpr int kIpWidth = 110;
// Taken from the list's client width for the name column. With a width of 400 the name column gets
// 270 and the address column 110, which leaves 20 free.
constexpr int kDnsSpare = 130;

// The records dialog's sort column, one for the module.
int g_sort_column = 0;

// The buffer starts zeroed, so an id without a string gives an empty text. Longer strings are cut
// at 255 characters.
std::string module_string(UINT id) {
  char text[256] = {};
  LoadStringA(get_module()->resource_instance, id, text, sizeof text);
  return text;
}

std::string joined(const std::vector<std::string>& names, const char* separator) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += separator;
    text += name;
  }
  return text;
}

void add_column(HWND list, int index, const std::string& caption, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>(caption.c_str());
  column.cx = width;
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

}  // namespace

// Works on its own copy of the caller's set, so marks made here are lost unless the caller copies
// the set back after OK.
dlg_records::dlg_records(CDnsList& plugin, const dns_removal_set& removal)
    : dlg_impl(IDD_DNS_RECORDS), removal(removal), plugin(plugin) {
  g_sort_column = plugin.settings.SortColumn;
}

// The column is written back however the dialog was closed, so Cancel keeps a changed sort order.
dlg_records::~dlg_records() {
  plugin.settings.SortColumn = g_sort_column;
}

// The columns must exist before show_rows fills the items, because the address goes into column 1.
LRESULT dlg_records::on_init_dialog() {
  run_opening_steps();
  list = GetDlgItem(window, IDC_RECORD_LIST);
  RECT client{};
  GetClientRect(list, &client);
  add_column(list, 0, module_string(IDS_COL_DNS), client.right - kDnsSpare);
  add_column(list, 1, module_string(IDS_COL_IP), kIpWidth);
  const LPARAM styles = LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(styles), styles);
  fill_rows();
  show_rows();
  return TRUE;
}

// Rows hold copies of the texts and the record id, never a pointer to the entry. Entries whose id
// is already marked are left out, so reopening the dialog does not offer them again.
void dlg_records::fill_rows() {
  rows.clear();
  for (POSITION at = plugin.first_position(); at;) {
    const dns_cache_entry* entry = plugin.next_entry(at);
    if (!entry || removal.count(entry->record_id)) continue;
    if (entry->form == dns_cache_entry::address_form)
      rows.push_back({joined(entry->names, ");"), dns_address_text(entry->address), entry->record_id});
    else
      rows.push_back({entry->host_name, dns_addresses_text(entry->addresses.data(), entry->addresses.size()),
                      entry->record_id});
  }
}

// Leaves rows and list items in the same order. remove_selected relies on this when it uses an
// item index as an index into rows.
void dlg_records::show_rows() {
  // Column 1 sorts by address; every other stored value sorts by name.
  const bool by_ip = g_sort_column == 1;
  std::stable_sort(rows.begin(), rows.end(), [by_ip](const row& a, const row& b) {
    const std::string& x = by_ip ? a.ip : a.dns;
    const std::string& y = by_ip ? b.ip : b.dns;
    return std::strncmp(x.c_str(), y.c_str(), kSortedText) < 0;
  });
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<char*>(rows[i].dns.c_str());
    item.lParam = static_cast<LPARAM>(rows[i].record_id);
    const auto index = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMA ip{};
    ip.iSubItem = 1;
    ip.pszText = const_cast<char*>(rows[i].ip.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ip));
  }
  select_row(0);
}

// An index outside the rows, such as -1 after the last row went, selects nothing and only
// refreshes the controls.
void dlg_records::select_row(int index) {
  if (index >= 0 && index < static_cast<int>(rows.size())) {
    LVITEMA item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    // Selecting an item by message does not move the selection mark, and both remove_selected and
    // update_controls read the mark. The refresh below therefore has to come after this.
    SendMessageA(list, LVM_SETSELECTIONMARK, 0, index);
  }
  update_controls();
}

LRESULT dlg_records::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_REMOVE_RECORD: remove_selected(); return 0;
    case IDC_REMOVE_ALL: remove_all(); return 0;
    default: return dlg_impl::on_command(wparam);
  }
}

LRESULT dlg_records::on_notify(int control_id, NMHDR* header) {
  if (header && control_id == IDC_RECORD_LIST) {
    if (header->code == LVN_COLUMNCLICK) {
      g_sort_column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
      show_rows();
      return 0;
    }
    if (header->code == LVN_ITEMCHANGED) {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      // Reacts only when an item becomes selected. Focus changes and deselections would repeat the
      // refresh for nothing.
      if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) update_controls();
      return 0;
    }
  }
  return dlg_impl::on_notify(control_id, header);
}

// Only records the id and drops the row; the cache itself changes when the page "Miscellaneous" is
// applied.
void dlg_records::remove_selected() {
  const auto mark = static_cast<int>(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0));
  if (mark < 0 || mark >= static_cast<int>(rows.size())) return;
  const uint32_t id = rows[static_cast<size_t>(mark)].record_id;
  // Id 0 never enters the set, and its row stays.
  if (id == 0) return;
  removal.insert(id);
  rows.erase(rows.begin() + mark);
  SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(mark), 0);
  // Clears the old mark first, so that none is left over when no row remains to be selected.
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, -1);
  // The row that moved up is selected, or the new last one. With three rows and mark 2, two
  // remain, 2 < 2 fails and row 1 is selected. Removing the only row gives -1.
  select_row(mark < static_cast<int>(rows.size()) ? mark : mark - 1);
}

void dlg_records::remove_all() {
  if (rows.empty()) return;
  for (const row& r : rows)
    if (r.record_id != 0) removal.insert(r.record_id);
  rows.clear();
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, -1);
  update_controls();
}

// Called after each change to the rows or the mark, since both buttons and the total are derived
// from them.
void dlg_records::update_controls() {
  const bool marked = SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0) >= 0;
  EnableWindow(GetDlgItem(window, IDC_REMOVE_RECORD), marked ? TRUE : FALSE);
  EnableWindow(GetDlgItem(window, IDC_REMOVE_ALL), rows.empty() ? FALSE : TRUE);
  char text[128] = {};
  // The resource string is the format and must take exactly one int.
  std::snprintf(text, sizeof text, module_string(IDS_TOTAL_RECORDS).c_str(), static_cast<int>(rows.size()));
  SetDlgItemTextA(window, IDC_RECORDS_TOTAL, text);
}
