// The installer's log: the folders it may be given, where the lines go and
// which of two spellings is the log.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <string>

#include "hb_test.h"
#include "install_log.h"

namespace {

std::string special(int csidl) {
  char path[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE);
  return path;
}

TEST(InstallLog, OnlyAFolderPlainlyTheProductsOwnMayBeRemoved) {
  char windows[MAX_PATH] = {}, system[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string profile = special(CSIDL_PROFILE), profiles = folder_of(profile);
  const std::string own = hbtest::make_temp_dir("conf") + "/Quellor";
  const struct {
    std::string folder;
    bool removable;
  } cases[] = {
      {own, true},
      {special(CSIDL_PROGRAM_FILES) + "/Quellor/Harbelt Firewall", true},
      {special(CSIDL_APPDATA) + "\\Quellor", true},
      {"C:\\Program Files\\Quellor", true},
      {"/", false},
      {"", false},
      {"relative/folder", false},
      {"/opt", false},
      {"C:\\Quellor", false},
      {own + "/../..", false},
      {own + "\r\nFile Tree: /", false},
      {own + "\tx", false},
      {std::string(windows), false},
      {std::string(windows) + "/", false},
      {folder_of(windows), false},  // holds the Windows folder
      {std::string(system), false},
      {special(CSIDL_PROGRAMS), false},
      {special(CSIDL_COMMON_PROGRAMS), false},
      {special(CSIDL_PROGRAM_FILES), false},
      {special(CSIDL_DESKTOPDIRECTORY), false},
      {profile, false},
      {profiles, false},
      {profiles + "/Another User", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_removable_folder(c.folder), c.removable) << c.folder;
}

TEST(InstallLog, LinesGoBeforeTheFirstUserRightsElseAtTheEnd) {
  const std::string lines = "File Tree: /a/b\r\n";
  EXPECT_EQ(with_file_trees("Start\r\nUser Rights x\r\nUser Rights y\r\n", lines),
            "Start\r\nFile Tree: /a/b\r\nUser Rights x\r\nUser Rights y\r\n");
  EXPECT_EQ(with_file_trees("Start\r\n", lines), "Start\r\nFile Tree: /a/b\r\n");
  EXPECT_EQ(with_file_trees("", lines), lines);
}

TEST(InstallLog, TheLogIsFoundAsThePlatformFindsNames) {
  const std::string folder = hbtest::make_temp_dir("log") + "/";
  EXPECT_EQ(find_install_log(folder), "");
  ASSERT_TRUE(hbtest::write_file(folder + "INSTALL.LOG", "upper\r\n"));
  EXPECT_EQ(find_install_log(folder), "INSTALL.LOG");
  ASSERT_TRUE(mark_file_trees(folder, "File Tree: /x/y\r\n"));
  EXPECT_EQ(hbtest::read_file(folder + "INSTALL.LOG"), "upper\r\nFile Tree: /x/y\r\n");
  ASSERT_TRUE(hbtest::write_file(folder + "install.log", "lower\r\n"));
  EXPECT_EQ(find_install_log(folder), "install.log");
  ASSERT_TRUE(mark_file_trees(folder, "File Tree: /x/z\r\n"));
  EXPECT_EQ(hbtest::read_file(folder + "install.log"), "lower\r\nFile Tree: /x/z\r\n");
  EXPECT_EQ(hbtest::read_file(folder + "INSTALL.LOG"), "upper\r\nFile Tree: /x/y\r\n");
  // Missing, it is made.
  const std::string empty = hbtest::make_temp_dir("new") + "/";
  ASSERT_TRUE(mark_file_trees(empty, "File Tree: /x/w\r\n"));
  EXPECT_EQ(hbtest::read_file(empty + "install.log"), "File Tree: /x/w\r\n");
}

}  // namespace
