// The engine as the host's plug-in: its commands and their results, the
// host side started once by command 81, the five host messages with their
// alerts, notifications and forwarding to this process's log views.
#include <cstring>
#include <string>
#include <vector>

#include "cleaner/db_cleaner.h"
#include "engine_fixture.h"
#include "engine_resources.h"
#include "fake_host.h"
#include "hb_test.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/window_names.h"
#include "log_access/channel_section.h"
#include "plugin_face/engine_messages.h"
#include "plugin_face/plugin_face.h"

// The codes are what hosts and plug-ins of other builds exchange: pinned
// here, apart from the headers that name them.
static_assert(plugin_command::attach == 0 && plugin_command::detach == 1 && plugin_command::get_plugin_id == 36 &&
              plugin_command::get_plugin_info == 37);
static_assert(engine_plugin_command::dialog_parent == 4 && engine_plugin_command::notify_window == 81);
static_assert(engine_command::repair_dialog == 336 && engine_command::cleanup_settings == 337 &&
              engine_command::test_clean == 338 && command_data::window == 4);
static_assert(engine_notify::logs_opened == 10000 && engine_notify::logs_closed == 10001);
static_assert(host_query::open_help_link == 20 && host_query::register_callback == 29 &&
              host_query::unregister_callback == 30);

namespace enginetest {
namespace {

std::vector<UINT>& view_messages() {
  static std::vector<UINT> list;
  return list;
}
LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= 0xC000) view_messages().push_back(msg);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class PluginFaceTest : public Engine {
 protected:
  void SetUp() override {
    // The host side starts once per process; each case has its own engine
    // (the fixture resets the engine's process-wide state).
    Engine::SetUp();
    open();
    ASSERT_EQ(plugin()->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0), 1);
  }
  void TearDown() override {
    for (HWND w : windows) DestroyWindow(w);
    Engine::TearDown();
  }
  harbelt_plugin* plugin() { return static_cast<harbelt_plugin*>(db.get()); }
  void register_client() {
    uint32_t client[6] = {1, 0, 0, 0, 0, 1};
    db->register_client(client);
  }
  HWND make_window(const char* title, HWND parent = nullptr) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = view_proc;
    wc.lpszClassName = "plugin_face_view";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "plugin_face_view", title, parent ? WS_CHILD : 0, 0, 0, 0, 0, parent, nullptr,
                             nullptr, nullptr);
    if (!parent) windows.push_back(w);
    return w;
  }
  // Starts the host side with a notify window.
  void start_host_side() {
    register_client();
    HWND notify = make_window(notify_window_title);
    ASSERT_EQ(plugin()->command(plugin_command_set, engine_plugin_command::notify_window, &notify, 0), 1);
  }
  uint32_t message_of(int index) {
    for (auto& [id, r] : host.registrations)
      if (id == index + 1) return r.message;
    return 0;
  }

  fake_host host;
  std::vector<HWND> windows;
};

TEST_F(PluginFaceTest, Commands) {
  GUID id{};
  EXPECT_EQ(plugin()->command(plugin_command_set, plugin_command::get_plugin_id, &id, 0), 1);
  EXPECT_EQ(std::memcmp(&id, &engine_plugin_id, sizeof id), 0);

  char short_name[3] = {}, title[64] = {};
  plugin_info_record info(short_name, sizeof short_name, title, sizeof title);
  EXPECT_EQ(plugin()->command(plugin_command_set, plugin_command::get_plugin_info, &info, 0), 1);
  EXPECT_STREQ(short_name, "Da");  // cut to the buffer, NUL included
  EXPECT_STREQ(title, "Data Management");
  EXPECT_EQ(std::memcmp(&info.id, &engine_plugin_id, sizeof id), 0);
  EXPECT_EQ(info.value, 25u);
  EXPECT_EQ(plugin()->command(plugin_command_set, plugin_command::get_plugin_info, nullptr, 0), 0);

  HWND parent = make_window("parent");
  EXPECT_EQ(plugin()->command(plugin_command_set, engine_plugin_command::dialog_parent, &parent, 0), 1);
  EXPECT_EQ(db->dialog_parent, parent);
  EXPECT_EQ(plugin()->command(plugin_command_set, 99, nullptr, 0), 0);
  EXPECT_EQ(plugin()->command(engine_plugin_id, engine_command::repair_dialog, &parent, 3), 0);  // wrong data type
  EXPECT_EQ(plugin()->command(engine_plugin_id, 339, nullptr, 0), 0);
  EXPECT_EQ(plugin()->command(IID_harbelt_log, plugin_command::get_plugin_id, &id, 0), 0);
  EXPECT_EQ(plugin()->query_interface(IID_harbelt_log), nullptr);
}

