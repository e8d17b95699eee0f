// host_ctrl: the site list's rows, their order and selection, and the entries' summaries.
#include "host_ctrl.h"

#include <vector>

#include "base/module.h"
#include "settings_dialog_ids.h"
#include "ui_text.h"

// Fills a two-column report list view from a host_list and keeps each entry's pointer in its row's
// lParam, through which rows and entries are matched. set_list has to come before attach_list,
// which reads the list to make the rows. The rows do not own their entries, so a row is deleted
// before its entry is removed from the list. Row numbers shift with insertions and deletions, and
// row_of finds the current one. The image list is shared with the control and therefore freed
// here.
host_ctrl::~host_ctrl() {
  if (images) ImageList_Destroy(images);
}

bool host_ctrl::attach_list(HWND list) {
  if (!list || !attach(list, false)) return false;
  SendMessageA(window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  ::module* m = get_module();
  // IDI_SITE becomes image 0, the one insert_row uses, and IDI_SITE_OWN image 1.
  for (int id : {IDI_SITE, IDI_SITE_OWN}) {
    HICON icon = static_cast<HICON>(
        LoadImageA(m ? m->resource_instance : nullptr, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
    ImageList_AddIcon(images, icon);
    if (icon) DestroyIcon(icon);
  }
  // The list keeps the images when it goes; this object frees them.
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | LVS_SHAREIMAGELISTS);
  SendMessageA(window, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  RECT client{};
  GetClientRect(window, &client);
  // The entries' summaries go into a second column beside the names.
  const std::string titles[2] = {ui_text(IDS_HOST_COLUMN), ui_text(IDS_DETAILS_COLUMN)};
  // The second column takes the remainder, so rounding loses no pixel: a width of 501 gives 200
  // and 301.
  const int widths[2] = {client.right * 2 / 5, client.right - client.right * 2 / 5};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = widths[i];
    column.iSubItem = i;
    column.pszText = const_cast<char*>(titles[i].c_str());
    SendMessageA(window, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  if (hosts)
    for (auto* at = hosts->first(); at; at = host_list::next(at)) insert_row(at->value, row_count());
  if (row_count() > 0) {
    // insert_row selects each row it adds, which leaves the last one selected. Index -1 addresses
    // all rows and clears them before row 0 is selected.
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(window, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
  return true;
}

int host_ctrl::row_count() const {
  return window ? static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// Null for a row outside the list, so callers may pass -1 from a failed search.
host_config* host_ctrl::entry_of_row(int row) const {
  if (row < 0 || row >= row_count()) return nullptr;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<host_config*>(item.lParam);
}

int host_ctrl::row_of(const host_config* entry) const {
  for (int row = 0; row < row_count(); ++row)
    if (entry_of_row(row) == entry) return row;
  return -1;
}

// With a negative row the entry must already be in hosts, because its place is found from its
// successors there. With rows a and c and a new entry b, the walk goes from b to c, finds row 1
// and inserts there. Successors without a row are passed over.
int host_ctrl::insert_row(host_config* entry, int row) {
  if (!entry || !window) return -1;
  if (row < 0) {
    row = row_count();
    for (auto* at = hosts ? hosts->find_node(entry->get_name()) : nullptr; at;) {
      at = host_list::next(at);
      if (!at) break;
      const int next_row = row_of(at->value);
      if (next_row >= 0) {
        row = next_row;
        break;
      }
    }
  }
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
  item.iItem = row;
  item.iImage = 0;
  item.pszText = const_cast<char*>(entry->get_name() ? entry->get_name() : "");
  item.lParam = reinterpret_cast<LPARAM>(entry);
  const int at = static_cast<int>(SendMessageA(window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  // The control's returned index is used, and the row's lParam is already set, which select_row
  // needs to find the entry.
  update_row(at);
  select_row(entry);
  return at;
}

void host_ctrl::update_row(int row) {
  const std::string summary = host_summary(entry_of_row(row));
  LVITEMA item{};
  item.iSubItem = 1;
  item.pszText = const_cast<char*>(summary.c_str());
  SendMessageA(window, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// An entry without a row returns -1 before anything is touched, so the present selection stays.
int host_ctrl::select_row(const host_config* entry) {
  const int row = row_of(entry);
  if (row < 0) return -1;
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendMessageA(window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  return row;
}

// A given row is checked against the entry, so an outdated row number deletes nothing.
bool host_ctrl::delete_row(const host_config* entry, int row) {
  if (row < 0) row = row_of(entry);
  if (row < 0 || entry_of_row(row) != entry) return false;
  return SendMessageA(window, LVM_DELETEITEM, static_cast<WPARAM>(row), 0) != 0;
}

std::vector<int> host_ctrl::selected_rows() const {
  std::vector<int> rows;
  if (!window) return rows;
  for (int row = -1;;) {
    // The search starts after the given row, so -1 begins at row 0, and the control answers -1
    // when no selected row is left.
    row = static_cast<int>(SendMessageA(window, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
    if (row < 0) break;
    rows.push_back(row);
  }
  return rows;
}

// An entry with only default states gives an empty text. A state without a record leaves just the
// item's name and the colon.
std::string host_summary(const host_config* entry) {
  if (!entry) return "qqq";
  std::string text;
  const item_record* table = entry->get_item_table();
  for (int i = 0; i < kItemCount; ++i) {
    const int state = entry->get_state(i);
    if (state == item_state::use_default) continue;
    const state_record* record = state_of(state);
    if (!text.empty()) text += ", ";
    text += ui_text(table[i].short_name_id) + ":" + (record ? ui_text(record->short_name_id) : std::string());
  }
  return text;
}
