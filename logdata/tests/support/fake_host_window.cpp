// The notify window of the tests' fake host.
#include "fake_host.h"

#include "interfaces/window_names.h"

namespace enginetest {

namespace {

fake_host* window_host = nullptr;

LRESULT CALLBACK notify_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (window_host && msg >= 0xC000 && window_host->deliver(msg)) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

fake_host_window::fake_host_window(fake_host& host) {
  window_host = &host;
  WNDCLASSA wc{};
  wc.lpfnWndProc = notify_proc;
  wc.lpszClassName = "fake_host_window";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, "fake_host_window", notify_window_title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr);
}

fake_host_window::~fake_host_window() {
  if (window_) DestroyWindow(window_);
  window_host = nullptr;
}

}  // namespace enginetest
