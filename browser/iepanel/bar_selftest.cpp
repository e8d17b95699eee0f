// The bar's self-test: its cases, the bar under test and the watcher that
// ends each case's message loop.
#include "bar_selftest.h"

#include <cstring>
#include <new>

#include "ibrowser.h"
#include "ie_plugin_data_transfer.h"
#include "interfaces/browser_transfer.h"
#include "module_state.h"
#include "pane_bar_wnd.h"

namespace {

class quiet_browser : public ibrowser {
 public:
  HRESULT refresh() override { return S_OK; }
  DWORD get_current_host(char*, DWORD) override { return 0; }
};

}  // namespace

struct bar_under_test {
  quiet_browser browser;
  ie_plugin_data_transfer transfer;
  pane_bar_wnd dialog{&transfer, &browser};
  unit_test_parent_wnd popup;
  unit_test_parent_wnd child;
};

void add_bar_test_cases(unit_test_hb_hdlr& test);

pane_bar_wnd& bar_dialog(unit_test_hb_hdlr& test) {
  return test.bar().dialog;
}

unit_test_hb_hdlr::unit_test_hb_hdlr() : trace_(module_trace()) {
  trace_.set_object("unit_test_hb_hdlr");
  transfer_names& names = client_transfer_names();
  saved_names_ = names;
  std::strcpy(names.window_class, test_transfer_window_class);
  std::strcpy(names.window_title, test_transfer_window_title);
  std::strcpy(names.section, test_transfer_section_name);
  event_ = CreateEventA(nullptr, FALSE, TRUE, unit_test_event_name);
  armed_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  made_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  for (int i = 0; i < transfer_state_count; ++i) server_.ops.set_state(i, 0x01010101);
  add_bar_test_cases(*this);
}

unit_test_hb_hdlr::~unit_test_hb_hdlr() {
  destroy_bar();
  server_.destroy();
  if (event_) CloseHandle(event_);
  if (armed_) CloseHandle(armed_);
  if (made_) CloseHandle(made_);
  // A browser that ran the test keeps its own bars on the real channel.
  client_transfer_names() = saved_names_;
}

bool unit_test_hb_hdlr::create_bar() {
  bar_ = std::make_unique<bar_under_test>();
  RECT rect{0, 0, 204, 700};
  if (!bar_->popup.create(WS_POPUP | WS_VISIBLE | WS_BORDER | WS_SYSMENU, rect, "", nullptr, nullptr))
    return false;
  if (!bar_->child.create(WS_CHILD | WS_VISIBLE, rect, "", bar_->popup.window, nullptr)) return false;
  bar_->popup.host(bar_->child.window);
  HWND dialog = bar_->dialog.create_modeless(bar_->child.window);
  if (!dialog) return false;
  bar_->child.host(dialog);
  MoveWindow(bar_->child.window, 0, 0, 204, 700, TRUE);
  ShowWindow(dialog, SW_SHOW);
  bar_->transfer.send_connect();
  return true;
}

void unit_test_hb_hdlr::destroy_bar() {
  if (!bar_) return;
  if (bar_->popup.window && IsWindow(bar_->popup.window)) DestroyWindow(bar_->popup.window);
  bar_.reset();
}

DWORD WINAPI unit_test_hb_hdlr::watcher(LPVOID context) {
  auto* self = static_cast<unit_test_hb_hdlr*>(context);
  // Signalled at once means no earlier run left it reset: the connection
  // sets it again. Otherwise the case fails at once.
  const bool armed = WaitForSingleObject(self->event_, 0) == WAIT_OBJECT_0;
  SetEvent(self->armed_);
  // The time limit is read from the layer's clock, so that a test can run
  // it on the virtual one.
  const ULONGLONG start = GetTickCount64();
  while (armed) {
    if (WaitForSingleObject(self->event_, watch_slice) == WAIT_OBJECT_0) {
      self->success_ = true;
      break;
    }
    if (GetTickCount64() - start >= connect_timeout) break;
  }
  SetEvent(self->event_);
  // Creating the windows runs loops of its own that would take the quit.
  WaitForSingleObject(self->made_, INFINITE);
  PostThreadMessageA(self->test_thread_, WM_QUIT, 0, 0);
  return 0;
}

HANDLE unit_test_hb_hdlr::start_watcher() {
  HANDLE thread = CreateThread(nullptr, 0, watcher, this, 0, nullptr);
  // The sides are made only once the watcher has taken the event's first
  // state, so that a connection made at creation is not taken for it.
  if (thread) WaitForSingleObject(armed_, INFINITE);
  return thread;
}

void unit_test_hb_hdlr::wait_for_watcher(HANDLE thread) {
  if (!thread) return;
  SetEvent(made_);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

bool unit_test_hb_hdlr::run_case(order sides, again redo, bool (*check)(unit_test_hb_hdlr&)) {
  test_thread_ = GetCurrentThreadId();
  success_ = false;
  server_.ops.ads_plugin = true;
  server_.ops.ac_plugin = true;
  server_.destroy();
  destroy_bar();
  HANDLE thread = start_watcher();
  bool made = sides == order::bar_first ? create_bar() && server_.create()
                                        : server_.create() && create_bar();
  wait_for_watcher(thread);
  if (made && redo != again::none && success_) {
    success_ = false;
    thread = start_watcher();
    made = redo == again::server ? (server_.destroy(), server_.create())
                                 : (destroy_bar(), create_bar());
    wait_for_watcher(thread);
  }
  bool passed = made && success_;
  if (passed && check) passed = check(*this);
  server_.destroy();
  destroy_bar();
  return passed;
}
