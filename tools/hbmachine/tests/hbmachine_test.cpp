// The machine tool: the restart, the services, an event log and the
// restart requests as a person sees them.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

hbtest::program_result hbmachine(std::vector<std::string> args) {
  args.insert(args.begin(), hbtest::out_dir() + "/hbmachine");
  return hbtest::run_program(args, hbtest::this_environment());
}

TEST(Hbmachine, RestartsAndListsServices) {
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE d = CreateServiceA(scm, "PKTDRV", "Harbelt Firewall Kernel Driver", SERVICE_ALL_ACCESS,
                               SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, "PKTDRVNT.SYS",
                               nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  std::string dir = hbtest::make_temp_dir("restart");
  ASSERT_TRUE(hbtest::write_file(dir + "/new~", "new"));
  ASSERT_TRUE(MoveFileExA((dir + "/new~").c_str(), (dir + "/live").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(hbmachine({"services"}).output, "PKTDRV: stopped, automatic, driver, \"PKTDRVNT.SYS\"\n");
  hbtest::program_result r = hbmachine({"restart"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output,
            "restarted: 1 pending file operation played\n"
            "PKTDRV: running, automatic, driver, \"PKTDRVNT.SYS\"\n");
  EXPECT_EQ(hbtest::read_file(dir + "/live"), "new");
  ASSERT_TRUE(ExitWindowsEx(EWX_REBOOT, 0xFFFFFFFF));
  EXPECT_EQ(hbmachine({"requests"}).output,
            "ExitWindowsEx flags 0x2 reason 0xffffffff (restart)\n"
            "1 restart played\n");
  CloseServiceHandle(d);
  CloseServiceHandle(scm);
}

TEST(Hbmachine, PrintsAnEventLog) {
  HbClockSetVirtual(TRUE);  // the wall clock stands still
  SYSTEMTIME t{2026, 12, 2, 15, 9, 30, 0, 0};
  HbSetSystemTime(&t);
  HANDLE h = RegisterEventSourceA(nullptr, "qupdate");
  LPCSTR strings[] = {"one", "two"};
  ASSERT_TRUE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 0, 5, nullptr, 2, 0, strings, nullptr));
  DeregisterEventSource(h);
  EXPECT_EQ(hbmachine({"events"}).output,
            "#1 2026-12-15 09:30:00 qupdate error 5: (no text for event 5 of qupdate) strings: \"one\", \"two\"\n");
  EXPECT_EQ(hbmachine({"events", "System"}).output, "");
}

TEST(Hbmachine, UsageAndAnotherRoot) {
  EXPECT_EQ(hbmachine({"frobnicate"}).code, 2);
  EXPECT_EQ(hbmachine({}).code, 2);
  EXPECT_EQ(hbmachine({"--help"}).code, 0);
  EXPECT_EQ(hbmachine({"--root", "/no/such/root", "services"}).code, 2);
  std::string other = hbtest::make_temp_dir("root");
  hbtest::program_result listed = hbmachine({"--root=" + other, "services"});
  EXPECT_EQ(listed.code, 0);
  EXPECT_EQ(listed.output, "no services are installed\n");
  hbtest::program_result r = hbmachine({"--root=" + other, "restart"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.output, "restarted: 0 pending file operations played\n");
  EXPECT_EQ(HbRestartCount(), 0) << "the restart was another root's";
}

}  // namespace
