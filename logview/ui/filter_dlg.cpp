// The filter editor: its field list, rule description, refresh and OK checks.
#include "ui/filter_dlg.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "filters/base_filter.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

constexpr int kCheckColumn = 0;
constexpr size_t kMaxName = 1024;

// The list rows carry a filter_field_info, not the filter itself. The result is null for a row
// without data and for a field without a filter.
base_filter* filter_of(LPARAM item_data) {
  auto* field = reinterpret_cast<filter_field_info*>(item_data);
  return field ? field->get_filter() : nullptr;
}

}  // namespace

filter_dlg::filter_dlg() : dlg_impl(IDD_FILTER) {
  filter_name.assign("");
  section_name.assign("");
}

// The rule goes first, because its entries are filters reached through the fields.
filter_dlg::~filter_dlg() {
  rule.clear();
  fields.clear();
}

// The dialog becomes the site of each filter in its own list, so its notify and next answer for
// them.
void filter_dlg::set_filter_fields(filter_field_list& list, HWND owner) {
  copy_filter_field_list(list, fields, owner);
  for (auto* node = fields.first; node; node = node->next)
    if (base_filter* f = node->data->get_filter()) f->set_site(this);
}

void filter_dlg::set_section_name(const char* text) {
  if (text) section_name.assign(text);
}

// A filter that changed what others depend on also tells the dialog, which
// then refreshes; a closed dialog has no description window to reach.
int filter_dlg::notify(int code, intptr_t a, intptr_t b) {
  // Each filter is told, and the last answer other than -1 wins: -1, 0, 2, -1 gives 2. The result
  // is -1 when no filter answers.
  int answer = -1;
  for (auto* node = fields.first; node; node = node->next) {
    base_filter* f = node->data->get_filter();
    if (!f) continue;
    const int r = f->notify(code, a, b);
    if (r != -1) answer = r;
  }
  // The message reaches the dialog through process_message, which calls refresh. That in turn
  // calls notify with protocol_changed, which does not pass this test, so a refresh does not start
  // the next one here.
  if (code == rule_notify::values_changed && description)
    if (HWND parent = GetParent(description)) SendMessageA(parent, rule_notify::values_changed, 0, 0);
  return answer;
}

// Steps through the fields: gives the filter at the position and returns the position after it,
// null at the end. The entry is null for a field without a filter, so a caller must tell the end
// by the position and not by the entry.
rule_entry_site::position filter_dlg::next(position at, LOG_RULE_ENTRY** entry) {
  if (!entry || !at) return nullptr;
  auto* node = static_cast<filter_field_list::node*>(at);
  *entry = node->data->get_filter();
  return node->next;
}

LRESULT filter_dlg::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == rule_notify::values_changed && window) {
    refresh();
    return 0;
  }
  return dlg_impl::process_message(message, wparam, lparam);
}

LRESULT filter_dlg::on_init_dialog() {
  run_opening_steps();
  SetDlgItemTextA(window, IDC_FILTER_NAME, filter_name.c_str());
  SendDlgItemMessageA(window, IDC_FILTER_NAME, EM_SETSEL, 0, -1);
  HWND rule_window = nullptr;
  // Without the library or its function rule_window stays null, and the dialog opens without a
  // rule description.
  if (HMODULE ctrls = load_hb_ctrls()) {
    auto subclass = reinterpret_cast<subclass_rule_description_fn>(
        reinterpret_cast<void*>(GetProcAddress(ctrls, subclass_rule_description_name)));
    if (subclass) rule_window = subclass(window, IDC_FILTER_RULE);
  }
  // The order matters: refresh ticks the rows that fill_field_list inserts and sends the rule to
  // the window that set_window is given.
  fill_field_list();
  set_window(rule_window);
  refresh();
  return 0;
}

void filter_dlg::fill_field_list() {
  HWND list = GetDlgItem(window, IDC_FILTER_FIELDS);
  if (!list || !field_list.attach(list, false)) return;
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  RECT client = {};
  GetClientRect(list, &client);
  const _string caption = load_string_resource(IDS_FIELD_COLUMN);
  // The second column takes the client width less 58: in a list 300 wide the columns get 18 and
  // 242, which leaves 40 free.
  const int widths[] = {18, static_cast<int>(client.right - client.left) - 58};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = widths[i];
    column.pszText = const_cast<char*>(caption.c_str());
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  SendMessageA(list, CHECK_LIST_ADD_COLUMN, kCheckColumn, 0);
  int row = 0;
  for (auto* node = fields.first; node; node = node->next) {
    // Fields without a filter get no row, and refresh counts its rows by the same test. With
    // filters in the first and third field only, these are rows 0 and 1; if the two tests
    // differed, ticks would land on the wrong rows.
    if (!node->data->get_filter()) continue;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // The pointer belongs to the dialog's field list, so fields must not be changed while the rows
    // exist.
    item.lParam = reinterpret_cast<LPARAM>(node->data);
    const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) break;
    LVITEMA text = {};
    text.iSubItem = 1;
    text.pszText = const_cast<char*>(node->data->get_caption().c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&text));
    ++row;
  }
  SetFocus(list);
  LVITEMA state = {};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
}

