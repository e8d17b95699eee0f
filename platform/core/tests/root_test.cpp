#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include <string>

#include <windows.h>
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
