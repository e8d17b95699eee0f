// The grid's own context menu: where it opens, which column it is about,
// the states of its items and their accelerator texts.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "grid/grid_ctrl.h"

namespace {

constexpr WORD kLastFunctionKey = 0x87;  // F24

// The key of an accelerator as a menu shows it; "" for keys without a name.
std::string key_name(const ACCEL& entry) {
  const WORD key = entry.key;
  if (!(entry.fVirt & FVIRTKEY)) return std::string(1, static_cast<char>(key));
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= kLastFunctionKey) return "F" + std::to_string(key - VK_F1 + 1);
  switch (key) {
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_HOME: return "Home";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    default: return "";
  }
}

}  // namespace

void grid_ctrl::add_accelerator_texts(HMENU popup) {
  if (!accelerators_) return;
  const int entries = CopyAcceleratorTableA(accelerators_, nullptr, 0);
  std::vector<ACCEL> table(static_cast<size_t>(entries > 0 ? entries : 0));
  if (table.empty() || CopyAcceleratorTableA(accelerators_, table.data(), entries) != entries) return;
  const int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & (MF_POPUP | MF_SEPARATOR))) continue;
    char text[512] = {};
    GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (std::strchr(text, '\t')) continue;
    const UINT id = GetMenuItemID(popup, i);
    for (const ACCEL& entry : table) {
      if (entry.cmd != id) continue;
      std::string label = std::string(text) + "\t";
      if (entry.fVirt & FCONTROL) label += "Ctrl+";
      if (entry.fVirt & FALT) label += "Alt+";
      if (entry.fVirt & FSHIFT) label += "Shift+";
      label += key_name(entry);
      // The item's text stays within the buffer it was read into.
      if (label.size() > sizeof text - 1) label.resize(sizeof text - 1);
      ModifyMenuA(popup, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                  id, label.c_str());
      break;
    }
  }
}

void grid_ctrl::show_context_menu(LPARAM lparam) {
  if (!owner_ || !context_menu_ || !window) return;
  context_column_ = 1;
  const bool keyboard = lparam == -1;
  POINT at{};
  if (keyboard) {
    const int mark = static_cast<int>(SendMessageA(window, LVM_GETSELECTIONMARK, 0, 0));
    RECT cell{};
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    if (mark >= 0 && SendMessageA(window, LVM_GETSUBITEMRECT, mark, reinterpret_cast<LPARAM>(&cell)))
      at = POINT{cell.left + 1, cell.bottom + 1};
    ClientToScreen(window, &at);
    POINT edge{0, 0};
    ClientToScreen(window, &edge);
    if (at.x < edge.x) at.x = edge.x + 1;
  } else {
    at = POINT{static_cast<LONG>(LOWORD(lparam)), static_cast<LONG>(HIWORD(lparam))};
  }
  POINT inside = at;
  ScreenToClient(window, &inside);
  const int columns = get_header_count();
  for (int c = 1; c < columns; ++c) {
    RECT cell{};
    cell.top = c;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageA(window, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell))) continue;
    if (!keyboard && inside.x >= cell.left && inside.x <= cell.right) context_column_ = c;
  }
  HMENU popup = GetSubMenu(context_menu_, 0);
  if (!popup) return;
  const int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & (MF_POPUP | MF_SEPARATOR))) continue;
    const int answer = query_state(static_cast<int>(GetMenuItemID(popup, i)));
    EnableMenuItem(popup, static_cast<UINT>(i),
                   MF_BYPOSITION | (answer == 1 || answer == 2 ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
  }
  add_accelerator_texts(popup);
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
}
