// The self-test's server double and host windows.
#include "selftest_windows.h"

#include "interfaces/browser_transfer.h"
#include "module_state.h"

// Plays the server's side of the transfer channel for the self-test and keeps a hosted window at
// its parent's size. The window class starts with DefWindowProcA, and create() then attaches the
// object and switches to window_proc, which hands messages to message_handler(). A connect message
// makes the sending bar a client, sends it the states and the plug-in presence, and signals the
// test's event. Registering the class again is harmless, because an existing class counts as
// success.
bool register_transfer_wnd_class() {
  WNDCLASSA existing{};
  if (GetClassInfoA(bar_instance(), test_transfer_window_class, &existing)) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = bar_instance();
  wc.lpszClassName = test_transfer_window_class;
  return RegisterClassA(&wc) != 0;
}

unit_test_transfer_wnd::unit_test_transfer_wnd() : trace_(module_trace()) {
  trace_.set_object("transfer_wnd");
  ops.trace.set_object("transfer_wnd");
  ops.open_section(test_transfer_section_name);
}

// The window goes first, because its WM_DESTROY handler still removes clients through ops.
unit_test_transfer_wnd::~unit_test_transfer_wnd() {
  destroy();
  ops.close_section();
}

bool unit_test_transfer_wnd::create() {
  trace_.trace("Creating transfer wnd", nullptr, true);
  register_transfer_wnd_class();
  window_ = CreateWindowExA(0, test_transfer_window_class, test_transfer_window_title, WS_DISABLED, 0,
                            0, 100, 100, nullptr, nullptr, bar_instance(), nullptr);
  if (!window_) return false;
  // The object pointer must be stored before the procedure is switched, so that window_proc finds
  // it from its first message on.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_proc));
  return true;
}

void unit_test_transfer_wnd::destroy() {
  if (!window_) return;
  trace_.trace("Destroying transfer wnd", nullptr, true);
  // The window may already have been destroyed from elsewhere, so the handle is checked first.
  if (IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK unit_test_transfer_wnd::window_proc(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam) {
  auto* self = reinterpret_cast<unit_test_transfer_wnd*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return self ? self->message_handler(message, wparam, lparam)
              : DefWindowProcA(window, message, wparam, lparam);
}

LRESULT unit_test_transfer_wnd::message_handler(UINT message, WPARAM wparam, LPARAM lparam) {
  log_context::operation op(trace_, "message handler");
  if (message == tm_connect) {
    transfer_snapshot record;
    if (!ops.take(lparam, &record) || record.sender == 0) return 0;
    // The connection is accepted, but the bar is not added as a client and hears nothing more.
    if (mute) return 1;
    HWND bar = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.sender));
    ops.add_client(bar);
    ops.push_states(nullptr);
    ops.send_plugin_presence(bar);
    // The event exists only if someone has created it; without it the connection goes on
    // unsignalled.
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, unit_test_event_name);
    if (event) {
      SetEvent(event);
      CloseHandle(event);
    }
    return 1;
  }
  if (message == WM_DESTROY) {
    // Loops over a copy, since remove_client() changes the list that clients() shows.
    for (HWND bar : std::vector<HWND>(ops.clients())) ops.remove_client(bar);
    return 0;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

LRESULT unit_test_parent_wnd::on_size(int width, int height, UINT size_type) {
  if (hosted_ && IsWindow(hosted_)) MoveWindow(hosted_, 0, 0, width, height, TRUE);
  return win_impl::on_size(width, height, size_type);
}
