// logonhook as Winlogon loads it: sessions played by the winlogon stand-in
// in a process of their own against the machine's service manager, the
// log-off signal seen from the test's process and from the firewall
// service, the trace file only with its flag, and the signal's access list.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"

namespace {

namespace fs = std::filesystem;

// Fixture that lays out a private install folder, registers the library under Winlogon's Notify
// key and opens the service manager. The tests then play sessions through play() and read back
// what the library wrote with traced().
class Logonhook : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = hbtest::make_temp_dir("inst") + "/";
    fs::copy_file(fs::path(hbtest::out_dir()) / "logonhook.dll", folder + "logonhook.dll");
    fs::create_directory(folder + "log");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(
                  HKEY_LOCAL_MACHINE,
                  "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify\\logonhook", 0,
                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The value names are events and the data the exported handler for each; DllName carries the
    // full path into the temporary folder, so the copy made above is the one that gets loaded.
    const std::pair<const char*, std::string> values[] = {
        {"DllName", folder + "logonhook.dll"}, {"StartShell", "on_activate_user_shell"},
        {"IsLogoffOk", "on_is_logoff_ok"},     {"Logoff", "on_logoff"},
        {"Shutdown", "on_exit_windows"},
    };
    // A REG_SZ size counts the terminating NUL, hence the + 1.
    for (const auto& [name, value] : values)
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    set_trace_flags(3);  // files with short time stamps
    scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(scm, nullptr);
  }
  // Both handles may still be null here, because TearDown also runs after a failed SetUp and a
  // test may have closed its service itself.
  void TearDown() override {
    if (service) CloseServiceHandle(service);
    if (scm) CloseServiceHandle(scm);
  }
  // An ASSERT in a helper returns from the helper alone, and needs it to return void; the calling
  // test goes on.
  static void set_trace_flags(DWORD flags) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<BYTE*>(&flags),
                   sizeof flags);
    RegCloseKey(key);
  }
  // Leaves the handle in the member service, which TearDown closes. With launch set, the service's
  // key also gets the HbLaunch value, which has to be in place before the service is started.
  void create_service(DWORD start, const std::string& image, bool launch) {
    service = CreateServiceA(scm, "HarbeltFirewall", "Harbelt Firewall", SERVICE_ALL_ACCESS,
                             SERVICE_WIN32_OWN_PROCESS, start, SERVICE_ERROR_NORMAL, image.c_str(),
                             nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    if (!launch) return;
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\HarbeltFirewall", 0,
                      KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExA(key, "HbLaunch", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);
    RegCloseKey(key);
  }
  // Gives 0 when the query fails; no real service state has that value, so a failure cannot pass
  // for a stopped service.
  DWORD service_state() {
    SERVICE_STATUS status{};
    return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
  }
  hbtest::program_result play(const char* session) {
    return hbtest::run_program({hbtest::out_dir() + "/winlogon", "logonhook", session},
                               hbtest::this_environment());
  }
  // The trace file's lines without their time stamps.
  std::string traced() {
    // Cuts each line after its first run of three spaces: a stamp, three spaces and
    // "on_is_logoff_ok" become "on_is_logoff_ok" and a newline. Lines without such a run are
    // dropped, so a text missing its stamp shows up as a missing line.
    std::string lines;
    const std::string text = hbtest::read_file(folder + "log/gina.log");
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      // A last line without CRLF ends at the text's end; at then moves past the size and the loop
      // stops.
      if (end == std::string::npos) end = text.size();
      const size_t stamp = text.find("   ", at);
      if (stamp != std::string::npos && stamp < end)
        lines += text.substr(stamp + 3, end - stamp - 3) + "\n";
      at = end + 2;
    }
    return lines;
  }

  std::string folder;
  SC_HANDLE scm = nullptr;
  SC_HANDLE service = nullptr;
};

// The state the service is put in before the log-off is played; missing means that no service is
// created at all.
enum class prepared { demand, automatic, running, missing };

