// The frame's menus while they are open: item states, accelerator texts, status bar hints and
// the toolbar's tool tips.
#include <cstdio>
#include <cstring>
#include <vector>

#include <commctrl.h>

#include "favorites/favorites_commands.h"
#include "frame/main_frame.h"

namespace {

constexpr int kMenuTextSize = 512;
constexpr int kHintSize = 256;
// Equals the 80 characters of szText in NMTTDISPINFOA, terminator included.
constexpr int kTipSize = 80;
// Item data that marks the favorites popup. The popup is found by this value rather than by
// position or text, so moving or renaming the item does no harm.
constexpr ULONG_PTR kFavoritesTag = 102;

// A free function because add_accelerator_texts takes a plain function pointer, which cannot point
// at a member.
int mapped_id(const main_frame& frame, int id) {
  return frame.map_menu_id(id);
}

// The first call has no buffer and only returns the number of entries; the second fills a vector
// of that size. A count of zero gives an empty vector.
std::vector<ACCEL> accelerator_entries(HACCEL table) {
  const int count = CopyAcceleratorTableA(table, nullptr, 0);
  std::vector<ACCEL> entries(count > 0 ? static_cast<size_t>(count) : 0);
  if (!entries.empty()) CopyAcceleratorTableA(table, entries.data(), count);
  return entries;
}

HMENU favorites_popup(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_SUBMENU;
    if (GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) && info.hSubMenu &&
        info.dwItemData == kFavoritesTag)
      return info.hSubMenu;
  }
  return nullptr;
}

// Finds the item that opens popup and decides by that item's data alone; false if no item of menu
// opens it.
bool carries_tag(HMENU menu, HMENU popup, ULONG_PTR tag) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_SUBMENU;
    if (GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) && info.hSubMenu == popup)
      return info.dwItemData == tag;
  }
  return false;
}

}  // namespace

