// The self-test's windows: the server double of the browser plug-in
// manager ("test_transferwnd") and the parent windows that host the bar
// under test.
#pragma once

#include <atomic>

#include <windows.h>

#include "log_context.h"
#include "transfer_server.h"
#include "ui/win_impl.h"

inline constexpr const char* unit_test_event_name = "unit_test_event";

// The server side of the channel in miniature, on the test's thread.
class unit_test_transfer_wnd {
 public:
  unit_test_transfer_wnd();
  ~unit_test_transfer_wnd();

  bool create();
  void destroy();
  HWND window() const { return window_; }

  transfer_server_ops ops;
  // A double that takes connections without answering them (the test's own
  // check of a bar that never connects).
  std::atomic<bool> mute{false};

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT message_handler(UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  log_context trace_;
};

bool register_transfer_wnd_class();

// Keeps its one hosted window at its own size.
class unit_test_parent_wnd : public win_impl {
 public:
  void host(HWND hosted) { hosted_ = hosted; }
  LRESULT on_size(int width, int height, UINT size_type) override;

 private:
  HWND hosted_ = nullptr;
};
