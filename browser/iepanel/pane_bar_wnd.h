// The band's client window, the pane dialog (template 113): it loads the
// side bar control, fills it with the "Ads", "Trashcan" and "Active
// Content" panes, hosts the trash can, keeps the items' enabled and checked
// states with the host's, sends the items' commands, and connects the
// transfer client whenever it is shown. Used by the band.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <windows.h>

#include "bar_parent_wnd.h"
#include "data_owner.h"
#include "ibrowser.h"
#include "idle_thread.h"
#include "ie_plugin_data_transfer.h"
#include "log_context.h"
#include "plugin_options_holder.h"
#include "state_updater.h"
#include "trash_can_impl.h"
#include "ui/dlg_impl.h"

inline constexpr int pane_dialog_template = 113;
// Posted by the idle tick: the items are updated on the dialog's own thread.
inline constexpr UINT update_items_message = WM_APP + 2;

class pane_bar_wnd : public dlg_impl, public data_owner, public idle_handler {
 public:
  // join_thread: the idle thread to join (the module's when null).
  pane_bar_wnd(ie_plugin_data_transfer* transfer, ibrowser* browser,
               idle_thread* join_thread = nullptr);
  ~pane_bar_wnd() override;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_init_dialog() override;
  LRESULT on_show_window(bool shown, LPARAM status) override;
  LRESULT on_destroy() override;
  LRESULT on_size(int width, int height, UINT size_type) override;
  LRESULT on_command(WPARAM wparam) override;
  void on_idle() override;

  // The active-content options, opened from the band's context menu.
  virtual void show_options() { edit_options(); }

  HWND side_bar_window() const { return side_bar_; }
  HWND trash_window() const { return trash_.window; }
  trash_can_impl& trash_can() { return trash_; }
  plugin_options_holder& options() { return *options_; }
  bool ready() const { return ready_; }
  bool ads_plugin_present() const { return ads_present_ != 0; }
  bool ac_plugin_present() const { return ac_present_ != 0; }
  bool pane_expanded(int pane_index) const { return pane_flags_[pane_index]; }

  void build_update_map();
  void clear_update_map();
  void update_items(bool force);
  void edit_options();
  void recreate_param_buttons();
  void reapply_option_states();

 private:
  void on_create();
  bool load_side_bar();
  void create_panes();
  void create_items();
  void store_pane_states();
  void report_current_host();
  void on_destroy_window();
  // A message of the channel; false for any other.
  bool channel_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // Answers whether the record was taken; the host writes one that was not again.
  bool on_state_message(int index, LPARAM lparam);
  void on_check_item(int command, int index);
  void on_presence(long* flag, WPARAM wparam, const char* text);
  // The item that shows state entry index; false for a hidden option.
  bool item_of_entry(int index, int* pane, int* item) const;
  std::string current_host();

  ie_plugin_data_transfer* transfer_;
  ibrowser* browser_;
  trash_can_impl trash_;
  bool ready_ = false;
  std::vector<std::unique_ptr<state_updater>> updaters_;
  long connected_ = 0;
  HWND side_bar_ = nullptr;
  HMODULE side_bar_library_ = nullptr;
  std::unique_ptr<plugin_options_holder> options_;
  bar_parent_wnd frame_watcher_;
  long ads_present_ = 0;
  long ac_present_ = 0;
  // The entries the updaters watch, as longs.
  long ads_blocking_ = 0;
  long ac_blocking_ = 0;
  std::atomic<bool> update_posted_{false};
  log_context trace_;
  bool pane_flags_[3] = {true, true, true};
};
