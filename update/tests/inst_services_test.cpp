// The install scripts' services and drivers: created, found, stopped and
// deleted through the service manager, the stop wait bounded on the
// layer's clock, and the registry forms of Windows 9x.
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>

#include <windows.h>
#include <winsvc.h>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

class InstServices : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().write_log = false;
    clear_errors();
    current_run() = run_state{};
    scm_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(scm_, nullptr);
  }
  void TearDown() override {
    HbSetReportedVersion(0, 0, 0);
    if (scm_) CloseServiceHandle(scm_);
    current_run() = run_state{};
    settings().write_log = true;
    clear_errors();
  }
  inst_system make(bool nt) {
    inst_system_context context;
    context.install_dir = [] { return std::string("C:\\Harbelt\\"); };
    context.nt = nt;
    context.scm = scm_;
    return inst_system(std::move(context));
  }
  std::string binary_of(const char* name) {
    SC_HANDLE service = OpenServiceA(scm_, name, SERVICE_QUERY_CONFIG);
    if (!service) return "<missing>";
    char buffer[4096];
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    DWORD needed = 0;
    std::string path = QueryServiceConfigA(service, config, sizeof buffer, &needed)
                           ? config->lpBinaryPathName
                           : "";
    CloseServiceHandle(service);
    return path;
  }
  bool exists(const char* name) {
    SC_HANDLE service = OpenServiceA(scm_, name, SERVICE_QUERY_STATUS);
    if (service) CloseServiceHandle(service);
    return service != nullptr;
  }
  // Runs the call on its own thread while this one moves the layer's
  // clock; answers the call's result and the virtual time it took.
  template <typename Call>
  std::pair<bool, ULONGLONG> with_clock(Call call) {
    HbClockSetVirtual(TRUE);
    const ULONGLONG start = HbClockNow();
    std::atomic<bool> done{false};
    bool result = false;
    // A call the moving clock never ends would hold the loop below.
    hbtest::wait_guard guard(hbtest::kWaitMs, "a service call on the moving clock");
    std::thread worker([&] {
      result = call();
      done = true;
    });
    while (!done) {
      HbClockAdvance(100);
      SwitchToThread();
    }
    worker.join();
    const ULONGLONG took = HbClockNow() - start;
    HbClockSetVirtual(FALSE);
    return {result, took};
  }
  SC_HANDLE scm_ = nullptr;
};

TEST_F(InstServices, FirewallServiceInstalledOnceAndRemoved) {
  inst_system system = make(true);
  EXPECT_FALSE(system.SysTarnelUninstall());
  EXPECT_TRUE(system.SysTarnelInstall());
  EXPECT_EQ(binary_of("HarbeltFirewall"), "C:\\Harbelt\\harbelt.exe");
  EXPECT_FALSE(system.SysTarnelInstall());
  EXPECT_TRUE(system.SysTarnelUninstall());
  HbRestartMachine();
  EXPECT_FALSE(exists("HarbeltFirewall"));
}

// The driver's file is in the "2000" folder from Windows 2000 on; a driver
// that exists already is not created again.
TEST_F(InstServices, KernelDriverFolderByVersion) {
  inst_system system = make(true);
  HbSetReportedVersion(4, 0, VER_PLATFORM_WIN32_NT);
  EXPECT_TRUE(system.SysPktdrvInstall());
  EXPECT_EQ(binary_of("PKTDRV"), "C:\\Harbelt\\PKTDRVNT.SYS");
  EXPECT_FALSE(system.SysPktdrvInstall());
  EXPECT_TRUE(system.SysPktdrvUninstall());
  HbRestartMachine();
  ASSERT_FALSE(exists("PKTDRV"));

  HbSetReportedVersion(5, 1, VER_PLATFORM_WIN32_NT);
  EXPECT_TRUE(system.SysPktdrvInstall());
  EXPECT_EQ(binary_of("PKTDRV"), "C:\\Harbelt\\2000\\PKTDRVNT.SYS");
}

TEST_F(InstServices, PluginDrivers) {
  inst_system system = make(true);
  EXPECT_TRUE(system.SysPktdrvPluginInstall("hbplug.sys"));
  EXPECT_EQ(binary_of("hbplug.sys"), "C:\\Harbelt\\hbplug.sys");
  // A second creation fails and still answers true.
  EXPECT_TRUE(system.SysPktdrvPluginInstall("hbplug.sys"));
  EXPECT_TRUE(system.SysPktdrvPluginUninstall("hbplug.sys"));
  EXPECT_FALSE(system.SysPktdrvPluginUninstall("never-installed.sys"));
}

// A stop that takes 2 s is waited for; one that never ends gives up after
// 30 s of the clock with false.
TEST_F(InstServices, StopWaitsAreBounded) {
  inst_system system = make(true);
  for (const char* name : {"slow.sys", "stuck.sys"}) {
    ASSERT_TRUE(system.SysPktdrvPluginInstall(name));
    SC_HANDLE service = OpenServiceA(scm_, name, SERVICE_ALL_ACCESS);
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    CloseServiceHandle(service);
  }
  HbSetServiceStopTime("slow.sys", 2000);
  HbSetServiceStopTime("stuck.sys", INFINITE);

  auto [slow, slow_took] = with_clock([&] { return system.SysPktdrvPluginUninstall("slow.sys"); });
  EXPECT_TRUE(slow);
  EXPECT_GE(slow_took, 2000u);

  auto [stuck, stuck_took] =
      with_clock([&] { return system.SysPktdrvPluginUninstall("stuck.sys"); });
  EXPECT_FALSE(stuck);
  EXPECT_GE(stuck_took, 30000u);
  // Marked for deletion all the same: it goes at the restart.
  HbRestartMachine();
  EXPECT_FALSE(exists("stuck.sys"));
}

TEST_F(InstServices, Windows9xKeepsDriversAndServiceInRegistry) {
  inst_system system = make(false);
  // Without the RunServices key the service cannot be registered.
  EXPECT_FALSE(system.SysTarnelInstall());
  EXPECT_FALSE(current_run().restart_needed);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_TRUE(system.SysTarnelInstall());
  EXPECT_TRUE(current_run().restart_needed);
  char text[256] = {};
  DWORD size = sizeof text;
  ASSERT_EQ(RegQueryValueExA(key, "Harbelt Firewall", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(text, "C:\\Harbelt\\harbelt.exe /service");
  EXPECT_TRUE(system.SysTarnelUninstall());
  size = sizeof text;
  EXPECT_NE(RegQueryValueExA(key, "Harbelt Firewall", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);

  current_run().restart_needed = false;
  EXPECT_TRUE(system.SysPktdrvInstall());
  const char* vxd = "SYSTEM\\CurrentControlSet\\Services\\VxD\\PKTDRV95";
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, vxd, 0, KEY_READ, &key), ERROR_SUCCESS);
  size = sizeof text;
  ASSERT_EQ(
      RegQueryValueExA(key, "StaticVxD", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
      ERROR_SUCCESS);
  RegCloseKey(key);
  // The file is not there, so its path stays long.
  EXPECT_STREQ(text, "C:\\Harbelt\\PKTDRV95.VXD");
  EXPECT_TRUE(system.SysPktdrvUninstall());
  EXPECT_TRUE(current_run().restart_needed);
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, vxd, 0, KEY_READ, &key), ERROR_SUCCESS);
  // The plug-in drivers are NT-only.
  EXPECT_TRUE(system.SysPktdrvPluginInstall("hbplug.sys"));
  EXPECT_FALSE(exists("hbplug.sys"));
}

}  // namespace
