// host_config_ctrl: the item tree of one configuration, its choice buttons, the items that depend on the scripts, and the setting texts.
#include "host_config_ctrl.h"

#include <algorithm>

#include "base/module.h"
#include "settings_dialog_ids.h"
#include "ui_text.h"

namespace {

// Shows one configuration as a tree of groups and items and edits it through radio buttons made
// for the selected item. set_config and set_details_area come before attach_tree, because
// build_tree reads the configuration and ends by laying out the details. A node's item data is its
// index in records, which ties the tree to the item table and the texts. A selection change
// reaches show_details through on_reflected_notify and replaces the buttons; a click reaches
// on_choice, which writes the state to the control's own copy. The settings column is not stored
// in the tree: get_cell works it out for each request, so a repaint is enough after a change.
constexpr int kBoxTop = 15;
constexpr int kBoxLeft = 10;
// The space between two choice buttons, and between the box and the description under it.
constexpr int kGap = 10;
// The setting of an item that uses the default, and an item's own setting
// beside a default reference.
constexpr COLORREF kGray = 0x808080;
// A COLORREF holds its bytes as 0x00BBGGRR, so this value is blue, not red.
constexpr COLORREF kBlue = 0x00FF0000;

// Decides which table rows get a node. A row left out here still has its state in the
// configuration, and reset_all changes it too.
bool shown_item(const item_record& row, bool mail_mode) {
  if (row.allowed_count == 0 || row.item == content_item::navigation_scripts) return false;
  return !(mail_mode && (row.item == content_item::cookies || row.item == content_item::referrers));
}

// GetWindowRect answers in screen coordinates, while MoveWindow and CreateWindowEx place a child
// in its parent's client area, so both corners are mapped.
RECT rect_in_parent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The height of text word-wrapped to width in a font. Measured on a memory
// DC: a window's DC would be taken as drawing on that window.
int wrapped_height(HFONT font, const std::string& text, int width) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  // DT_CALCRECT draws nothing and only sets the rectangle to what the wrapped text needs.
  DrawTextA(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT);
  // The caller's font has to leave the DC before the DC is deleted; the font itself stays the
  // caller's.
  SelectObject(dc, old);
  DeleteDC(dc);
  return r.bottom - r.top;
}

}  // namespace

// The source is copied, but the reference is kept as a pointer and read at each query, so it must
// outlive the control's use of it.
void host_config_ctrl::set_config(const host_config& source, const host_config* default_reference) {
  config = std::make_unique<host_config>(source);
  reference = default_reference;
}

// Call this once for a box: the height is read from the window itself, so a second call would
// halve it again.
void host_config_ctrl::set_details_area(HWND owner, HWND description_static, HWND box_window) {
  dialog = owner;
  description = description_static;
  box = box_window;
  if (!box) return;
  // The box keeps the upper half of its template height; the description
  // goes below it.
  box_rect = rect_in_parent(box);
  // A box from 20 to 220 ends at 120 afterwards, and show_details puts the description at 130.
  box_rect.bottom = box_rect.top + (box_rect.bottom - box_rect.top) / 2;
  MoveWindow(box, box_rect.left, box_rect.top, box_rect.right - box_rect.left, box_rect.bottom - box_rect.top, TRUE);
}

// load_images and build_tree send messages to the tree, so they run only after the attach has
// succeeded.
bool host_config_ctrl::attach_tree(HWND tree) {
  if (!attach_with_header(tree, ui_text(IDS_FEATURE_COLUMN).c_str(), ui_text(IDS_SETTING_COLUMN).c_str()))
    return false;
  load_images();
  build_tree();
  return true;
}

// Adds the icons in the order of group_table, because build_tree uses a group's index as its image
// index.
void host_config_ctrl::load_images() {
  images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, kGroupCount, 0);
  if (!images) return;
  ::module* m = get_module();
  const group_record* groups = group_table();
  for (int g = 0; g < kGroupCount; ++g) {
    HICON icon = static_cast<HICON>(LoadImageA(m ? m->resource_instance : nullptr,
                                               MAKEINTRESOURCEA(groups[g].icon_id), IMAGE_ICON, 16, 16, 0));
    ImageList_AddIcon(images, icon);
    // The image list keeps its own copy of the picture, so the loaded icon is released at once.
    if (icon) DestroyIcon(icon);
  }
  // A tree view does not free the image list it is given; on_destroy does that.
  SendMessageA(window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}

