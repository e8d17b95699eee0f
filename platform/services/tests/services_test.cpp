// The service control manager: creating services where the registry keeps
// them, starting and stopping them (a launched program, timed and endless
// stops), the configuration's size protocol, deletion while open, a second
// process seeing the states, and a damaged state record refused.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

// Drives services through the Windows calls and checks the outcome from outside them: in the
// registry, in the text of HbDescribeServices, in the state file and from a second process. The
// fixture opens the manager handle before each test and closes it afterwards; the tests create
// their services through it. They reuse the same service names and require creation to succeed, so
// each needs to start without those services configured.
struct services : ::testing::Test {
  SC_HANDLE scm = nullptr;
  void SetUp() override {
    scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(scm, nullptr);
  }
  void TearDown() override { CloseServiceHandle(scm); }

  // The dependency literal ends in two NULs, the written one and the compiler's, as a list must.
  // The automatic start is what lets the restart tests find the driver running again.
  SC_HANDLE create_driver(const char* name, DWORD start = SERVICE_AUTO_START) {
    return CreateServiceA(scm, name, "Harbelt Firewall Kernel Driver", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, start,
                          SERVICE_ERROR_NORMAL, "C:\\Program Files\\Harbelt\\2000\\PKTDRVNT.SYS", "PNP_TDI", nullptr,
                          "Tcpip\0", nullptr, nullptr);
  }
  // A failed query gives 0, which is no service state, so it cannot pass for one in a comparison.
  static DWORD state(SC_HANDLE s) {
    SERVICE_STATUS st{};
    return QueryServiceStatus(s, &st) ? st.dwCurrentState : 0;
  }
};

// Makes values of different types comparable as text: a DWORD in decimal, a string without its
// closing NULs, a list with "|" between its items. "A\0B\0\0" becomes "A|B". The two texts in
// brackets tell a missing key from a missing value.
std::string reg_text(const std::string& key, const char* value) {
  char buf[512] = {};
  DWORD size = sizeof buf, type = 0;
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "(no key)";
  LONG rc = RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return "(none)";
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(buf));
  // Built from the size, not up to the first NUL, so that a list keeps the items after its first.
  std::string s(buf, size);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  for (char& c : s)
    if (c == '\0') c = '|';
  return s;
}

std::string describe() {
  char text[4096] = {};
  HbDescribeServices(text, sizeof text);
  return text;
}

// The state comes back as the helper's exit code: 1 to 7 for a state, 0 when the query failed, 100
// when the helper did not accept its arguments.
int status_in_second_process(const char* name) {
  hbtest::program_result r = hbtest::run_program({hbtest::test_dir() + "/services_helper", "status", name},
                                                 hbtest::this_environment());
  return r.code;
}

