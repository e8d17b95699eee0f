// The transfers' test fixture: server, settings and the recording window.
#include "transfer_fixture.h"

#include <hb_test.h>
#include <hb_testing.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/transfer/internet_session.h"

namespace transfertest {

void transfer_test::SetUp() {
  folder_ = hbtest::make_temp_dir("served");
  std::filesystem::create_directories(folder_ + "/update");
  download_dir_ = hbtest::make_temp_dir("downloads") + "/";
  engine_settings& s = settings();
  s.write_log = false;
  s.server = "updates.test";
  s.server_dir = "/update";
  s.download_dir = download_dir_;
  s.settings_path = download_dir_ + "update.ini";
  s.retry_count = 5;
  s.auto_proxy = false;
  s.use_proxy = false;
  s.proxy_authorization = false;
  s.proxy_user.clear();
  s.proxy_password.clear();
  current_run() = run_state{};
  current_run().no_net_check = true;
  clear_errors();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = window_proc;
  wc.lpszClassName = "transfer_test_window";
  wc.hInstance = GetModuleHandleA(nullptr);
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                            wc.hInstance, nullptr);
  ASSERT_NE(window_, nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void transfer_test::TearDown() {
  DestroyWindow(window_);
  server_.stop();
  HbInternetConnectTo(nullptr, nullptr);
}

void transfer_test::start(updserver::options o, int protocol) {
  o.folder = folder_;
  std::string reason;
  ASSERT_TRUE(server_.start(o, reason)) << reason;
  ports_ = server_.bound();
  engine_settings& s = settings();
  s.protocol = protocol;
  if (ports_.http > 0)
    HbInternetConnectTo("updates.test:80", ("127.0.0.1:" + std::to_string(ports_.http)).c_str());
  if (ports_.https > 0)
    HbInternetConnectTo("updates.test:443", ("127.0.0.1:" + std::to_string(ports_.https)).c_str());
  if (ports_.ftp > 0) {
    s.port = 21;
    HbInternetConnectTo("updates.test:21", ("127.0.0.1:" + std::to_string(ports_.ftp)).c_str());
  }
  ASSERT_TRUE(open_internet());
  apply_proxy_settings();
}

LRESULT CALLBACK transfer_test::window_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  auto* self = reinterpret_cast<transfer_test*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_TRANSFER_REPORT: {
      const auto* r = reinterpret_cast<const http_report*>(lparam);
      seen_report seen{r->status,
                       r->severity,
                       r->flags,
                       r->kind,
                       r->position,
                       r->string_id,
                       (r->flags & report_text) && r->text ? r->text : ""};
      self->reports_.push_back(seen);
      self->on_report_(seen);
      return 0;
    }
    case WM_TRANSFER_ASK:
      self->questions_.push_back(static_cast<UINT>(wparam));
      EXPECT_EQ(static_cast<UINT>(lparam), UINT(MB_YESNO | MB_ICONQUESTION));
      return self->ask_answer_;
    case WM_TRANSFER_CREDENTIALS:
      self->credential_asks_.push_back(wparam);
      return self->on_credentials_();
    default: return DefWindowProcA(window, message, wparam, lparam);
  }
}

void transfer_test::run(file_downloader& d) {
  d.window_to_notify = window_;
  ASSERT_TRUE(d.start_thread());
  HANDLE worker = d.thread;
  MSG msg;
  const bool virtual_clock = HbClockIsVirtual();
  // Real time, also while this thread moves the layer's clock.
  using steady = std::chrono::steady_clock;
  const steady::time_point end = steady::now() + std::chrono::milliseconds(hbtest::kWaitMs);
  for (;;) {
    while (steady::now() < end && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (WaitForSingleObject(worker, 0) == WAIT_OBJECT_0) break;
    if (steady::now() >= end) {
      ADD_FAILURE() << "gave up after " << hbtest::kWaitMs << " ms waiting for the download worker's end";
      break;
    }
    if (!virtual_clock) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - steady::now()).count();
      MsgWaitForMultipleObjects(1, &worker, FALSE, static_cast<DWORD>(std::max<long long>(left, 0)), QS_ALLINPUT);
      continue;
    }
    // A step of a pause waits on the clock this thread moves.
    if (HbWaitsAsleepOn(d.stop_event)) HbClockAdvance(100);
    SwitchToThread();
  }
  d.stop_thread();
}

bool transfer_test::traced(const std::string& text) const {
  for (const error_entry& e : error_entries())
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

bool transfer_test::reported(int status, int severity) const {
  for (const seen_report& r : reports_)
    if (r.status == status && r.severity == severity) return true;
  return false;
}

int transfer_test::count_status(int status) const {
  int n = 0;
  for (const seen_report& r : reports_)
    if (r.status == status && !(r.flags & report_string_id)) ++n;
  return n;
}

}  // namespace transfertest