void host_config_ctrl::build_tree() {
  // Cleared before the nodes go, so that a selection or paint request sent during the deletion
  // finds no record instead of an old one.
  records.clear();
  SendMessageA(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  const item_record* table = config->get_item_table();
  const group_record* groups = group_table();
  for (int g = 0; g < kGroupCount; ++g) {
    const std::string group_name = ui_text(groups[g].name_id);
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.state = insert.item.stateMask = TVIS_BOLD;
    insert.item.pszText = const_cast<char*>(group_name.c_str());
    insert.item.iImage = insert.item.iSelectedImage = g;
    // The size before push_back is the index the new record gets: the first group has 0, its first
    // shown item 1. Insertions and push_backs must therefore stay in step.
    insert.item.lParam = static_cast<LPARAM>(records.size());
    HTREEITEM group = reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    records.push_back({-1, groups[g].name_id, groups[g].description_id, group});
    for (int i = 0; i < kItemCount; ++i) {
      // An item belongs to the group whose name id it carries, and keeps its table order within
      // that group.
      if (table[i].group_id != groups[g].name_id || !shown_item(table[i], mail_mode)) continue;
      const std::string name = ui_text(table[i].name_id);
      TVINSERTSTRUCTA child{};
      child.hParent = group;
      child.hInsertAfter = TVI_LAST;
      child.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
      child.item.pszText = const_cast<char*>(name.c_str());
      child.item.iImage = child.item.iSelectedImage = -1;
      child.item.lParam = static_cast<LPARAM>(records.size());
      HTREEITEM node = reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&child)));
      records.push_back({i, table[i].name_id, table[i].description_id, node});
    }
    // Expanded only now, because a node without children cannot be expanded.
    SendMessageA(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
  }
  if (!records.empty()) SendMessageA(window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(records[0].node));
  // Selecting the node may already have led here through TVN_SELCHANGED; a second call just
  // replaces the buttons with equal ones.
  show_details(selected_record());
}

// Matches the caret node's handle against the records. The pointer points into the vector, so it
// is good only until build_tree or on_destroy clears it.
const host_config_ctrl::node_record* host_config_ctrl::selected_record() const {
  if (!window) return nullptr;
  auto node = reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_GETNEXTITEM, TVGN_CARET, 0));
  for (const auto& r : records)
    if (r.node == node) return &r;
  return nullptr;
}

// Without a reference, use_default is returned as it is, since there is nothing to look it up in.
int host_config_ctrl::effective_state(int item) const {
  const int own = config->get_state(item);
  return own == item_state::use_default && reference ? reference->get_state(item) : own;
}

// Works on effective states, so an inherited block counts like an own one: JavaScript on default
// with a blocking reference, plus VBScript set to block, disables the three dependent items. If
// either script is not blocked, they stay enabled.
bool host_config_ctrl::is_enabled(int item) const {
  if (item != content_item::scripting_activex && item != content_item::navigation_scripts &&
      item != content_item::popups)
    return true;
  return !(effective_state(content_item::javascript) == item_state::block &&
           effective_state(content_item::vbscript) == item_state::block);
}

// The disabled test comes first and hides whatever state the item holds; that state is kept and
// shows again once a script is allowed.
std::string host_config_ctrl::setting_text(int item) const {
  if (!is_enabled(item)) return ui_text(IDS_DISABLED);
  const int own = config->get_state(item);
  if (own == item_state::use_default && reference) {
    const state_record* state = reference->find_state(item, reference->get_state(item));
    return ui_text(132, state ? ui_text(state->name_id).c_str() : "");
  }
  const state_record* state = config->find_state(item, own);
  return state ? ui_text(state->name_id) : std::string();
}

HWND host_config_ctrl::choice_button(int position) const {
  return position >= 0 && position < static_cast<int>(choices.size()) ? choices[static_cast<size_t>(position)] : nullptr;
}

