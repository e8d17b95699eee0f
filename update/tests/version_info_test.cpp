// The version resource reader over this program and a file without one.
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/version/version_info.h"

namespace {

TEST(VersionInfo, ReadsTheRunningProgram) {
  VersionInfo own;
  EXPECT_EQ(own.FileVersion(), "2.5.77.3");
  EXPECT_EQ(own.ProductName(), "Harbelt Update");
  EXPECT_EQ(own.CompanyName(), "");
  EXPECT_EQ(own.display_name(), "Update_core_tests");
  // At most one character is no description.
  EXPECT_EQ(own.FileDescription(), "Update_core_tests");
}

TEST(VersionInfo, WithoutAResourceTheNameStandsIn) {
  const std::string path = hbtest::make_temp_dir("version") + "/QUPDATE.TXT";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "plain", 5, &written, nullptr);
  CloseHandle(file);
  VersionInfo info(path.c_str());
  EXPECT_EQ(info.FileVersion(), "?");
  EXPECT_EQ(info.ProductVersion(), "?");
  EXPECT_EQ(info.ProductName(), "Qupdate.txt");
  EXPECT_EQ(info.FileDescription(), "Qupdate.txt");
  // Loading again forgets the earlier file.
  info.load((path + ".missing").c_str());
  EXPECT_EQ(info.display_name(), "Qupdate.txt.missing");
  EXPECT_EQ(info.FileVersion(), "?");
}

}  // namespace
