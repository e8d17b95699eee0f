#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

TEST(Root, FollowsEnvironmentAndIsPrivate) {
  EXPECT_EQ(std::string(HbRootPath()), hbtest::root_dir());
  struct stat st{};
  ASSERT_EQ(::stat(HbRuntimePath(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced) {
  HbClockSetVirtual(TRUE);
  ULONGLONG t0 = HbClockNow();
  EXPECT_EQ(HbClockNow(), t0);
  HbClockAdvance(250);
  EXPECT_EQ(HbClockNow(), t0 + 250);
  HbClockSetVirtual(FALSE);
}

TEST(Root, TheMachineHasTemporaryFolders) {
  HbRootPath();
  for (const char* var : {"TEMP", "TMP"}) {
    char folder[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA(var, folder, sizeof folder), 0u) << var;
    char file[MAX_PATH] = {};
    EXPECT_NE(GetTempFileNameA(folder, "hb", 0, file), 0u) << folder;
    DeleteFileA(file);
  }
}
