// What the grid tells the viewer's frame: its items merged into the frame's
// menus, the name of its tree menu, its accelerators, busy state and
// the frame's services it keeps.
#include <windows.h>

#include <cstring>
#include <string>

#include "grid/grid_ctrl.h"
#include "grid/grid_settings.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Top-level popups of the frame's menu bar carry these item data.
constexpr ULONG_PTR kFilePopup = 100;
constexpr ULONG_PTR kViewPopup = 101;

int find_popup(HMENU menu, ULONG_PTR tag) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) && info.dwItemData == tag &&
        GetSubMenu(menu, i))
      return i;
  }
  return -1;
}

}  // namespace

bool grid_ctrl::attach(server_ui* frame) {
  frame_ = frame;
  return true;
}

bool grid_ctrl::insert_command_item(HMENU menu, int position, int command_id, server_ui* frame) {
  if (command_id == -1) return InsertMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  char text[512] = {};
  if (!frame || !get_text(command_id, text, sizeof text, 0)) return false;
  const int frame_id = frame->alloc_command_id(command_id, 0);
  return InsertMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(frame_id),
                     text);
}

bool grid_ctrl::merge_menu(HMENU menu, int kind) {
  if (!window || !frame_ || kind != 1 || !menu) return false;
  const int file = find_popup(menu, kFilePopup);
  if (file >= 0) {
    HMENU popup = GetSubMenu(menu, file);
    insert_command_item(popup, 0, grid_cmd::export_log, frame_);
    insert_command_item(popup, 1, -1, frame_);
    HMENU action = CreatePopupMenu();
    const int items[] = {grid_cmd::filter_add, grid_cmd::filter_edit,    grid_cmd::filter_delete,
                         -1,                   grid_cmd::clear,          -1,
                         grid_cmd::write_selected, grid_cmd::copy_all, grid_cmd::copy_selected};
    int at = 0;
    for (int id : items) insert_command_item(action, at++, id, frame_);
    const std::string title = load_string_resource(IDS_MENU_ACTION).c_str();
    InsertMenuA(menu, static_cast<UINT>(file + 1), MF_BYPOSITION | MF_POPUP | MF_STRING,
                reinterpret_cast<UINT_PTR>(action), title.c_str());
  }
  const int view = find_popup(menu, kViewPopup);
  if (view >= 0) {
    HMENU popup = GetSubMenu(menu, view);
    // The popup's own first item ends up at position 3.
    insert_command_item(popup, 0, grid_cmd::requery, frame_);
    insert_command_item(popup, 1, -1, frame_);
    insert_command_item(popup, 2, grid_cmd::columns_property, frame_);
    insert_command_item(popup, 4, -1, frame_);
    insert_command_item(popup, 5, grid_cmd::grid_options, frame_);
  }
  return true;
}

bool grid_ctrl::get_menu_name(int kind, char* buffer, unsigned size) {
  if (kind != 2 || !buffer || !owner_) return false;
  std::string name = grid_ini::read(section().c_str(), "TreeMenu", 256);
  if (name.empty()) {
    if (!window)
      name = "MenuFolder";
    else if (is_user_filter())
      name = "MenuUserFilter";
    else if (view_state_ == view_state::text_log)
      name = "MenuTxtLog";
    else if (can_add_filter())
      name = "MenuPlugin";
    else
      name = "MenuPreset";
  }
  if (name.size() + 1 > size) return false;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return true;
}

HACCEL grid_ctrl::get_accelerators() { return window ? accelerators_ : nullptr; }

int grid_ctrl::translate(MSG* message) {
  if (!message || !window || !accelerators_) return 0;
  return TranslateAcceleratorA(window, accelerators_, message) ? 1 : 0;
}

bool grid_ctrl::is_busy() { return window && fetcher_.joinable() && !fetch_ready_; }
