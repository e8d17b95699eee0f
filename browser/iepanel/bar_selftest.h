// The bar's built-in self-test: the pane dialog and its transfer client in
// test windows against a server double, the channel switched to its test
// names so that a running host is not disturbed. Reached through the
// module's get_test_collection.
#pragma once

#include <atomic>
#include <memory>

#include <windows.h>

#include "log_context.h"
#include "plugin_fw/selftest/unit_test_impl.h"
#include "selftest_windows.h"
#include "transfer_connection.h"

struct bar_under_test;

class unit_test_hb_hdlr : public unit_test_impl {
 public:
  // How long a case waits for the bar to connect.
  static constexpr DWORD connect_timeout = 5000;
  // How often the watcher looks at the clock while it waits.
  static constexpr DWORD watch_slice = 50;

  unit_test_hb_hdlr();
  ~unit_test_hb_hdlr() override;

  unit_test_transfer_wnd& server() { return server_; }
  HANDLE test_event() const { return event_; }

  enum class order { bar_first, server_first };
  enum class again { none, server, bar };
  // One case: both sides made, the connection waited for, then check.
  bool run_case(order sides, again redo, bool (*check)(unit_test_hb_hdlr&));
  bar_under_test& bar() { return *bar_; }

 private:
  bool create_bar();
  void destroy_bar();
  HANDLE start_watcher();
  void wait_for_watcher(HANDLE thread);
  static DWORD WINAPI watcher(LPVOID self);

  unit_test_transfer_wnd server_;
  std::unique_ptr<bar_under_test> bar_;
  transfer_names saved_names_{};
  HANDLE event_ = nullptr;
  HANDLE armed_ = nullptr;
  HANDLE made_ = nullptr;
  DWORD test_thread_ = 0;
  std::atomic<bool> success_{false};
  log_context trace_;
};

unit_test_collection* make_bar_test_collection();