TEST_F(services, CreatedWhereTheRegistryKeepsThem) {
  SC_HANDLE d = create_driver("PKTDRV");
  ASSERT_NE(d, nullptr);
  SC_HANDLE p = CreateServiceA(scm, "HarbeltFirewall", "Harbelt Firewall Service", SERVICE_ALL_ACCESS,
                               SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, SERVICE_AUTO_START,
                               SERVICE_ERROR_NORMAL, "C:\\Program Files\\Harbelt\\harbelt.exe", nullptr, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  const std::string key = "SYSTEM\\CurrentControlSet\\Services\\";
  // Type 272 is 0x110, own process (0x10) plus interactive (0x100). The second service was created
  // with a null account and a null group: the account is stored as LocalSystem, while the group is
  // not stored at all.
  struct row {
    std::string key;
    const char* value;
    std::string expected;
  } rows[] = {
      {key + "PKTDRV", "Type", "1"},
      {key + "PKTDRV", "Start", "2"},
      {key + "PKTDRV", "ErrorControl", "1"},
      {key + "PKTDRV", "ImagePath", "C:\\Program Files\\Harbelt\\2000\\PKTDRVNT.SYS"},
      {key + "PKTDRV", "DisplayName", "Harbelt Firewall Kernel Driver"},
      {key + "PKTDRV", "Group", "PNP_TDI"},
      {key + "PKTDRV", "DependOnService", "Tcpip"},
      {key + "HarbeltFirewall", "Type", "272"},
      {key + "HarbeltFirewall", "Start", "2"},
      {key + "HarbeltFirewall", "ObjectName", "LocalSystem"},
      {key + "HarbeltFirewall", "Group", "(none)"},
  };
  for (const row& r : rows) EXPECT_EQ(reg_text(r.key, r.value), r.expected) << r.key << " " << r.value;

  EXPECT_EQ(create_driver("pktdrv"), nullptr) << "names compare without case";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_EXISTS));
  EXPECT_EQ(OpenServiceA(scm, "NoSuchService", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  CloseServiceHandle(d);
  CloseServiceHandle(p);
}

// The size is asked for with no buffer, then one byte too few is refused, then exactly the size
// reported is enough.
TEST_F(services, TheConfigurationSizeProtocol) {
  SC_HANDLE d = create_driver("PKTDRV");
  ASSERT_NE(d, nullptr);
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceConfigA(d, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The texts follow the struct, so the size must exceed it. The assertion also stops the test if
  // needed is still 0, when needed - 1 below would wrap round to a huge size.
  ASSERT_GT(needed, sizeof(QUERY_SERVICE_CONFIGA));
  std::vector<char> small(needed - 1);
  // The failed call reports the size again, and the next buffer is made from that answer.
  EXPECT_FALSE(QueryServiceConfigA(d, reinterpret_cast<LPQUERY_SERVICE_CONFIGA>(small.data()), needed - 1, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<char> buffer(needed);
  auto* c = reinterpret_cast<LPQUERY_SERVICE_CONFIGA>(buffer.data());
  ASSERT_TRUE(QueryServiceConfigA(d, c, needed, &needed));
  EXPECT_EQ(c->dwServiceType, DWORD(SERVICE_KERNEL_DRIVER));
  EXPECT_EQ(c->dwStartType, DWORD(SERVICE_AUTO_START));
  EXPECT_EQ(c->dwErrorControl, DWORD(SERVICE_ERROR_NORMAL));
  EXPECT_STREQ(c->lpBinaryPathName, "C:\\Program Files\\Harbelt\\2000\\PKTDRVNT.SYS");
  EXPECT_STREQ(c->lpLoadOrderGroup, "PNP_TDI");
  EXPECT_STREQ(c->lpDependencies, "Tcpip");
  // "Tcpip" fills 0 to 4 and its own NUL is at 5, so index 6 holds the one that ends the list.
  EXPECT_EQ(c->lpDependencies[6], '\0') << "the list ends with a second NUL";
  EXPECT_STREQ(c->lpDisplayName, "Harbelt Firewall Kernel Driver");
  for (LPSTR s : {c->lpBinaryPathName, c->lpLoadOrderGroup, c->lpDependencies, c->lpServiceStartName, c->lpDisplayName})
    EXPECT_TRUE(s >= buffer.data() && s < buffer.data() + needed) << "inside the caller's buffer";
  CloseServiceHandle(d);
}

// The virtual clock lets a stop of twenty minutes, and one of a day, pass without waiting. The
// driver has no program, so only the clock can end its stop.
TEST_F(services, TimedAndEndlessStops) {
  HbClockSetVirtual(TRUE);
  SC_HANDLE d = create_driver("PKTDRV");
  ASSERT_NE(d, nullptr);
  SERVICE_STATUS st{};
  EXPECT_FALSE(ControlService(d, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
  ASSERT_TRUE(StartServiceA(d, 0, nullptr));
  EXPECT_EQ(state(d), DWORD(SERVICE_RUNNING));
  EXPECT_FALSE(StartServiceA(d, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));

  // The second process reads the real clock, which the virtual one started
  // from: a stop longer than any test keeps it pending there.
  constexpr DWORD kStopMs = 20 * 60 * 1000;
  HbSetServiceStopTime("PKTDRV", kStopMs);
  ASSERT_TRUE(ControlService(d, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(st.dwCurrentState, DWORD(SERVICE_STOP_PENDING));
  // The stop takes 1,200,000 ms: after 1,199,999 it is still pending, and the one further
  // millisecond reaches the due time, which already counts as stopped.
  HbClockAdvance(kStopMs - 1);
  EXPECT_EQ(state(d), DWORD(SERVICE_STOP_PENDING));
  EXPECT_EQ(status_in_second_process("PKTDRV"), int(SERVICE_STOP_PENDING));
  HbClockAdvance(1);
  EXPECT_EQ(state(d), DWORD(SERVICE_STOPPED));

  // INFINITE has the same value as kStopNever, for which the due time is not looked at, so even a
  // day later the stop is pending.
  HbSetServiceStopTime("PKTDRV", INFINITE);
  ASSERT_TRUE(StartServiceA(d, 0, nullptr));
  ASSERT_TRUE(ControlService(d, SERVICE_CONTROL_STOP, &st));
  HbClockAdvance(24 * 3600 * 1000);
  EXPECT_EQ(state(d), DWORD(SERVICE_STOP_PENDING)) << "a stop that never ends";
  EXPECT_FALSE(ControlService(d, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
  // The restart brings an automatic service up again.
  HbRestartMachine();
  EXPECT_EQ(state(d), DWORD(SERVICE_RUNNING));
  CloseServiceHandle(d);
}

// The event shows that the program has started, the file which arguments it got, and the process
// handle when it has ended.
TEST_F(services, AProgramStartedWithItsArgumentsAndStoppedBySignal) {
  // The process id keeps test runs side by side from setting each other's event.
  std::string ready = "services-ready-" + std::to_string(GetCurrentProcessId());
  std::string out = hbtest::make_temp_dir("svc") + "/arguments.txt";
  // Must exist before the start, since the helper opens the event and does not create it. Manual
  // reset keeps it set if the helper is quicker than the wait.
  HANDLE r = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  // The image path carries an argument of its own, "program", which selects the helper's mode.
  std::string image = hbtest::test_dir() + "/services_helper program";
  SC_HANDLE s = CreateServiceA(scm, "HarbeltFirewall", "Harbelt Firewall Service", SERVICE_ALL_ACCESS,
                               SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, SERVICE_DEMAND_START,
                               SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\HarbeltFirewall", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  DWORD one = 1;
  // Must be set before the start: creation does not write this value, and without it the
  // configuration does not ask for a program to be run.
  RegSetValueExA(key, "HbLaunch", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);
  RegCloseKey(key);

  // These follow the image's own argument, so the helper sees the event as argv[2], the file as
  // argv[3] and "/service" as argv[4], the first one it writes out.
  LPCSTR args[] = {ready.c_str(), out.c_str(), "/service"};
  ASSERT_TRUE(StartServiceA(s, 3, args));
  // The helper sets the event after closing its file, so the file is complete when read below.
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(hbtest::read_file(out), "/service\n");
  EXPECT_EQ(state(s), DWORD(SERVICE_RUNNING));
  EXPECT_EQ(status_in_second_process("harbeltfirewall"), int(SERVICE_RUNNING));
  std::string listed = describe();
  EXPECT_NE(listed.find("HarbeltFirewall: running, demand, program, pid "), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"/service\""), std::string::npos) << listed;

  size_t at = listed.find("pid ") + 4;
  // Opened before the stop, while the pid still names the running program; the handle can then be
  // waited on through its end.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(listed.substr(at))));
  ASSERT_NE(process, nullptr);
  SERVICE_STATUS st{};
  ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(st.dwCurrentState, DWORD(SERVICE_STOP_PENDING));
  ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  // No stop time matters here: the state turns to stopped because the recorded pid is no longer
  // alive when the table is read.
  EXPECT_EQ(state(s), DWORD(SERVICE_STOPPED));
  EXPECT_EQ(status_in_second_process("HarbeltFirewall"), int(SERVICE_STOPPED));
  CloseHandle(process);
  CloseServiceHandle(s);
  CloseHandle(r);
}

// Two handles to one service show that the mark alone removes nothing: until the last is closed
// the name stays taken, and opening it anew, starting or deleting is judged by the mark.
TEST_F(services, DeletedWhenTheLastHandleCloses) {
  SC_HANDLE a = create_driver("PKTDRV");
  ASSERT_NE(a, nullptr);
  SC_HANDLE b = OpenServiceA(scm, "PKTDRV", SERVICE_ALL_ACCESS);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(DeleteService(a));
  EXPECT_FALSE(DeleteService(b));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  // The name is still in use, but the error names the pending deletion and not
  // ERROR_SERVICE_EXISTS.
  EXPECT_EQ(create_driver("PKTDRV"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_FALSE(StartServiceA(b, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  CloseServiceHandle(a);
  EXPECT_EQ(reg_text("SYSTEM\\CurrentControlSet\\Services\\PKTDRV", "Type"), "1") << "one handle is still open";
  // Drops the last hold. The service was never started and so is stopped, which leaves nothing to
  // keep its state or its registry key.
  CloseServiceHandle(b);
  EXPECT_EQ(reg_text("SYSTEM\\CurrentControlSet\\Services\\PKTDRV", "Type"), "(no key)");
  EXPECT_EQ(OpenServiceA(scm, "PKTDRV", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  SC_HANDLE again = create_driver("PKTDRV");
  EXPECT_NE(again, nullptr) << "the name is free again";
  CloseServiceHandle(again);
}

// A record cut short or with counts past its end is refused, never read
// past its end; the next restart writes it anew.
TEST_F(services, ADamagedStateRecordIsRefused) {
  SC_HANDLE d = create_driver("PKTDRV");
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(StartServiceA(d, 0, nullptr));
  std::string path = std::string(HbWindowsPath()) + "/system32/config/services.state";
  std::string good = hbtest::read_file(path);
  ASSERT_GT(good.size(), 20u);
  // The header is three 4-byte fields, so the count is at bytes 8 to 11 and the first blob's
  // length at 12 to 15. Two bytes of 0xff make either far larger than the file.
  std::string huge_count = good;
  huge_count[8] = '\xff';
  huge_count[9] = '\xff';
  std::string long_blob = good;
  long_blob[12] = '\xff';
  long_blob[13] = '\xff';
  // The cut record lacks the end of its last blob; the last case has the magic but no version. An
  // empty file is not among them, as it reads as an empty table.
  for (const std::string& damaged : {good.substr(0, good.size() - 3), huge_count, long_blob, std::string("HBSV")}) {
    ASSERT_TRUE(hbtest::write_file(path, damaged));
    SERVICE_STATUS st{};
    EXPECT_FALSE(QueryServiceStatus(d, &st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
    // A change is refused before anything is written, so the damaged bytes stay for the comparison
    // below.
    EXPECT_FALSE(StartServiceA(d, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
    EXPECT_EQ(hbtest::read_file(path), damaged) << "left as found";
  }
  // The configuration is in the registry, apart from the damaged record, so the automatic service
  // can be started again.
  HbRestartMachine();
  EXPECT_EQ(state(d), DWORD(SERVICE_RUNNING));
  CloseServiceHandle(d);
}

}  // namespace
