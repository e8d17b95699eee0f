// The band's client window: the pane dialog (template 113). Here it holds
// the connection duties: it is the sender of the bar's records, connects at
// creation and whenever it is shown, reports the page's host, disconnects
// when hidden and destroyed, searches for the server when the idle thread
// asks, and takes the server's records. Used by the band.
#pragma once

#include <windows.h>

#include "data_owner.h"
#include "ibrowser.h"
#include "idle_thread.h"
#include "ie_plugin_data_transfer.h"
#include "log_context.h"
#include "ui/dlg_impl.h"

inline constexpr int pane_dialog_template = 113;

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
  void on_idle() override {}

  // The active-content options, opened from the band's context menu.
  virtual void show_options() {}

  HWND side_bar_window() const { return side_bar_; }
  bool ready() const { return ready_; }
  bool ads_plugin_present() const { return ads_present_; }
  bool ac_plugin_present() const { return ac_present_; }

 private:
  // A message of the channel; false for any other.
  bool channel_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  void report_current_host();
  void on_destroy_window();

  ie_plugin_data_transfer* transfer_;
  ibrowser* browser_;
  log_context trace_;
  HWND side_bar_ = nullptr;
  bool ready_ = false;
  bool ads_present_ = false;
  bool ac_present_ = false;
};