// Modifiers come in the fixed order Ctrl, Alt, Shift whatever the entry's flags, so control and
// shift with 'S' give "Ctrl+Shift+S".
std::string accelerator_key_text(const ACCEL& entry) {
  std::string text;
  if (entry.fVirt & FCONTROL) text += "Ctrl+";
  if (entry.fVirt & FALT) text += "Alt+";
  if (entry.fVirt & FSHIFT) text += "Shift+";
  const int key = entry.key;
  // Without FVIRTKEY the key field is a character code already, and the virtual key codes of
  // letters and digits equal their ASCII codes, so both can be appended as they are.
  if (!(entry.fVirt & FVIRTKEY) || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return text + static_cast<char>(key);
  // VK_F1 is 112, so 112 - 111 gives "F1" and the last key of the range, 135, gives "F24".
  if (key >= VK_F1 && key <= VK_F1 + 23) return text + "F" + std::to_string(key - 111);
  switch (key) {
    case VK_RETURN: return text + "Enter";
    case VK_ESCAPE: return text + "Esc";
    case VK_SPACE: return text + "Space";
    case VK_HOME: return text + "Home";
    case VK_INSERT: return text + "Insert";
    case VK_DELETE: return text + "Delete";
    default: return text;
  }
}

// Adds the key text behind a tab, or cuts it off again when add is false. Only items with a
// matching entry in table change. True means that both the menu and the table had entries, not
// that a text changed.
bool add_accelerator_texts(HMENU menu, HACCEL table, bool add,
                           int (*mapper)(const main_frame&, int), const main_frame* frame) {
  if (!menu || !table) return false;
  const std::vector<ACCEL> entries = accelerator_entries(table);
  const int count = GetMenuItemCount(menu);
  if (entries.empty() || count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    const UINT item_id = GetMenuItemID(menu, i);
    // GetMenuItemID returns 0 for a separator and -1 for an item that opens a submenu; neither has
    // a command to look up.
    if (item_id == 0 || item_id == static_cast<UINT>(-1)) continue;
    char text[kMenuTextSize] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    std::string item(text);
    const size_t tab = item.find('\t');
    // Adding skips items that have a tab already and removing skips those without one, so repeated
    // calls do not pile up key texts.
    if (add == (tab != std::string::npos)) continue;
    // The table is searched by the mapped id, while the item keeps its own item_id when it is
    // rewritten below.
    const int id = mapper && frame ? mapper(*frame, static_cast<int>(item_id)) : item_id;
    const ACCEL* found = nullptr;
    for (const ACCEL& entry : entries)
      if (entry.cmd == id) {
        found = &entry;
        break;
      }
    if (!found) continue;
    item = add ? item + "\t" + accelerator_key_text(*found) : item.substr(0, tab);
    // ModifyMenuA replaces the item's state along with its text. The old flags are passed back in,
    // or the graying and check marks set by update_menu_states would be lost.
    const UINT flags = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) &
                       (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
    ModifyMenuA(menu, static_cast<UINT>(i), flags | MF_BYPOSITION | MF_STRING, item_id,
                item.c_str());
  }
  return true;
}

// Works through the items of one menu, not its submenus, which get their turn when they are
// selected themselves. State 1 means enabled, 2 enabled and checked, and other values gray the
// item.
bool main_frame::update_menu_states(HMENU menu) {
  if (!menu) return false;
  const int count = GetMenuItemCount(menu);
  command_site* site = view_command_site();
  for (int i = 0; i < count; ++i) {
    if (GetSubMenu(menu, i)) continue;
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    int state = 0;
    if (id >= static_cast<UINT>(first_favorite_menu_id) && id <= 65535) {
      state = 1;
    } else if (id >= static_cast<UINT>(first_view_menu_id) &&
               id <= static_cast<UINT>(last_view_menu_id)) {
      const int command = map_menu_id(static_cast<int>(id));
      // Without a view to ask, state stays 0 and the item is grayed.
      if (site) state = command == -1 ? 0 : site->query_state(command);
    } else {
      state = commands()->query_state(static_cast<int>(id));
    }
    const UINT at = static_cast<UINT>(i);
    EnableMenuItem(menu, at, MF_BYPOSITION | (state == 1 || state == 2 ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(menu, at, MF_BYPOSITION | (state == 2 ? MF_CHECKED : MF_UNCHECKED));
  }
  // The view's accelerators go first: an item they give a key text has a tab by then, so the
  // frame's own table passes over it.
  if (plugin_ui2* ui = view_ui())
    if (HACCEL table = ui->get_accelerators()) add_accelerator_texts(menu, table, true, mapped_id, this);
  add_accelerator_texts(menu, accelerators_, true, mapped_id, this);
  return true;
}

// Serves both the status bar and the tool tips. An id in the view's range goes to the view's
// command site under its mapped value; with no site it falls through to the frame's commands. The
// result is empty if nobody fills the buffer.
std::string main_frame::command_hint(int id) {
  char text[kHintSize] = {};
  if (id >= first_view_menu_id && id <= last_view_menu_id) {
    if (command_site* site = view_command_site()) {
      const int command = map_menu_id(id);
      if (command != -1) site->get_text(command, text, sizeof text, 1);
      return text;
    }
  }
  commands()->get_text(id, text, sizeof text, 1);
  return text;
}

LRESULT main_frame::on_menu_select(WPARAM wparam, LPARAM lparam) {
  auto set_hint = [this](const std::string& text) {
    status_texts_[0] = text;
    update_status_bar();
  };
  const UINT flags = HIWORD(wparam);
  auto menu = reinterpret_cast<HMENU>(lparam);
  status_texts_[0].clear();
  // Windows sends a null menu handle when the menu closes, so the hint is cleared then.
  if (!menu) {
    update_status_bar();
    return 0;
  }
  if (!(flags & MF_POPUP)) {
    set_hint(command_hint(LOWORD(wparam)));
    return 0;
  }
  if (flags & MF_SYSMENU) {
    update_status_bar();
    return 0;
  }
  // For a popup item the low word of wparam is its position in the menu, not a command id.
  HMENU popup = GetSubMenu(menu, LOWORD(wparam));
  HMENU current = GetMenu(window);
  // Only the menu bar's own popup with the tag is refilled; other popups get their item states
  // refreshed just before they show.
  if (current && menu == current && carries_tag(current, popup, kFavoritesTag)) {
    favorites_refill_menu(*this, favorites_popup(current));
    return 1;
  }
  update_menu_states(popup);
  update_status_bar();
  return 0;
}

LRESULT main_frame::on_frame_notify(WPARAM, NMHDR* header) {
  auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
  const std::string hint = command_hint(static_cast<int>(header->idFrom));
  // A hint of 80 or more characters would not fit szText with its terminator, so it gives no tip;
  // 79 characters still fit.
  if (hint.size() >= kTipSize) return 0;
  std::snprintf(info->szText, sizeof info->szText, "%s", hint.c_str());
  info->lpszText = info->szText;
  return 1;
}
