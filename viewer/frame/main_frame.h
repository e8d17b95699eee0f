// The viewer's main window and the host its plug-ins see: it serves
// harbelt_core to the plug-ins and server_ui to the open view, builds the
// console tree from the plug-ins' node trees, opens one node view at a
// time and merges its menu, and keeps the bars, panes, history and saved
// state. Created by viewer_main, which runs the message loop around it.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/com_unknown.h"
#include "frame/frame_state.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/view_parts.h"
#include "panes/panes.h"
#include "plugins/plugin_cache.h"
#include "ui/alpha_image.h"
#include "ui/win_impl.h"

class frame_command_table;

// A top-level frame window: its destruction ends the thread's message loop.
class favorites_ctrl;

class frame_impl : public win_impl {
 public:
  LRESULT on_destroy() override;
};

// The frame's private messages.
namespace frame_message {
constexpr UINT hand_over = WM_USER + 100;  // 1124: wParam size, lParam tick
constexpr UINT show_tree = WM_USER + 300;  // 1324..1328: wParam 1 shows, else hides
constexpr UINT show_menu_bar = WM_USER + 301;
constexpr UINT show_toolbar = WM_USER + 302;
constexpr UINT show_description = WM_USER + 303;
constexpr UINT show_status_bar = WM_USER + 304;
constexpr UINT deferred_menu = WM_USER + 524;  // 1624
constexpr UINT get_unknown = 1803;
}  // namespace frame_message

// The query a plug-in asks for the frame window (4 bytes out).
constexpr int frame_window_query = 0x011E34A9;
constexpr UINT frame_timer_id = 777;
constexpr DWORD open_delay_ms = 500;
constexpr char frame_class_name[] = "HbViewer Main Window";

// Control ids of the panes.
namespace frame_ids {
constexpr int toolbar = 1000, status_bar = 1001, splitter = 1002, tab = 1003, console_tree = 1004,
              favorites_tree = 1005, data_view = 1006, description = 1007;
}

// A frame menu id handed to the open view.
struct cmd_cache {
  int value = 0;
  int menu_id = 0;
  bool lasting = false;
};

class main_frame : public com_unknown, public frame_impl, public harbelt_core, public server_ui {
 public:
  static constexpr int first_view_menu_id = 63534;
  static constexpr int last_view_menu_id = 64534;
  static constexpr int first_favorite_menu_id = 64535;

  main_frame();
  ~main_frame() override;
  COM_UNKNOWN_FORWARD

  // harbelt_core
  void notify(const GUID& command_set, int code, const void* data, uint32_t type) override;
  void* get_plugin(const GUID& plugin_id, const GUID& interface_id) override { return nullptr; }
  int32_t query(int id, const void* in, uint32_t in_len, void* out, uint32_t out_len) override;

  // server_ui
  int alloc_command_id(int value, int temporary) override;
  bool free_command_id(int menu_id) override;
  int find_command_value(int menu_id) override;
  HWND get_frame_value() override { return window; }

  // Window side
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_create(CREATESTRUCTA* cs) override;
  LRESULT on_destroy() override;
  LRESULT on_size(int width, int height, UINT type) override;
  LRESULT on_timer(UINT_PTR id) override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_erase_bkgnd(HDC dc) override { return 1; }
  LRESULT on_message_1803() override;
  LRESULT on_child_focus(HWND focused) override;
  bool pre_translate(MSG* msg);
  bool create_bars();
  bool create_panes();
  void layout();
  void show_menu_bar(bool show);
  void show_toolbar(bool show);
  void show_status_bar(bool show);
  void free_resources();
  void attach_favorites();

  // Plug-ins and the console tree
  void load_plugins();
  void unload_plugins();
  void insert_plugin_roots();
  void insert_children(node_cache* entry, HTREEITEM parent);
  HTREEITEM insert_node(node_cache* entry, HTREEITEM parent);
  node_cache* node_of_item(HTREEITEM item) const;
  node_cache* find_node_cache(plugin_node node) const;
  plugin_node find_parent_node(plugin_node node) const;
  const std::vector<std::unique_ptr<plugin_cache>>& plugins() const { return plugins_; }

  // Node views
  bool select_node(HWND tree, HTREEITEM item);
  void open_view();
  bool close_view();
  HWND create_node_view(HTREEITEM item);
  command_site* view_command_site() const;
  plugin_ui2* view_ui() const;
  msg_listener* view_listener() const;
  HWND view_window() const { return view_window_; }
  HTREEITEM open_item() const { return open_item_; }
  std::string node_label(HTREEITEM item) const;
  std::string node_key(HTREEITEM item) const;
  std::string node_path(HTREEITEM item) const;
  HTREEITEM find_item_by_path(const std::string& path, HTREEITEM item) const;
  HTREEITEM find_item_by_key(const std::string& key, HTREEITEM item) const;
  LRESULT on_tree_notify(NMHDR* header, bool* handled);
  bool on_label_changed(HTREEITEM item, const char* label);
  void set_command_line(const std::string& text) { command_line_ = text; }
  bool apply_command_line(const std::string& text);
  void free_command_ids(bool temporary_only);
  const cmd_cache* find_command(int menu_id) const;
  int map_menu_id(int menu_id) const;
  void update_status_bar();
  int select_child(int index);
  HRESULT set_status_texts(const WCHAR* text);
  void show_tree_context_menu(HWND tree, int x, int y);

