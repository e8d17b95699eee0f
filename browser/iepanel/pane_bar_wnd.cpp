// The pane dialog's life: construction, the connection duties, showing,
// sizing, the idle tick and the end of its window.
#include "pane_bar_wnd.h"

#include <vector>

#include "bar_settings.h"
#include "interfaces/browser_transfer.h"
#include "interfaces/panebar.h"
#include "module_state.h"
#include "pane_items.h"

// Runs the dialog from construction to the end of its window. The constructor makes this object
// and the transfer client each other's peer and joins an idle thread; on_init_dialog then hooks
// the keys and calls on_create. Showing and hiding the window drive send_connect and
// send_disconnect. The idle tick touches no control itself: it posts update_items_message, and
// process_message does the update while ready_ is set. Other messages go through channel_message
// before they reach the base dialog.
pane_bar_wnd::pane_bar_wnd(ie_plugin_data_transfer* transfer, ibrowser* browser,
                           idle_thread* join_thread)
    : dlg_impl(pane_dialog_template),
      transfer_(transfer),
      browser_(browser),
      options_(std::make_unique<plugin_options_holder>(bar_instance(), module_ini_path())),
      trace_(module_trace()) {
  trace_.set_object("pane_bar_wnd");
  options_->create_options_list();
  peer = transfer_;
  transfer_->peer = this;
  if (join_thread)
    join_idle(*join_thread);
  else
    join_idle();
}

pane_bar_wnd::~pane_bar_wnd() {
  // Repeated from on_destroy_window, so an object whose window never existed still leaves the
  // thread its constructor joined.
  leave_idle();
  clear_update_map();
  // Cleared only while it still names this object, so a later peer of the client keeps its link.
  if (transfer_ && transfer_->peer == this) transfer_->peer = nullptr;
}

LRESULT pane_bar_wnd::on_init_dialog() {
  dlg_impl::on_init_dialog();
  hook_dialog_keys(window);
  on_create();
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

// The first call, with no buffer, yields the length and the second fills a buffer of that size. If
// the two lengths differ the answer is empty, and on_command then sends nothing. strnlen drops a
// terminator counted in the length: "a.com" reported as 6 gives 5 characters.
std::string pane_bar_wnd::current_host() {
  const DWORD length = browser_->get_current_host(nullptr, 0);
  if (length == 0) return {};
  std::vector<char> host(length);
  if (browser_->get_current_host(host.data(), length) != length) return {};
  return std::string(host.data(), strnlen(host.data(), length));
}

void pane_bar_wnd::report_current_host() {
  const DWORD length = browser_->get_current_host(nullptr, 0);
  if (length == 0) return;
  std::vector<char> host(length);
  if (browser_->get_current_host(host.data(), length) != length) return;
  // Sends the full reported length, unlike current_host, which stops at a terminator.
  transfer_->send_server_msg(tm_active_host, host.data(), length);
}

LRESULT pane_bar_wnd::on_size(int width, int height, UINT size_type) {
  if (side_bar_) SendMessageA(side_bar_, WM_SIZE, size_type, MAKELPARAM(width, height));
  if (static_cast<int16_t>(width) > bar_width()) return 0;
  return dlg_impl::on_size(width, height, size_type);
}

LRESULT pane_bar_wnd::on_destroy() {
  return 0;
}

void pane_bar_wnd::on_idle() {
  // The browser and the side bar belong to the dialog's thread: the tick
  // only asks it, one request at a time.
  if (!ready_ || update_posted_.exchange(true)) return;
  // A failed post brings no message to clear the flag, and every later tick would return early if
  // it stayed set.
  if (!PostMessageA(window, update_items_message, 0, 0)) update_posted_ = false;
}

void pane_bar_wnd::store_pane_states() {
  if (!side_bar_ || !IsWindow(side_bar_)) return;
  if (SendMessageA(side_bar_, PANEBAR_GET_PANE_COUNT, 0, 0) < 0) return;
  const std::string ini = module_ini_path();
  int number = 1;
  for (LPARAM pane = SendMessageA(side_bar_, PANEBAR_GET_FIRST_PANE, 0, 0); pane;
       pane = SendMessageA(side_bar_, PANEBAR_GET_NEXT_PANE, static_cast<WPARAM>(pane), 0)) {
    panebar_pane_info info{};
    info.mask = PANE_INFO_STATE;
    SendMessageA(side_bar_, PANEBAR_GET_PANE_INFO, static_cast<WPARAM>(pane),
                 reinterpret_cast<LPARAM>(&info));
    // Numbers follow the walk from 1. A state with bit 2 set is stored as false: state 3 gives
    // false, state 1 gives true.
    write_pane_flag(number++, (info.state & 2) == 0, ini.c_str());
  }
}

void pane_bar_wnd::on_destroy_window() {
  log_context::operation op(trace_, "on_destroy");
  // Comes first, because the walk over the panes needs the side bar's window.
  store_pane_states();
  leave_idle();
  // An update request still in the queue is dropped from here on, since process_message tests this
  // flag.
  ready_ = false;
  transfer_->send_disconnect(window);
  transfer_->set_own_window(nullptr);
  clear_update_map();
  if (side_bar_ && IsWindow(side_bar_)) DestroyWindow(side_bar_);
  side_bar_ = nullptr;
  // Freed only after the control's window is destroyed, as that window runs code from the library.
  if (side_bar_library_) FreeLibrary(side_bar_library_);
  side_bar_library_ = nullptr;
  unhook_dialog_keys(window);
  if (frame_watcher_.window) frame_watcher_.detach();
}

LRESULT pane_bar_wnd::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY: on_destroy_window(); break;
    case WM_NEXTDLGCTL: SetFocus(window); return 0;
    case update_items_message:
      // Cleared before the update, so a tick that comes while update_items runs can post the next
      // request.
      update_posted_ = false;
      if (ready_) update_items(false);
      return 0;
    default: break;
  }
  LRESULT result = 0;
  if (channel_message(message, wparam, lparam, &result)) return result;
  return dlg_impl::process_message(message, wparam, lparam);
}