TEST_F(PluginFaceTest, HostSideNeedsARegisteredClientAndStartsOnce) {
  HWND notify = make_window(notify_window_title);
  EXPECT_EQ(plugin()->command(plugin_command_set, engine_plugin_command::notify_window, &notify, 0), 0);
  EXPECT_TRUE(host.queries.empty());

  register_client();
  EXPECT_EQ(plugin()->command(plugin_command_set, engine_plugin_command::notify_window, &notify, 0), 1);
  EXPECT_EQ(db->host_window, notify);
  // Five host messages, then the two of the log access.
  EXPECT_EQ(host.registrations.size(), 7u);
  EXPECT_EQ(read_message_number(published_names::open_logs), message_of(0));
  EXPECT_EQ(read_message_number(published_names::close_logs_viewer), message_of(3));
  EXPECT_EQ(host_messages().run_thread.load(), static_cast<int32_t>(message_of(4)));
  EXPECT_TRUE(static_cast<db_cleaner*>(db->get_cleaner())->is_enabled());

  EXPECT_EQ(plugin()->command(plugin_command_set, engine_plugin_command::notify_window, &notify, 0), 1);
  EXPECT_EQ(host.registrations.size(), 7u);  // not again
  HWND none = nullptr;
  EXPECT_EQ(plugin()->command(plugin_command_set, engine_plugin_command::notify_window, &none, 0), 1);

  // Detach withdraws every registration and closes the connection.
  EXPECT_EQ(plugin()->command(plugin_command_set, plugin_command::detach, nullptr, 0), 1);
  EXPECT_TRUE(host.registrations.empty());
  EXPECT_EQ(read_message_number(published_names::open_logs), -1);
  EXPECT_FALSE(db->is_connected());
}

TEST_F(PluginFaceTest, ASecondObjectThatDetachesKeepsTheFirstOnesRegistrations) {
  start_host_side();
  ASSERT_EQ(host.registrations.size(), 7u);
  {
    database second;
    harbelt_plugin* other = &second;
    ASSERT_EQ(other->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0), 1);
    EXPECT_EQ(other->command(plugin_command_set, plugin_command::detach, nullptr, 0), 1);
  }
  EXPECT_EQ(host.registrations.size(), 7u);
  EXPECT_EQ(read_message_number(published_names::open_logs), message_of(0));
  // The first one's detach withdraws its own.
  EXPECT_EQ(plugin()->command(plugin_command_set, plugin_command::detach, nullptr, 0), 1);
  EXPECT_TRUE(host.registrations.empty());
}

