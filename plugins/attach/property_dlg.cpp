// property_dlg: the rule page's start, its type list and its action checks,
// and the rule description.
#include "property_dlg.h"

#include <algorithm>
#include <cstring>

#include "attachguard_ids.h"
#include "base/module.h"
#include "file_protect.h"
#include "file_type_info.h"
#include "module_text.h"

namespace {

// Builds and runs the rule page. Each item of the type list carries a pointer to one of the page's
// rules, and selected_rule reads it back whenever the checks or the description must follow the
// selection. A changed selection sets the two checks from the rule's direction bits; a changed
// check writes those bits back and marks the page modified. Icons are cached per rule, so the
// items, the cache and the rule list must be kept in step when rules come or go.
constexpr int kCheckColumnWidth = 20;
constexpr int kExtensionPadding = 15;
constexpr int kMinExtensionWidth = 60;
constexpr int kTypesSlack = 25;
constexpr LONG_PTR kActionParagraph = 15;
constexpr int kRename = 1;
constexpr int kReport = 2;

void insert_column(HWND list, int index, const std::string& text, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.cx = width;
  // The cast only satisfies the structure's type. The control reads the text during the message,
  // so a temporary string is enough.
  column.pszText = const_cast<char*>(text.c_str());
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void set_state(HWND list, int index, UINT state) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = state;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// The width of a text in the dialog's font.
int text_width(HWND dialog, const std::string& text) {
  HDC dc = GetDC(dialog);
  // A fresh device context has the system font, which would give another width. The old font goes
  // back before the context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return size.cx;
}

}  // namespace

property_dlg::property_dlg(CFileProtect& plugin) : page_impl(IDD_ATTACH_PAGE), plugin(plugin), rules(new rule_list) {
  // Copies: a change the user cancels never reaches the plug-in's rules.
  for (auto* n = plugin.settings.rules->first; n; n = n->next) {
    // The new rule starts with one reference, and append hands it to the page's list, so nothing
    // is released here.
    auto* copy = new rule_file;
    copy->assign(n->data);
    rules->append(copy);
  }
  description.init_styles();
}

property_dlg::~property_dlg() {
  forget_icons();
  rules->release();
}

// The cache is keyed by rule address. It must be emptied when the rules are dropped, or a new rule
// allocated at an old address would show the former one's icon.
void property_dlg::forget_icons() {
  for (auto& [rule, icon] : icons)
    if (icon) DestroyIcon(icon);
  icons.clear();
}

// The description control is replaced before the action list starts, because that list takes its
// column width from it. Columns and images must exist before the items. The last explicit
// on_selection_changed matters when there are no rules: select(0) then changes nothing, and the
// action controls still have to be disabled.
LRESULT property_dlg::on_init_dialog() {
  actions.attach(GetDlgItem(window, IDC_ACTION_LIST), false);
  types.attach(GetDlgItem(window, IDC_TYPE_LIST), false);
  replace_description_control();
  start_action_list();
  start_type_list();
  fill_list();
  select(0);
  on_selection_changed();
  return page_impl::on_init_dialog();
}

void property_dlg::replace_description_control() {
  HWND placeholder = GetDlgItem(window, IDC_RULE_DESCRIPTION);
  RECT place{};
  GetWindowRect(placeholder, &place);
  // The rectangle is in screen coordinates, while a child window is placed in its parent's client
  // coordinates; both corners are mapped as two points.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  DestroyWindow(placeholder);
  // The new control takes over the placeholder's identifier, so enable_action_controls still finds
  // it with GetDlgItem.
  description.create_control(WS_CHILD | WS_VISIBLE | WS_TABSTOP, place, window, IDC_RULE_DESCRIPTION,
                             WS_EX_STATICEDGE);
  description.auto_layout = 1;
}

void property_dlg::start_action_list() {
  RECT area{};
  GetClientRect(description.window, &area);
  insert_column(actions.window, 0, "", kCheckColumnWidth);
  insert_column(actions.window, 1, "", static_cast<int>(area.right - area.left) - kCheckColumnWidth);
  SendMessageA(actions.window, CHECK_LIST_ADD_COLUMN, 0, 0);
  // The order of these items fixes the rows: on_selection_changed and on_check_changed take row 0
  // as rename and row 1 as report.
  const std::pair<UINT, int> items[] = {{IDS_RENAME_IT, kRename}, {IDS_REPORT_IT, kReport}};
  int row = 0;
  for (const auto& [text_id, value] : items) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = value;
    const int at = static_cast<int>(SendMessageA(actions.window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    const std::string text = module_text(text_id);
    LVITEMA label{};
    // The label goes into column 1, as column 0 holds the check.
    label.iSubItem = 1;
    label.pszText = const_cast<char*>(text.c_str());
    SendMessageA(actions.window, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&label));
    ++row;
  }
  set_state(actions.window, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void property_dlg::start_type_list() {
  images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 100, 10);
  SendMessageA(types.window, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  SendMessageA(types.window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
               LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  const std::string extensions = module_text(IDS_COLUMN_EXTENSIONS);
  // A caption 40 pixels wide gives 55 with the padding and is raised to 60; one of 80 gives 95.
  // The second column gets the rest of the client width less the slack.
  const int first = std::max(text_width(window, extensions) + kExtensionPadding, kMinExtensionWidth);
  RECT client{};
  GetClientRect(types.window, &client);
  insert_column(types.window, 0, extensions, first);
  insert_column(types.window, 1, module_text(IDS_COLUMN_FILE_TYPES),
                static_cast<int>(client.right - client.left) - first - kTypesSlack);
}

// Returns the rule's icon, looked up once. A failed look-up is cached as null too, so it is not
// repeated on each refill. The handle stays the cache's: callers must not destroy it.
HICON property_dlg::small_icon(rule_file* rule) {
  if (auto found = icons.find(rule); found != icons.end()) return found->second;
  HICON icon = nullptr;
  // The look-up names the type for the rule, as the registry describes it.
  get_file_type_info(get_module()->resource_instance, rule->file_type, rule->file_descr, nullptr, &icon);
  icons[rule] = icon;
  return icon;
}

int property_dlg::add_item(rule_file* rule, int at) {
  // This call must come before the second column is set, since a first look-up also fills
  // file_descr. The image list keeps its own copy of the icon.
  const int image = ImageList_AddIcon(images, small_icon(rule));
  std::string type = rule->file_type;
  // Only the shown copy is put in capitals, and only the letters a to z; the rule keeps its
  // spelling.
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
  item.iItem = at;
  item.pszText = type.data();
  // The item holds a bare pointer without a reference, so it has to leave the list before its rule
  // is released.
  item.lParam = reinterpret_cast<LPARAM>(rule);
  item.iImage = image;
  const int index = static_cast<int>(SendMessageA(types.window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  LVITEMA second{};
  second.iSubItem = 1;
  second.pszText = rule->file_descr;
  SendMessageA(types.window, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&second));
  return index;
}

void property_dlg::fill_list() {
  SendMessageA(types.window, LVM_DELETEALLITEMS, 0, 0);
  // Image indexes start again at 0 with the new items. The icon cache is kept, so a refill needs
  // no new look-up for known rules.
  ImageList_RemoveAll(images);
  int at = 0;
  for (auto* n = rules->first; n; n = n->next) add_item(n->data, at++);
}

void property_dlg::select(int index) {
  set_state(types.window, index, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(types.window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

// With nothing selected the control answers -1: index receives that value and the result is null.
// The returned rule still belongs to the page's list.
rule_file* property_dlg::selected_rule(int* index) {
  const int at = static_cast<int>(SendMessageA(types.window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (index) *index = at;
  if (at < 0) return nullptr;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = at;
  SendMessageA(types.window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<rule_file*>(item.lParam);
}

void property_dlg::enable_action_controls(bool on) {
  for (int id : {IDC_ACTION_LABEL, IDC_DESCRIPTION_LABEL, IDC_ACTION_LIST, IDC_RULE_DESCRIPTION})
    EnableWindow(GetDlgItem(window, id), on ? TRUE : FALSE);
}

void property_dlg::on_selection_changed() {
  rule_file* rule = selected_rule();
  if (!rule) {
    description.clear();
    description.recalc_layout();
    enable_action_controls(false);
    return;
  }
  enable_action_controls(true);
  for (int row = 0; row < 2; ++row) {
    const int value = row == 0 ? kRename : kReport;
    // A direction of 2 clears the rename check and sets the report check.
    actions.set_check(row, 0, (rule->direction & static_cast<uint32_t>(value)) ? CHECK_ON : CHECK_OFF);
  }
  InvalidateRect(actions.window, nullptr, TRUE);
  show_description();
}

void property_dlg::on_check_changed() {
  rule_file* rule = selected_rule();
  if (!rule) return;
  // The value is rebuilt from the two checks, so it ends between 0 and 3 and any other bit is
  // dropped.
  uint32_t direction = 0;
  if (actions.get_check(0, 0) == CHECK_ON) direction += kRename;
  if (actions.get_check(1, 0) == CHECK_ON) direction += kReport;
  rule->direction = direction;
  show_description();
  set_modified(true);
}

void property_dlg::show_description() {
  description.clear();
  if (rule_file* rule = selected_rule()) {
    const LONG_PTR first = description.add_paragraph(0, 0, 0);
    // The inner call formats the file type, and the outer one puts that result into the sentence.
    description.add_item(module_text(IDS_DESCR_CONTAINS, module_text(IDS_FILE_TYPE_FORMAT, rule->file_type)).c_str(),
                         0, first);
    const LONG_PTR second = description.add_paragraph(2, 0, kActionParagraph);
    if (rule->direction & kRename) description.add_item(module_text(IDS_DESCR_RENAME).c_str(), 0, second);
    if (rule->direction & kReport) {
      // The joining word appears only between two actions: direction 3 gives rename, "and",
      // report; direction 2 gives report alone; 0 gives the text for no action.
      if (rule->direction & kRename) description.add_item(module_text(IDS_DESCR_AND).c_str(), 0, second);
      description.add_item(module_text(IDS_DESCR_REPORT).c_str(), 0, second);
    }
    if (!(rule->direction & (kRename | kReport)))
      description.add_item(module_text(IDS_DESCR_NO_ACTION).c_str(), 0, second);
  }
  description.recalc_layout();
}

LRESULT property_dlg::on_notify(int control_id, NMHDR* header) {
  if (header && control_id == IDC_TYPE_LIST && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // The list also reports changes of text or image, which leave the selection as it is; only
    // state changes refresh the checks and the description.
    if (change->uChanged & LVIF_STATE) on_selection_changed();
    return 0;
  }
  if (header && control_id == IDC_ACTION_LIST && header->code == CHECK_LIST_CHANGED) {
    on_check_changed();
    return 0;
  }
  return page_impl::on_notify(control_id, header);
}

LRESULT property_dlg::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_NEW_FILE_TYPE: on_new(); return 1;
    case IDC_REMOVE_TYPE: on_remove(); return 1;
    case IDC_DEFAULT_TYPES: on_default(); return 1;
    default: return page_impl::on_command(wparam);
  }
}
