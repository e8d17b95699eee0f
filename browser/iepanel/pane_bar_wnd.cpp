// The pane dialog's connection duties and its handling of the channel.
#include "pane_bar_wnd.h"

#include <vector>

#include "interfaces/browser_transfer.h"
#include "module_state.h"

pane_bar_wnd::pane_bar_wnd(ie_plugin_data_transfer* transfer, ibrowser* browser,
                           idle_thread* join_thread)
    : dlg_impl(pane_dialog_template),
      transfer_(transfer),
      browser_(browser),
      trace_(module_trace()) {
  trace_.set_object("pane_bar_wnd");
  peer = transfer_;
  transfer_->peer = this;
  if (join_thread)
    join_idle(*join_thread);
  else
    join_idle();
}

pane_bar_wnd::~pane_bar_wnd() {
  leave_idle();
  if (transfer_ && transfer_->peer == this) transfer_->peer = nullptr;
}

LRESULT pane_bar_wnd::on_init_dialog() {
  dlg_impl::on_init_dialog();
  log_context::operation op(trace_, "on_create");
  transfer_->set_own_window(window);
  transfer_->send_connect();
  ready_ = true;
  return 1;
}

LRESULT pane_bar_wnd::on_show_window(bool shown, LPARAM status) {
  log_context::operation op(trace_, "on_show_window");
  if (shown) {
    trace_.trace("Show bar", nullptr, true);
    transfer_->send_connect();
    report_current_host();
  } else {
    trace_.trace("Hide bar", nullptr, true);
    transfer_->send_disconnect(window);
  }
  return default_proc();
}

void pane_bar_wnd::report_current_host() {
  const DWORD length = browser_->get_current_host(nullptr, 0);
  if (length == 0) return;
  std::vector<char> host(length);
  if (browser_->get_current_host(host.data(), length) != length) return;
  transfer_->send_server_msg(tm_active_host, host.data(), length);
}

LRESULT pane_bar_wnd::on_destroy() {
  return 0;
}

void pane_bar_wnd::on_destroy_window() {
  log_context::operation op(trace_, "on_destroy");
  leave_idle();
  transfer_->send_disconnect(window);
  transfer_->set_own_window(nullptr);
  ready_ = false;
}

LRESULT pane_bar_wnd::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) on_destroy_window();
  LRESULT result = 0;
  if (channel_message(message, wparam, lparam, &result)) return result;
  return dlg_impl::process_message(message, wparam, lparam);
}

bool pane_bar_wnd::channel_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == idle_search_message) {
    transfer_->search_from_idle();
    return true;
  }
  if (message < transfer_first_message || message > transfer_last_message) return false;
  switch (message) {
    case tm_host_closing:
      transfer_->close_section();
      *result = 1;
      return true;
    case tm_host_launched:
      transfer_->harbelt_search();
      *result = 1;
      return true;
    case tm_ad_plugin_load:
      ads_present_ = wparam != 0;
      *result = 1;
      return true;
    case tm_ac_plugin_load:
      ac_present_ = wparam != 0;
      *result = 1;
      return true;
    case tm_refresh_browser:
      browser_->refresh();
      *result = 1;
      return true;
    default: break;
  }
  const int index = transfer_state_index(message);
  if (index < 0) return false;
  transfer_snapshot record;
  uint32_t value = 0;
  // Taken only when the record is the one this message announced.
  if (!transfer_->connection().take(lparam, &record) || !snapshot_u32(record, &value)) {
    *result = 0;
    return true;
  }
  data[index] = value;
  *result = 1;
  return true;
}
