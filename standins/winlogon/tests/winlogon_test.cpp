// winlogon plays sessions against a registered package that records its
// calls: each session's exports in order, and --hold keeping the package's
// named event alive for another process.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <string>

#include <windows.h>

#include "hb_test.h"
#include "interfaces/winlogon_notify.h"

namespace {

class Winlogon : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify\\testpkg", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string dll = hbtest::test_dir() + "/notify_package.dll";
    set(key, "DllName", dll);
    set(key, "StartShell", "on_start_shell");
    set(key, "IsLogoffOk", "on_logoff_ok");
    set(key, "Logoff", "on_logoff");
    set(key, "Shutdown", "on_shutdown");
    RegCloseKey(key);
    std::remove(log().c_str());
  }
  static void set(HKEY key, const char* name, const std::string& value) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
  }
  static std::string log() { return hbtest::root_dir() + "/notify_package.log"; }
  static std::string program() { return hbtest::out_dir() + "/winlogon"; }
};

TEST_F(Winlogon, EachSessionCallsItsExportsInOrder) {
  const std::string info = " " + std::to_string(sizeof(WLX_NOTIFICATION_INFO)) + " User WinSta0 callback\n";
  const struct {
    const char* session;
    std::string calls;
    std::string printed;
  } cases[] = {
      {"logon", "on_start_shell" + info, "StartShell: on_start_shell\nsession done\n"},
      {"logoff", "on_logoff_ok" + info + "on_logoff" + info,
       "IsLogoffOk: on_logoff_ok\nLogoff: on_logoff\nsession done\n"},
      {"shutdown", "on_logoff_ok" + info + "on_shutdown" + info,
       "IsLogoffOk: on_logoff_ok\nShutdown: on_shutdown\nsession done\n"},
  };
  for (const auto& c : cases) {
    std::remove(log().c_str());
    auto r = hbtest::run_program({program(), "testpkg", c.session}, hbtest::this_environment());
    EXPECT_EQ(r.code, 0) << c.session << r.output;
    EXPECT_EQ(r.output, c.printed) << c.session;
    EXPECT_EQ(hbtest::read_file(log()), c.calls) << c.session;
  }
  auto r = hbtest::run_program({program(), "nopkg", "logon"}, hbtest::this_environment());
  EXPECT_EQ(r.code, 3);
}

TEST_F(Winlogon, HoldKeepsThePackageLoadedUntilStopped) {
  hbtest::running_program winlogon;
  ASSERT_TRUE(winlogon.start({program(), "testpkg", "logon", "--hold"}));
  ASSERT_TRUE(winlogon.read_until("session done"));
  HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, "notify_package_event");
  EXPECT_NE(event, nullptr) << "the package's event lives on with the held session";
  if (event) CloseHandle(event);
  winlogon.send_signal(SIGTERM);
  EXPECT_EQ(winlogon.wait(), 128 + SIGTERM);
}

}  // namespace
