// The bar's transfer client against a server window in this process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_waits.h"
#include "ie_plugin_data_transfer.h"
#include "transfer_channel.h"
#include "transfer_server.h"

namespace {

struct received_message {
  UINT message;
  uint32_t sender;
  std::string payload;
};

transfer_server_ops* server_ops = nullptr;
std::vector<received_message> received;

LRESULT CALLBACK server_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message <= WM_USER || message > WM_USER + 36)
    return DefWindowProcA(window, message, wparam, lparam);
  transfer_snapshot s;
  if (!take_transfer_record(server_ops->section(), lparam, &s)) return 0;
  received.push_back(
      {message, s.sender, std::string(reinterpret_cast<const char*>(s.payload), s.length)});
  return 1;
}

std::vector<MSG> posted_to_bar;

LRESULT CALLBACK bar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == idle_search_message)
    posted_to_bar.push_back(MSG{window, message, wparam, lparam, 0, {}});
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_window(const char* class_name, const char* title, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = class_name;
  RegisterClassA(&wc);
  return CreateWindowExA(0, class_name, title, 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

// The client looks for the test server's names while a case runs; the
// process's names are given back after it, for the cases that follow.
class TransferClient : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = client_transfer_names();
    transfer_names& names = client_transfer_names();
    std::strcpy(names.window_class, test_transfer_window_class);
    std::strcpy(names.window_title, test_transfer_window_title);
    std::strcpy(names.section, test_transfer_section_name);
  }
  void TearDown() override { client_transfer_names() = saved_; }

 private:
  transfer_names saved_;
};

// Runs this thread's messages until the server has count messages: each
// comes to its window on this thread.
testing::AssertionResult pump_until(size_t count) {
  const std::string what = std::to_string(count) + " messages at the server";
  return hbtest::pump_until([count] { return received.size() >= count; }, hbtest::kWaitMs, what.c_str());
}

uint32_t u32_of(const std::string& bytes) {
  uint32_t value = 0;
  if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
  return value;
}

}  // namespace

TEST_F(TransferClient, WithoutServerNothingIsSentAndTheIdleTickAsksTheDialogToSearch) {
  received.clear();
  idle_thread idle(50, "client_no_server");
  HWND bar = make_window("client_bar", "", bar_proc);
  ie_plugin_data_transfer client(&idle);
  client.set_own_window(bar);
  EXPECT_FALSE(client.send_server_msg(WM_USER + 2, "\2\0\0\0", 4));
  client.on_idle();
  client.on_idle();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  ASSERT_EQ(posted_to_bar.size(), 1u) << "one search request outstanding";

  transfer_server_ops ops;
  server_ops = &ops;
  ASSERT_TRUE(ops.open_section(test_transfer_section_name));
  HWND server = make_window(test_transfer_window_class, test_transfer_window_title, server_proc);
  ASSERT_NE(server, nullptr);
  client.set_site_window(reinterpret_cast<HWND>(uintptr_t{0x1234}));
  client.search_from_idle();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(u32_of(received[0].payload), 0x1234u);
  EXPECT_EQ(received[0].sender, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bar)));
  DestroyWindow(server);
  DestroyWindow(bar);
}

TEST_F(TransferClient, DialogRequestsLeaveTheCallerAndArriveInOrder) {
  received.clear();
  transfer_server_ops ops;
  server_ops = &ops;
  ASSERT_TRUE(ops.open_section(test_transfer_section_name));
  HWND server = make_window(test_transfer_window_class, test_transfer_window_title, server_proc);
  idle_thread idle(50, "client_requests");
  {
    ie_plugin_data_transfer client(&idle);
    ASSERT_EQ(received.size(), 1u) << "the client connects when it is made";
    // The requests are sent by a show thread while this thread stays free
    // to serve the server window.
    client.show_ad_string_props();
    client.show_site_props("site.example:8080");
  }
  // The client is gone; its show thread still delivers.
  ASSERT_TRUE(pump_until(3));
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].message, static_cast<UINT>(WM_USER + 6));
  EXPECT_EQ(received[1].payload, "");
  EXPECT_EQ(received[2].message, static_cast<UINT>(WM_USER + 15));
  EXPECT_EQ(received[2].payload, std::string("site.example:8080", 18));
  DestroyWindow(server);
}

TEST_F(TransferClient, HostsUpTo259CharactersGoAndLongerOnesAreRefused) {
  received.clear();
  transfer_server_ops ops;
  server_ops = &ops;
  ASSERT_TRUE(ops.open_section(test_transfer_section_name));
  HWND server = make_window(test_transfer_window_class, test_transfer_window_title, server_proc);
  idle_thread idle(50, "client_hosts");
  ie_plugin_data_transfer client(&idle);
  received.clear();
  const std::string fits(259, 'h'), too_long(260, 'h');
  client.add_to_except(fits.c_str());
  client.add_to_except(too_long.c_str());
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].payload.size(), 260u);
  DestroyWindow(server);
}
