// The check-list value dialogs' shared part: the list's columns, adding a
// row through the item hooks, the check notifications and the labels.
#include "ui/value_list_dlg.h"

#include <memory>
#include <vector>

#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {
// Fills a two-column check list, checks in column 0 and value text in column 1, and passes the
// user's check changes on to the derived dialog. Setup attaches the list, adds the columns and
// then starts the fetch; add_value turns a record into a row and calls hooks around the insertion
// and the text, where derived dialogs set row data and checks. The adding flag separates those
// checks from the user's.
constexpr int kCheckColumn = 0;
}  // namespace

void add_check_value_columns(HWND view, DWORD extended_styles) {
  SendMessageA(view, CHECK_LIST_ADD_COLUMN, kCheckColumn, 0);
  const DWORD styles = extended_styles | LVS_EX_FULLROWSELECT;
  // The first argument is the mask, so only these style bits are switched on and the others stay
  // as they were.
  SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
  RECT client = {};
  GetClientRect(view, &client);
  const _string caption = load_string_resource(IDS_VALUE_COLUMN);
  // A client width of 300 gives columns of 20 and 260, which leaves 20 pixels free.
  const int widths[] = {20, static_cast<int>(client.right - client.left) - 40};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = widths[i];
    column.pszText = const_cast<char*>(i == 0 ? "" : caption.c_str());
    column.iSubItem = i;
    SendMessageA(view, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

LRESULT list_view_filter_dlg::on_init_dialog() {
  rules_dlg_base::on_init_dialog();
  HWND view = list_window();
  if (view && list.attach(view, false)) {
    add_check_value_columns(view, LVS_EX_INFOTIP);
  }
  // Comes after the columns, because add_value writes its text to column 1. It runs even if attach
  // failed, as list_window then looks the control up by its id.
  start_fetch();
  return 0;
}

void list_view_filter_dlg::add_value(format_value_record* record) {
  HWND view = list_window();
  if (!view || !record) return;
  adding = true;
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row_count();
  item.pszText = const_cast<char*>("");
  item.lParam = 0;
  // The item goes in by reference, so a hook can still change it, such as its lParam, before the
  // row exists.
  before_insert(item, record);
  const int row = static_cast<int>(SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row >= 0) {
    // Later steps use the index the list returned, not the one asked for. A negative result skips
    // them, but adding is still reset.
    item.iItem = row;
    after_insert(item, record);
    LVITEMA text = {};
    text.mask = LVIF_TEXT;
    text.iItem = row;
    text.iSubItem = 1;
    text.pszText = record->text;
    before_set_text(text, record);
    SendMessageA(view, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&text));
    after_set_text(text, record);
  }
  adding = false;
}

LRESULT list_view_filter_dlg::on_notify(int control_id, NMHDR* header) {
  // Check changes made while add_value runs are dropped here; the base gets the notification in
  // either case.
  if (control_id == kListId && header && header->code == CHECK_LIST_CHANGED && !adding)
    on_check_changed(reinterpret_cast<check_list_notify*>(header));
  return rules_dlg_base::on_notify(control_id, header);
}

int list_view_filter_dlg::row_count() const {
  return static_cast<int>(SendMessageA(list_window(), LVM_GETITEMCOUNT, 0, 0));
}

void list_view_filter_dlg::set_row_check(int row, int state) {
  // The row travels above the low 16 bits, which stay zero: row 3 is sent as 0x30000.
  SendMessageA(list_window(), CHECK_LIST_SET_CHECK, static_cast<WPARAM>(row) << 16, state);
}

int list_view_filter_dlg::get_row_check(int row) {
  return static_cast<int>(SendMessageA(list_window(), CHECK_LIST_GET_CHECK, static_cast<WPARAM>(row) << 16, 0));
}

LPARAM list_view_filter_dlg::row_data(int row) const {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(list_window(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

_string list_view_filter_dlg::row_text(int row, int column) const {
  std::unique_ptr<char[]> text(new char[kValueTextSize]);
  // Reads as an empty string if the list writes nothing. Text that does not fit in kValueTextSize,
  // terminator included, is cut.
  text[0] = '\0';
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text.get();
  item.cchTextMax = static_cast<int>(kValueTextSize);
  SendMessageA(list_window(), LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return _string(text.get());
}

list_view_ex_filter_dlg::list_view_ex_filter_dlg() : list_view_filter_dlg(IDD_VALUES_EX) {}

// Call before on_init_dialog, which applies the labels; an id of -1 leaves the template's text.
void list_view_ex_filter_dlg::set_labels(int select_label, int values_label) {
  select_label_id = select_label;
  values_label_id = values_label;
}

LRESULT list_view_ex_filter_dlg::on_init_dialog() {
  list_view_filter_dlg::on_init_dialog();
  if (select_label_id != -1)
    SetDlgItemTextA(window, IDC_SELECT_LABEL, load_string_resource(select_label_id).c_str());
  if (values_label_id != -1)
    SetDlgItemTextA(window, IDC_VALUES_LABEL, load_string_resource(values_label_id).c_str());
  return 0;
}