// Brings the ticks and the rule description in line with the filters, which hold the actual state;
// the list only mirrors it.
void filter_dlg::refresh() {
  // The filters hear of the change before their state is read, so the ticks and the rule below
  // show whatever they switched in response.
  notify(rule_notify::protocol_changed, 0, 0);
  int row = 0;
  for (auto* node = fields.first; node; node = node->next) {
    base_filter* f = node->data->get_filter();
    if (!f) continue;
    const int wanted = f->is_enabled();
    // Only a differing tick is written. If the list reports that write as CHECK_LIST_CHANGED,
    // on_notify comes back to refresh, and skipping equal ticks lets this come to an end.
    if (field_list.window && field_list.get_check(row, kCheckColumn) != wanted)
      field_list.set_check(row, kCheckColumn, wanted);
    ++row;
  }
  // The description lets go of the rule before it is emptied and gets it back once it is complete,
  // so it has no half-built rule to draw.
  if (description) SendMessageA(description, rule_ctrl::set_rule, 0, 0);
  rule.clear();
  for (auto* node = fields.first; node; node = node->next) {
    base_filter* f = node->data->get_filter();
    if (f && f->is_enabled() == rule_state::on) rule.add(f);
  }
  // The pointer travels as a plain number, so it must be converted to RULE* before that; the
  // receiver can no longer adjust it.
  if (description)
    SendMessageA(description, rule_ctrl::set_rule, 0, reinterpret_cast<LPARAM>(static_cast<RULE*>(&rule)));
}

LRESULT filter_dlg::on_notify(int control_id, NMHDR* header) {
  const LRESULT result = dlg_impl::on_notify(control_id, header);
  if (control_id == IDC_FILTER_FIELDS && header && header->code == CHECK_LIST_CHANGED) {
    const auto* change = reinterpret_cast<const check_list_notify*>(header);
    // The new tick goes to the filter first, and refresh then shows the state the filter reports,
    // which need not be the one clicked.
    if (base_filter* f = filter_of(change->item_data)) f->set_enabled(change->state);
    refresh();
  }
  return result;
}

// From here on a filter's late 1124 reaches no window.
LRESULT filter_dlg::on_destroy() {
  set_window(nullptr);
  return dlg_impl::on_destroy();
}

// A name with a line break would break the line of "hb_log.ini" it is
// written to: it counts as no name.
bool filter_dlg::accept_name() {
  // The size passed to GetDlgItemTextA includes the terminator, so at most 1023 characters of a
  // name are taken. filter_name is replaced even when the name is then refused.
  std::vector<char> text(kMaxName + 1, '\0');
  GetDlgItemTextA(window, IDC_FILTER_NAME, text.data(), static_cast<int>(kMaxName));
  filter_name.assign(text.data());
  HWND edit = GetDlgItem(window, IDC_FILTER_NAME);
  if (filter_name.empty() || std::strpbrk(filter_name.c_str(), "\r\n")) {
    SetFocus(edit);
    return false;
  }
  if (!check_display_name_unique(filter_name.c_str(), section_name.c_str(), window, true)) {
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return false;
  }
  return true;
}

// Asks for two things: at least one filter that is switched on, and a rule that the description
// window finds complete. Each failure has its own message, and both return the focus to the field
// list.
bool filter_dlg::accept_rule() {
  HWND list = GetDlgItem(window, IDC_FILTER_FIELDS);
  bool any_on = false;
  for (auto* node = fields.first; node && !any_on; node = node->next) {
    base_filter* f = node->data->get_filter();
    any_on = f && f->is_enabled() == rule_state::on;
  }
  const _string title = load_string_resource(IDS_RULE_ERROR);
  if (!any_on) {
    MessageBoxA(window, load_string_resource(IDS_NO_RULE).c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    SetFocus(list);
    return false;
  }
  // Without a description window nothing can confirm the rule, so it counts as incomplete.
  if (description && SendMessageA(description, rule_ctrl::check_rule, 1, 0) != 0) return true;
  MessageBoxA(window, load_string_resource(IDS_INCOMPLETE_RULE).c_str(), title.c_str(),
              MB_OK | MB_ICONERROR);
  SetFocus(list);
  return false;
}

void filter_dlg::on_ok() {
  // The name is checked first, and a refused name skips the rule check, so the user deals with one
  // problem at a time. The dialog stays open until both pass.
  if (accept_name() && accept_rule()) end_dialog(IDOK);
}
