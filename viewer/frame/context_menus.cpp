// The context menus of the trees: built from the sections of "menu.ini", shown at once or after
// the view reports that it has finished loading.
#include <cstring>
#include <vector>

#include "app/viewer_paths.h"
#include "frame/main_frame.h"
#include "favorites/favorites_ctrl.h"
#include "res/resource_ids.h"

namespace {

// Turns a right click or keyboard request on a tree into a popup menu. show_tree_context_menu
// finds and selects the item, which may switch the view, then builds the menu from the section the
// view names or from a fixed one for a favorites folder. The menu, its screen position and the
// deferred flag stay in the frame: on_deferred_menu shows a menu that had to wait for a busy view,
// and show_context_menu_now runs at once for the others. The frame owns the handle and destroys it
// when the next request builds its menu.
constexpr DWORD kSectionSize = 32000;
constexpr int kTextSize = 256;
constexpr char kSeparatorLine[] = "----------";

// An empty result means the program folder is unknown; build_menu_from_ini then reads nothing and
// returns an empty menu.
std::string menu_ini_path() {
  return program_folder().empty() ? std::string() : program_folder() + "menu.ini";
}

bool ends_with_separator(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  return count > 0 &&
         (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR);
}

HTREEITEM tree_item(HWND tree, UINT relation, HTREEITEM item = nullptr) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

// The caller owns the returned menu, which may be empty. A line that is no separator is a command
// name, looked up among the view's commands first and then the frame's, so a name known to both
// goes to the view and an unknown one is left out.
HMENU main_frame::build_menu_from_ini(const char* section, bool skip_add_to_favorites) {
  std::vector<char> lines(kSectionSize, '\0');
  const std::string path = menu_ini_path();
  if (!path.empty())
    GetPrivateProfileSectionA(section, lines.data(), kSectionSize, path.c_str());
  HMENU menu = CreatePopupMenu();
  command_site* site = view_command_site();
  // The section arrives as null-ended strings closed by an empty one, and the zeroed buffer makes
  // the loop end at once when nothing was read.
  for (const char* line = lines.data(); *line; line += std::strlen(line) + 1) {
    if (std::strstr(line, kSeparatorLine)) {
      if (!ends_with_separator(menu)) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    char text[kTextSize] = {};
    int menu_id = -1;
    const int view_id = site ? site->find_id(line) : -1;
    if (view_id != -1) {
      site->get_text(view_id, text, sizeof text, 0);
      menu_id = alloc_command_id(view_id, 1);
    } else {
      const int id = commands()->find_id(line);
      if (id == -1 || (skip_add_to_favorites && id == ID_FAVORITES_ADD_TO)) continue;
      commands()->get_text(id, text, sizeof text, 0);
      menu_id = id;
    }
    if (menu_id <= 0) continue;
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(menu_id), text);
  }
  return menu;
}

void main_frame::show_tree_context_menu(HWND tree, int x, int y) {
  HTREEITEM item = nullptr;
  POINT at{x, y};
  // A coordinate of -1 marks a request from the keyboard, so the menu opens at the caret item's
  // text rather than at the pointer.
  if (x == -1 || y == -1) {
    item = tree_item(tree, TVGN_CARET);
    if (!item) return;
    RECT text{};
    std::memcpy(&text, &item, sizeof item);  // the request names the item in the rectangle
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
    at = {text.left, text.top + 1};
    ClientToScreen(tree, &at);
  } else {
    TVHITTESTINFO hit{};
    hit.pt = at;
    ScreenToClient(tree, &hit.pt);
    item = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!item) return;
  }
  // Both values are read before the selections below, which can replace the view window; the
  // comparison afterwards tells whether that happened.
  const HWND previous_view = view_window_;
  const bool change_pending = last_change_ != 0;
  const bool in_favorites = tree == favorites_;
  // In the favorites tree a favorite without a link is a folder; a link opens its console node.
  const std::string link = in_favorites && favorites() ? favorites()->link_of(item) : "";
  const bool folder = in_favorites && link.empty();
  if (!in_favorites) {
    select_node(tree, item);
  } else if (HTREEITEM node = link.empty() ? nullptr : console_item_by_path(link)) {
    select_node(tree_.window, node);
  }
  // The flag is off just for this selection, since TVM_SELECTITEM sends its notifications before
  // it returns.
  open_at_once_ = false;
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  open_at_once_ = true;
  bool deferred = view_window_ != previous_view || change_pending;
  // This comes before the menu is built, because build_menu_from_ini allocates ids anew.
  free_command_ids(true);
  if (context_menu_) DestroyMenu(context_menu_);
  context_menu_ = nullptr;
  menu_deferred_ = false;
  if (folder) {
    context_menu_ = build_menu_from_ini("MenuFavoriteFolder", true);
  } else if (plugin_ui2* ui = view_ui()) {
    // Waiting takes both a changed or pending view and a busy one; an idle view gets its menu at
    // once.
    bool wait = deferred && ui->is_busy();
    char name[kTextSize] = {};
    if (ui->get_menu_name(2, name, sizeof name) && name[0]) {
      context_menu_ = build_menu_from_ini(name, in_favorites);
      ui->merge_menu(context_menu_, 2);
    }
    if (in_favorites) {
      // A view that names no menu still gets one here, so that a favorite link can be deleted.
      if (!context_menu_) context_menu_ = CreatePopupMenu();
      if (!ends_with_separator(context_menu_)) AppendMenuA(context_menu_, MF_SEPARATOR, 0, nullptr);
      char text[kTextSize] = {};
      commands()->get_text(ID_FAVORITES_DELETE, text, sizeof text, 0);
      AppendMenuA(context_menu_, MF_STRING, ID_FAVORITES_DELETE, text);
    }
    deferred = wait;
  } else {
    deferred = false;
  }
  if (!context_menu_ || GetMenuItemCount(context_menu_) <= 0) return;
  menu_point_ = at;
  menu_deferred_ = deferred;
  if (!deferred) show_context_menu_now();
}

HTREEITEM main_frame::console_item_by_path(const std::string& path) const {
  HTREEITEM found = nullptr;
  // A tree view can have several top items, so they are searched in turn until one yields a match.
  for (HTREEITEM top = tree_item(tree_.window, TVGN_ROOT); top && !found;
       top = tree_item(tree_.window, TVGN_NEXT, top))
    found = find_item_by_path(path, top);
  return found;
}

void main_frame::show_context_menu_now() {
  // States are refreshed right before display, as a deferred menu was built earlier. The choice
  // reaches the window as WM_COMMAND.
  update_menu_states(context_menu_);
  TrackPopupMenu(context_menu_, TPM_RIGHTBUTTON, menu_point_.x, menu_point_.y, 0, window, nullptr);
}

LRESULT main_frame::on_deferred_menu(WPARAM wparam, LPARAM lparam) {
  if (context_menu_ && menu_deferred_) show_context_menu_now();
  // With the flag cleared, a further report does not show the same menu again.
  menu_deferred_ = false;
  return default_proc();
}