  // Commands and settings
  command_site* commands() const;
  int on_command(int id, int execute);
  LRESULT route_command(WPARAM wparam);
  void update_toolbar_states();
  bool update_menu_states(HMENU menu);
  std::string command_hint(int id);
  HMENU build_menu_from_ini(const char* section, bool skip_add_to_favorites);
  LRESULT on_menu_select(WPARAM wparam, LPARAM lparam);
  LRESULT on_deferred_menu(WPARAM wparam, LPARAM lparam);
  LRESULT on_frame_notify(WPARAM wparam, NMHDR* header);
  HMENU context_menu() const { return context_menu_; }
  bool context_menu_deferred() const { return menu_deferred_; }
  POINT context_menu_point() const { return menu_point_; }
  bool save_state();
  bool restore_state(bool restore_active_item);
  frame_state& state() { return state_; }

  // The hand-over of a second start (message 1124).
  LRESULT on_hand_over(WPARAM size, LPARAM tick);

  // Parts for tests and the child windows.
  HWND console_tree() const { return tree_.window; }
  HWND favorites_tree() const { return favorites_; }
  favorites_ctrl* favorites() const { return favorites_ctrl_.get(); }
  HWND status_bar() const { return status_bar_; }
  HWND rebar() const { return rebar_.window; }
  HWND toolbar() const { return toolbar_.window; }
  splitter_wnd& splitter() { return splitter_; }
  tab_ctrl& tabs() { return tab_; }
  tree_ctrl& tree() { return tree_; }
  HWND description() const { return description_.window; }
  HWND data_view_window() const { return data_view_.window; }
  HMENU base_menu() const { return base_menu_; }
  HMENU merged_menu() const { return merged_menu_; }
  const std::array<std::string, 3>& status_texts() const { return status_texts_; }
  const std::vector<cmd_cache>& command_ids() const { return command_ids_; }
  size_t history_size() const { return history_.size(); }
  bool menu_bar_shown() const { return menu_bar_shown_; }

 private:
  void set_frame_menu(HMENU menu);
  void handle_node_notification(int code, plugin_node node);
  void handle_status_notification(const void* data);
  void remove_history_item(HTREEITEM item);
  void add_history_entry(HTREEITEM item);
  void apply_saved_layout();
  void save_tree_expand(HTREEITEM item, const std::string& file);
  void restore_tree_expand(HTREEITEM item, const std::string& file);
  HTREEITEM first_root() const;
  int run_view_command(const char* name, int execute, bool pass_state);
  int run_tree_command(int id, int execute);
  int run_history_command(int id, int execute);
  int run_outside_command(int id, int execute);
  void show_context_menu_now();
  HTREEITEM console_item_by_path(const std::string& path) const;
  LRESULT on_show_part(UINT message, WPARAM wparam);
  LRESULT on_setting_change(LPARAM lparam);
  HMENU load_tagged_menu() const;

  HMENU base_menu_ = nullptr;
  HMENU merged_menu_ = nullptr;
  HWND status_bar_ = nullptr;
  std::unique_ptr<alpha_image_list> node_icons_;
  HIMAGELIST image_list_ = nullptr;
  splitter_wnd splitter_;
  tab_ctrl tab_;
  tree_ctrl tree_;
  HWND favorites_ = nullptr;
  std::unique_ptr<favorites_ctrl> favorites_ctrl_;
  description_bar description_;
  data_view data_view_;
  rebar_wnd rebar_;
  toolbar_wnd toolbar_;
  harbelt_plugin_window* view_object_ = nullptr;
  HWND view_window_ = nullptr;
  HTREEITEM open_item_ = nullptr;
  std::vector<std::unique_ptr<plugin_cache>> plugins_;
  UINT_PTR timer_ = 0;
  DWORD last_change_ = 0;
  HTREEITEM pending_item_ = nullptr;
  HICON default_icon_ = nullptr;
  int default_icon_index_ = -1;
  HICON status_icon_ = nullptr;
  HACCEL accelerators_ = nullptr;
  frame_state state_;
  std::vector<cmd_cache> command_ids_;
  HMENU context_menu_ = nullptr;
  POINT menu_point_{};
  std::unique_ptr<frame_command_table> commands_;
  std::array<std::string, 3> status_texts_;
  bool menu_bar_shown_ = true, status_bar_shown_ = true, toolbar_shown_ = true;
  std::list<HTREEITEM> history_;
  std::list<HTREEITEM>::iterator current_entry_ = history_.end();
  HTREEITEM navigating_item_ = nullptr;
  std::string command_line_;
  HWND focus_pane_ = nullptr;
  bool menu_deferred_ = false;
  bool open_at_once_ = true;
};

// Appends (add) or cuts (!add) the accelerator texts of a menu's items:
// TAB, then "Ctrl+", "Alt+", "Shift+" and the key's name. Each item id is
// passed through mapper first when one is given.
bool add_accelerator_texts(HMENU menu, HACCEL table, bool add,
                           int (*mapper)(const main_frame&, int), const main_frame* frame);
// The name of an accelerator's key; empty for keys without one.
std::string accelerator_key_text(const ACCEL& entry);
// Brings the firewall's window forward, or starts "harbelt.exe" from the
// program's folder; the started process's handle, which the caller closes.
HANDLE show_firewall_program();

// Sorts the children of item and of all its descendants by label.
void sort_subtree(HWND tree, HTREEITEM item);
