// The machine's restart: asked for by ExitWindowsEx (recorded, nothing
// else), played by HbRestartMachine (renames, services, the record).
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

// Checks that a restart request is only stored, and that delayed file moves wait for the restart
// call. The first test reads the requests back by index and finds the restart count still 0; the
// second queues two moves and finds the files untouched until HbRestartMachine runs.
TEST(Restart, ExitWindowsExOnlyRecordsTheRequest) {
  EXPECT_EQ(HbExitWindowsRequest(0, nullptr, nullptr), 0);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES tp{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid));
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
  // AdjustTokenPrivileges returns TRUE even when it could not grant the privilege; only the last
  // error tells.
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(token);

  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0xFFFFFFFF));
  EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF | EWX_FORCE, 0));
  UINT flags = 0;
  DWORD reason = 0;
  ASSERT_EQ(HbExitWindowsRequest(0, &flags, &reason), 2);
  EXPECT_EQ(flags, UINT(EWX_REBOOT));
  EXPECT_EQ(reason, 0xFFFFFFFFu);
  HbExitWindowsRequest(1, &flags, &reason);
  EXPECT_EQ(flags, UINT(EWX_LOGOFF | EWX_FORCE));
  EXPECT_EQ(HbRestartCount(), 0) << "nothing restarted";
}

TEST(Restart, PlaysThePendingRenamesAndIsRecorded) {
  std::string dir = hbtest::make_temp_dir("restart");
  ASSERT_TRUE(hbtest::write_file(dir + "/new~", "new"));
  ASSERT_TRUE(hbtest::write_file(dir + "/live", "old"));
  ASSERT_TRUE(hbtest::write_file(dir + "/gone", "x"));
  ASSERT_TRUE(MoveFileExA((dir + "/new~").c_str(), (dir + "/live").c_str(),
                          MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  // A null target asks for the file's deletion at the restart.
  ASSERT_TRUE(MoveFileExA((dir + "/gone").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(hbtest::read_file(dir + "/live"), "old");
  // Two moves were queued, the replacement and the deletion, and the call returns 2.
  EXPECT_EQ(HbRestartMachine(), 2);
  EXPECT_EQ(hbtest::read_file(dir + "/live"), "new");
  EXPECT_EQ(GetFileAttributesA((dir + "/gone").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(HbRestartCount(), 1);
}

}  // namespace