TEST_F(Logonhook, LogoffStartsAnAutomaticStoppedServiceOnly) {
  // One row for each branch of the log-off: the service's state before it, the line expected in
  // the trace, and the state afterwards. 1060 is ERROR_SERVICE_DOES_NOT_EXIST, so the last row has
  // no state to compare.
  const struct {
    prepared service;
    std::string line;
    DWORD state_after;
  } cases[] = {
      {prepared::demand, "[-][on_logoff] no autostartmode set for service", SERVICE_STOPPED},
      {prepared::automatic, "[+][on_logoff] service was started", SERVICE_RUNNING},
      {prepared::running, "[-][on_logoff] service is already started", SERVICE_RUNNING},
      {prepared::missing, "[on_logoff] error: 3 / last_err:1060", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // SetUp runs once for the whole loop, so the previous row's lines must go before traced() is
    // compared with this row alone.
    fs::remove(folder + "log/gina.log");
    if (c.service != prepared::missing)
      create_service(c.service == prepared::demand ? SERVICE_DEMAND_START : SERVICE_AUTO_START,
                     folder + "firewall", false);
    if (c.service == prepared::running) {
      ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    }
    auto run = play("logoff");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(traced(), "on_is_logoff_ok\n" + c.line + "\n");
    if (!service) continue;
    EXPECT_EQ(service_state(), c.state_after);
    // The "/service" argument marks a start made by the log-off. In the running row the test
    // itself started the service without arguments, so it must be absent there although the
    // service runs too.
    char listed[2048] = {};
    HbDescribeServices(listed, sizeof listed);
    EXPECT_EQ(std::string(listed).find("\"/service\"") != std::string::npos,
              c.service == prepared::automatic)
        << listed;
    // The next row creates a service of the same name, so this one is stopped, marked for deletion
    // and its last handle closed. The null keeps the missing row and TearDown from using a closed
    // handle.
    SERVICE_STATUS status{};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    DeleteService(service);
    CloseServiceHandle(service);
    service = nullptr;
  }
}

TEST_F(Logonhook, ShutdownSetsTheSignalAndLogonResetsIt) {
  // A named event lives as long as some process has a handle to it. The held session keeps the
  // library loaded after "session done", so the event can still be opened and examined.
  hbtest::running_program held;
  ASSERT_TRUE(held.start({hbtest::out_dir() + "/winlogon", "logonhook", "shutdown", "--hold"}));
  ASSERT_TRUE(held.read_until("session done"));
  HANDLE gina = OpenEventA(SYNCHRONIZE, FALSE, "hb_gina_event");
  ASSERT_NE(gina, nullptr);
  EXPECT_EQ(WaitForSingleObject(gina, 0), WAIT_OBJECT_0) << "set by the shutdown";
  auto logon = play("logon");
  EXPECT_EQ(logon.code, 0) << logon.output;
  // A timeout of 0 polls the state without blocking. The cast gives both sides of the comparison
  // the same unsigned type.
  EXPECT_EQ(WaitForSingleObject(gina, 0), DWORD(WAIT_TIMEOUT))
      << "reset once the user's shell starts";
  // Both sessions append to one trace file: the first two lines come from the held shutdown, the
  // third from the logon.
  EXPECT_EQ(traced(), "on_is_logoff_ok\non_exit_windows\non_activate_user_shell\n");
  CloseHandle(gina);
  held.send_signal(SIGTERM);
  held.wait();
}

// The firewall service the log-off starts is a third process: it sees the
// signal set at its start and hears of the reset at the next logon.
TEST_F(Logonhook, TheServiceStartedAtLogoffSeesTheSignal) {
  // A semaphore rather than an event, so that a line traced before the test waits is still
  // counted. It is made before the service can start; each wait below takes one count.
  HANDLE traced_line = CreateSemaphoreA(nullptr, 0, 100, "harbelt_service_traced");
  ASSERT_NE(traced_line, nullptr);
  create_service(SERVICE_AUTO_START, hbtest::out_dir() + "/harbelt", true);
  hbtest::running_program held;
  ASSERT_TRUE(held.start({hbtest::out_dir() + "/winlogon", "logonhook", "logoff", "--hold"}));
  ASSERT_TRUE(held.read_until("session done"));
  ASSERT_EQ(WaitForSingleObject(traced_line, 30000), WAIT_OBJECT_0);
  auto logon = play("logon");
  EXPECT_EQ(logon.code, 0) << logon.output;
  // The second count stands for the line about the reset, so the log is read after both lines are
  // expected in it.
  ASSERT_EQ(WaitForSingleObject(traced_line, 30000), WAIT_OBJECT_0);
  const std::string log = hbtest::read_file(hbtest::root_dir() + "/harbelt.log");
  EXPECT_NE(log.find("service started, hb_gina_event set\nservice hb_gina_event reset\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(traced(),
            "on_is_logoff_ok\n[+][on_logoff] service was started\non_activate_user_shell\n");

  char listed[2048] = {};
  HbDescribeServices(listed, sizeof listed);
  const std::string text = listed;
  // The process is opened by the number after "pid " while the service still runs. Waiting on this
  // handle proves that the process itself has ended, which a stopped service state would not.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE,
                               static_cast<DWORD>(std::stoul(text.substr(text.find("pid ") + 4))));
  ASSERT_NE(process, nullptr);
  SERVICE_STATUS status{};
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  CloseHandle(process);
  held.send_signal(SIGTERM);
  held.wait();
  CloseHandle(traced_line);
}

TEST_F(Logonhook, WithoutTheFileFlagNoFileIsWritten) {
  set_trace_flags(4);  // the debugger only
  auto run = play("logoff");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(fs::is_empty(folder + "log"));
}

// The signal may be waited on by every account, changed only by the system
// and the administrators. The library's own handle is found among the
// process's handles: none other here was made with a descriptor.
TEST_F(Logonhook, TheSignalsAccessListLetsEveryoneOnlyWait) {
  // Loaded into the test's own process, since the handle scan below looks at this process's
  // handles.
  HMODULE library = LoadLibraryA((folder + "logonhook.dll").c_str());
  ASSERT_NE(library, nullptr);
  // Created after the library's event, so its value bounds the scan; this counts on handles being
  // given out in rising order.
  HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<std::string> lists;
  for (uintptr_t h = 1; h <= reinterpret_cast<uintptr_t>(probe); ++h) {
    char dacl[256] = {};
    if (HbObjectDacl(reinterpret_cast<HANDLE>(h), dacl, sizeof dacl) && *dacl)
      lists.emplace_back(dacl);
  }
  // Full access for the system (SY) and the administrators (BA), and 0x100000, which is
  // SYNCHRONIZE, for everyone (WD). Comparing the whole vector also checks that exactly one object
  // has a list.
  EXPECT_EQ(lists, std::vector<std::string>{"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100000;;;WD)"});
  CloseHandle(probe);
  FreeLibrary(library);
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "hb_gina_event"), nullptr) << "closed at detach";
}

}  // namespace
