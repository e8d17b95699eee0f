// The grid's load state and what the node's status line shows of it.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "grid/grid_ctrl.h"
#include "grid/grid_owner.h"
#include "interfaces/log_nodes.h"
#include "module/log_module.h"

namespace {

// The status icons in the order the grid loads them: 110, 102, 109, 165,
// 167, 157, 166.
enum status_icon { busy_icon, other_icon, open_icon, live_icon, text_icon, filtered_icon, filtered_live_icon };

BSTR to_bstr(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::vector<OLECHAR> wide(static_cast<size_t>(n > 0 ? n : 1), 0);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  return SysAllocString(wide.data());
}

}  // namespace

INodeItem* grid_ctrl::node_item() const {
  IUnknown* node = owner_ ? owner_->node_unknown() : nullptr;
  void* out = nullptr;
  if (!node || node->QueryInterface(IID_INodeItem, &out) != S_OK) return nullptr;
  return static_cast<INodeItem*>(out);
}

std::string grid_ctrl::section() const {
  const char* name = owner_ ? owner_->section_name() : nullptr;
  return name ? name : "";
}

void grid_ctrl::set_status(int text_id, int state) {
  view_state_ = state;
  // Only the plain "Open successful" becomes "Open live": a damage found
  // while counting stays told.
  const bool live_open = state == view_state::open && live_ && text_id == 21005;
  status_text_ = load_string_resource(live_open ? 21010 : static_cast<UINT>(text_id)).c_str();
  update_status_bar(-1, nullptr);
}

void grid_ctrl::update_status_bar(int row, const char* hint) {
  if (!window) return;
  INodeItem* node = node_item();
  if (!node) return;
  const int state = view_state_;
  const int r = row_count_, l = live_row_count();
  int current = row == -1 ? static_cast<int>(SendMessageA(window, LVM_GETSELECTIONMARK, 0, 0)) + 1 : row + 1;
  const std::string format = load_string_resource(21007).c_str();
  char position[256] = {};
  // A log that could not be read has no record to count.
  const bool counted = state != view_state::damaged;
  if (counted && !live_) {
    const int total = state == view_state::text_log ? static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0)) : r;
    std::snprintf(position, sizeof position, format.c_str(), current, total);
  } else if (counted && row != get_marker_row() && !(row == -1 && state != view_state::open)) {
    if (!ascending_) --current;
    if (current > 0) std::snprintf(position, sizeof position, format.c_str(), current, l + r);
  }
  const std::string text = std::string(hint ? hint : "") + "|" + status_text_ + "|" + position;
  int icon = other_icon;
  switch (state) {
    case view_state::opening:
    case view_state::fetching:
    case view_state::closing: icon = busy_icon; break;
    case view_state::text_log: icon = text_icon; break;
    case view_state::closed:
    case view_state::no_statement:
    case view_state::statement_error:
    case view_state::open:
      if (selections_.empty()) icon = live_ ? live_icon : open_icon;
      else icon = live_ ? filtered_live_icon : filtered_icon;
      break;
    default: break;
  }
  BSTR texts = to_bstr(text);
  node->set_description(texts, status_icons_[icon]);
  SysFreeString(texts);
  node->Release();
}

void grid_ctrl::clear_status_bar() {
  if (INodeItem* node = node_item()) {
    BSTR texts = to_bstr("|");
    node->set_description(texts, nullptr);
    SysFreeString(texts);
    node->Release();
  }
}

void grid_ctrl::set_item_count(int count, int flags) {
  row_count_ = count;
  if (window) SendMessageA(window, LVM_SETITEMCOUNT, count + live_row_count() + (live_ ? 1 : 0), flags);
  update_status_bar(-1, nullptr);
}
