// The server side: states pushed in their order, clients, broadcasts.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_waits.h"
#include "transfer_channel.h"
#include "transfer_server.h"

namespace {

// Runs transfer_server_ops against windows made in the test process. make_bar's windows run
// bar_proc, which reads the announced record from the section of the ops that server points to and
// appends message and value to seen; the tests then compare seen with what was set. Each test
// therefore points server at its own ops before the first send. seen is shared too, so the later
// tests clear it just before the sends they check.
transfer_server_ops* server = nullptr;
std::vector<std::pair<UINT, uint32_t>> seen;

// A bar's window: takes each state record and answers 1.
LRESULT CALLBACK bar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message < WM_USER + 1 || message > WM_USER + 36)
    return DefWindowProcA(window, message, wparam, lparam);
  // A message without a state index has no record behind it; its value comes in wParam.
  if (transfer_state_index(message) < 0) {
    seen.emplace_back(message, static_cast<uint32_t>(wparam));
    return 1;
  }
  transfer_snapshot s;
  uint32_t value = 0;
  // The sender has already released the mutex, so it can be locked here. Answering 0 makes the
  // sender write the record again under a new tag.
  if (!take_transfer_record(server->section(), lparam, &s) || !snapshot_u32(s, &value)) return 0;
  EXPECT_EQ(s.sender, 0u);
  seen.emplace_back(message, value);
  return 1;
}

HWND make_bar() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = bar_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "server_test_bar";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "server_test_bar", "", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

}  // namespace

TEST(TransferServer, PushesTheSixteenStatesInTheirOrder) {
  transfer_server_ops ops;
  server = &ops;
  ASSERT_TRUE(ops.open_section("srv_push"));
  // States 0, 3, 6, 9, 12 and 15 get 0 and the other ten get 2, so a value sent under the wrong
  // message can show up as a mismatch.
  for (int i = 0; i < transfer_state_count; ++i) ASSERT_TRUE(ops.set_state(i, i % 3 ? 2 : 0));
  EXPECT_FALSE(ops.set_state(16, 2));
  EXPECT_FALSE(ops.set_state(-1, 2));
  HWND bar = make_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(ops.push_states(bar));
  const UINT order[] = {1026, 1027, 1028, 1033, 1034, 1035, 1036, 1037,
                        1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055};
  ASSERT_EQ(seen.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(seen[i].first, order[i]) << i;
    EXPECT_EQ(seen[i].second, ops.state(transfer_state_index(order[i]))) << i;
  }
  DestroyWindow(bar);
}

TEST(TransferServer, ClientsAndBroadcasts) {
  transfer_server_ops ops;
  server = &ops;
  ASSERT_TRUE(ops.open_section("srv_clients"));
  EXPECT_TRUE(ops.send_broadcast(WM_USER + 18, 0, 0)) << "an empty list answers true";
  HWND first = make_bar(), second = make_bar();
  ops.add_client(first);
  ops.add_client(second);
  // Adding the same window again changes nothing, so the list stays at two.
  ops.add_client(first);
  EXPECT_EQ(ops.clients().size(), 2u);
  EXPECT_TRUE(ops.is_client(second));
  seen.clear();
  ops.ads_plugin = true;
  // A null window turns this into two broadcasts. Message +34 carries 1 because ads_plugin was
  // set, +35 carries 0 because ac_plugin kept its default.
  ops.send_plugin_presence(nullptr);
  // Last client first, the ads plug-in's message before the other's.
  const std::vector<std::pair<UINT, uint32_t>> expected = {
      {WM_USER + 34, 1}, {WM_USER + 34, 1}, {WM_USER + 35, 0}, {WM_USER + 35, 0}};
  EXPECT_EQ(seen, expected);
  ops.remove_client(second);
  EXPECT_FALSE(ops.is_client(second));
  EXPECT_TRUE(ops.is_client(first));
  DestroyWindow(first);
  DestroyWindow(second);
}

// A bar whose thread stopped serving its windows: every send to it gives up
// instead of holding the server's thread.
TEST(TransferServer, HungBarDoesNotHoldTheServer) {
  transfer_server_ops ops;
  server = &ops;
  ASSERT_TRUE(ops.open_section("server_hung"));
  HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND bar = nullptr;
  // A window belongs to the thread that created it: sends from the test's thread need this one to
  // handle messages, and only this one can destroy the window.
  std::thread browser([&] {
    bar = make_bar();
    SetEvent(created);
    // Hung: its queue is not looked at.
    EXPECT_TRUE(hbtest::wait_signalled(release, hbtest::kWaitMs, "the test to let the bar go"));
    DestroyWindow(bar);
  });
  ASSERT_TRUE(hbtest::wait_signalled(created, hbtest::kWaitMs, "the bar's window"));
  HbSetHungTimeout(0);
  ops.add_client(bar);
  seen.clear();
  // push_states answers true although no record was taken; send_refresh and send_broadcast report
  // the missing answer as false.
  EXPECT_TRUE(ops.push_states(bar));
  ops.send_plugin_presence(bar);
  EXPECT_FALSE(ops.send_refresh(bar));
  EXPECT_FALSE(ops.send_broadcast(WM_USER + 18, 0, 0));
  EXPECT_TRUE(seen.empty());
  HbSetHungTimeout(5000);
  // The thread waits on release, so it is signalled before the join, and both handles are closed
  // only once the thread has ended.
  SetEvent(release);
  browser.join();
  CloseHandle(created);
  CloseHandle(release);
}