// Rebuilds the choice buttons and the description for one record. The old buttons go first, even
// when there is no record, so none is left that belongs to another item. A group has no buttons,
// only its name and description.
void host_config_ctrl::show_details(const node_record* record) {
  for (HWND button : choices) DestroyWindow(button);
  choices.clear();
  if (!record || !dialog) return;
  if (box) SetWindowTextA(box, ui_text(record->name_id).c_str());
  int top = box_rect.top + kBoxTop;
  const int left = box_rect.left + kBoxLeft;
  const int width = std::max(10, static_cast<int>(box_rect.right - box_rect.left) - 2 * kBoxLeft);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  if (record->item >= 0) {
    const item_record& row = config->get_item_table()[record->item];
    // The ids from 102 to 112 leave room for eleven buttons, so s stops at 10. A button's id
    // offset, its index in choices and its index in row.allowed are the same number, which
    // on_choice relies on.
    for (int s = 0; s < row.allowed_count && s <= IDC_CHOICE_LAST - IDC_CHOICE_FIRST; ++s) {
      const state_record* state = row.allowed[s];
      std::string text = ui_text(state->name_id);
      if (state->value == item_state::use_default && reference) {
        const state_record* used = reference->find_state(record->item, reference->get_state(record->item));
        text = ui_text(IDS_USE_GLOBAL, used ? ui_text(used->name_id).c_str() : "");
      }
      // WS_GROUP on the first button only makes the following ones one radio group.
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_MULTILINE | (s == 0 ? WS_GROUP : 0);
      // The tree's own enabling stands for the whole control here, so buttons made after
      // enable(false) are disabled too.
      if (!is_enabled(record->item) || !IsWindowEnabled(window)) style |= WS_DISABLED;
      // Made at its full height, so that its first paint covers all of it.
      const int height = std::max(wrapped_height(font, text, width - 16), 10);
      HWND button = CreateWindowExA(0, "Button", text.c_str(), style, left, top, width, height, dialog,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(IDC_CHOICE_FIRST + s)), nullptr, nullptr);
      SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      SetWindowContextHelpId(button, state->help_id);
      if (state->value == config->get_state(record->item)) SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
      choices.push_back(button);
      // With the box at 20 the first button is at 35; if it is 13 high, the next one goes to 35 +
      // 13 + 10 = 58.
      top += height + kGap;
    }
  }
  if (description) {
    const std::string text = ui_text(record->description_id);
    SetWindowTextA(description, text.c_str());
    const auto description_font = reinterpret_cast<HFONT>(SendMessageA(description, WM_GETFONT, 0, 0));
    const int height = wrapped_height(description_font, text, box_rect.right - box_rect.left);
    MoveWindow(description, box_rect.left, box_rect.bottom + kGap, box_rect.right - box_rect.left, height, TRUE);
  }
}

// False means the command is not a choice and the caller may treat it otherwise. Id 104, for
// example, is position 2 and sets row.allowed[2], provided the selected item has that many
// buttons.
bool host_config_ctrl::on_choice(int command_id) {
  const int position = command_id - IDC_CHOICE_FIRST;
  if (position < 0 || position >= static_cast<int>(choices.size())) return false;
  const node_record* record = selected_record();
  if (!record || record->item < 0) return false;
  const item_record& row = config->get_item_table()[record->item];
  if (position >= row.allowed_count) return false;
  config->set_state(record->item, row.allowed[position]->value);
  // The scripts' dependants may change their enabling with it.
  for (int i = 0; i < static_cast<int>(choices.size()); ++i)
    SendMessageA(choices[static_cast<size_t>(i)], BM_SETCHECK, i == position ? BST_CHECKED : BST_UNCHECKED, 0);
  // The whole tree is repainted, because a change to a script can alter the text and colour of
  // other items.
  InvalidateRect(window, nullptr, TRUE);
  return true;
}

// Hidden items are reset as well. The buttons are rebuilt because both the checked one and their
// enabling may have changed.
void host_config_ctrl::reset_all() {
  for (int i = 0; i < kItemCount; ++i) config->set_state(i, item_state::use_default);
  show_details(selected_record());
  InvalidateRect(window, nullptr, TRUE);
}

void host_config_ctrl::enable(bool on) {
  if (window) EnableWindow(window, on);
  if (box) EnableWindow(box, on);
  // Turning the control on must not enable the buttons of an item that the blocked scripts
  // disable.
  for (HWND button : choices) EnableWindow(button, on && is_enabled(selected_record() ? selected_record()->item : 0));
}

// An index outside records leaves the cell untouched. Gray marks a disabled or default setting and
// blue an own setting beside a reference; without a reference an own setting keeps the colour the
// cell came with.
void host_config_ctrl::get_cell(const NMTVCUSTOMDRAW&, LPARAM data, int column, cell& out) {
  if (data < 0 || static_cast<size_t>(data) >= records.size()) return;
  const node_record& record = records[static_cast<size_t>(data)];
  if (column == 0) {
    out.text = ui_text(record.name_id);
    return;
  }
  out.text.clear();
  if (record.item < 0) return;
  out.text = setting_text(record.item);
  if (!is_enabled(record.item) || config->get_state(record.item) == item_state::use_default)
    out.text_colour = kGray;
  else if (reference)
    out.text_colour = kBlue;
}

LRESULT host_config_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (header && header->code == TVN_SELCHANGEDA) {
    show_details(selected_record());
    if (handled) *handled = 1;
    return 0;
  }
  return header_tree_ctrl::on_reflected_notify(header, handled);
}

LRESULT host_config_ctrl::on_destroy() {
  // The buttons are children of the dialog and are destroyed with it, so just the handles are
  // dropped.
  choices.clear();
  records.clear();
  // The tree lets go of the image list before it is destroyed.
  SendMessageA(window, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  if (images) ImageList_Destroy(images);
  images = nullptr;
  return header_tree_ctrl::on_destroy();
}