TEST_F(PluginFaceTest, CloseAndOpenMessagesAlertNotifyAndForward) {
  use_engine_resources();  // the alert's texts and icon
  start_host_side();
  HWND view = make_window("outer");
  make_window("HB_LOG_DATA_GRID", view);
  set_ini("Cleaner", "ShowAlert", "yes");
  view_messages().clear();

  ASSERT_TRUE(host.deliver(message_of(1)));  // msg_close_logs
  ASSERT_EQ(host.alerts.shown.size(), 1u);
  const shown_alert& alert = host.alerts.shown[0];
  EXPECT_EQ(alert.size, sizeof(alert_record));
  EXPECT_EQ(alert.mask, 7u);
  EXPECT_EQ(alert.title, "Harbelt Firewall Log Cleaner");
  EXPECT_EQ(alert.text, "The logs are being cleaned up. They will open again when the cleanup is done.");
  EXPECT_EQ(std::memcmp(&alert.id, &cleaner_alert_id, sizeof(GUID)), 0);
  EXPECT_EQ(alert.context, db->get_cleaner());
  EXPECT_EQ(alert.flag, 1u);
  // The group's 16 x 16 entry with the most bits, with its alpha channel.
  EXPECT_EQ(alert.icon_width, 16);
  EXPECT_EQ(alert.icon_height, 16);
  EXPECT_EQ(alert.icon_bits, 32);
  EXPECT_TRUE(alert.icon_partial_alpha);
  ASSERT_EQ(host.notifications.size(), 1u);
  EXPECT_EQ(host.notifications[0].code, engine_notify::logs_closed);
  EXPECT_EQ(std::memcmp(&host.notifications[0].command_set, &engine_plugin_id, sizeof(GUID)), 0);
  EXPECT_EQ(view_messages(), std::vector<UINT>{message_of(1)});

  ASSERT_TRUE(host.deliver(message_of(0)));  // msg_open_logs
  ASSERT_EQ(host.notifications.size(), 2u);
  EXPECT_EQ(host.notifications[1].code, engine_notify::logs_opened);
  EXPECT_EQ(host.notifications[1].data, std::string("\1\0\0\0", 4));
  ASSERT_EQ(host.alerts.withdrawn.size(), 1u);
  EXPECT_EQ(std::memcmp(&host.alerts.withdrawn[0], &cleaner_alert_id, sizeof(GUID)), 0);
  EXPECT_EQ(view_messages().size(), 2u);

  // Without ShowAlert the host and the views are still told.
  set_ini("Cleaner", "ShowAlert", "no");
  ASSERT_TRUE(host.deliver(message_of(1)));
  EXPECT_EQ(host.alerts.shown.size(), 1u);
  EXPECT_EQ(host.notifications.back().code, engine_notify::logs_closed);
  EXPECT_EQ(view_messages().size(), 3u);
}

TEST_F(PluginFaceTest, ForwardingReachesALogViewOfAnotherProcess) {
  start_host_side();
  const std::string results = folder + "view.txt";
  HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, "plugin_face_view_ready");
  std::string line = hbtest::test_dir() + "/log_view_window plugin_face_view_ready " + results;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HANDLE started[2] = {ready, pi.hProcess};
  ASSERT_EQ(WaitForMultipleObjects(2, started, FALSE, 20000), WAIT_OBJECT_0);

  ASSERT_TRUE(host.deliver(message_of(1)));  // msg_close_logs, forwarded to every view
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(hbtest::read_file(results), "message " + std::to_string(message_of(1)) + "\n");
  TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(ready);
}

TEST_F(PluginFaceTest, ViewerMessagesStopAndRestartTheCleaner) {
  start_host_side();
  auto* cleaner = static_cast<db_cleaner*>(db->get_cleaner());
  ASSERT_TRUE(host.deliver(message_of(3)));  // msg_close_logs_viewer
  EXPECT_EQ(cleaner->sql_state(), 0);
  EXPECT_EQ(host.notifications.back().code, engine_notify::logs_closed);
  EXPECT_TRUE(host.notifications.back().data.empty());
  ASSERT_TRUE(host.deliver(message_of(2)));  // msg_open_logs_viewer
  cleaner->join_info_thread();
  EXPECT_EQ(cleaner->info_state(), 2);
  EXPECT_EQ(host.notifications.back().code, engine_notify::logs_opened);
  EXPECT_TRUE(host.notifications.back().data.empty());
}

}  // namespace
}  // namespace enginetest
