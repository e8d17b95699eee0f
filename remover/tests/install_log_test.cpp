// The installer's log: where the lines go and which of two spellings is
// the log.
#include <gtest/gtest.h>

#include <hb_testing.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "hb_test.h"
#include "install_log.h"

namespace {

TEST(InstallLog, LinesGoBeforeTheFirstUserRightsElseAtTheEnd) {
  const std::string lines = "File Tree: /a/b\r\n";
  EXPECT_EQ(with_file_trees("Start\r\nUser Rights x\r\nUser Rights y\r\n", lines),
            "Start\r\nFile Tree: /a/b\r\nUser Rights x\r\nUser Rights y\r\n");
  EXPECT_EQ(with_file_trees("Start\r\n", lines), "Start\r\nFile Tree: /a/b\r\n");
  EXPECT_EQ(with_file_trees("", lines), lines);
  // Only at a line's start.
  EXPECT_EQ(with_file_trees("Note: User Rights follow\r\nUser Rights x\r\n", lines),
            "Note: User Rights follow\r\nFile Tree: /a/b\r\nUser Rights x\r\n");
  EXPECT_EQ(with_file_trees("User Rights\r\n", lines), lines + "User Rights\r\n");
  EXPECT_EQ(with_file_trees("a User Rights\r\n", lines), "a User Rights\r\n" + lines);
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

TEST(InstallLog, APlantedTemporaryLinkIsNeitherWrittenThroughNorMadeTheLog) {
  const std::string folder = hbtest::make_temp_dir("planted") + "/";
  const std::string outside_dir = hbtest::make_temp_dir("outside") + "/";
  const std::string outside = outside_dir + "outside.txt", absent = outside_dir + "absent.txt";
  ASSERT_TRUE(hbtest::write_file(outside, "keep"));
  ASSERT_TRUE(hbtest::write_file(folder + "install.log", "Files\r\n"));
  // With the clock held still the names the write tries first are known:
  // a link waits at each, to a file outside and to one not there yet.
  HbClockSetVirtual(TRUE);
  const std::string planted[] = {install_log_temporary(folder + "install.log", 0),
                                 install_log_temporary(folder + "install.log", 1)};
  std::filesystem::create_symlink(outside, planted[0]);
  std::filesystem::create_symlink(absent, planted[1]);
  const bool marked = mark_file_trees(folder, "File Tree: /x/y\r\n");
  HbClockSetVirtual(FALSE);
  ASSERT_TRUE(marked);
  EXPECT_EQ(hbtest::read_file(outside), "keep");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(absent)));
  for (const std::string& link : planted) EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
  EXPECT_FALSE(std::filesystem::is_symlink(folder + "install.log"));
  EXPECT_EQ(hbtest::read_file(folder + "install.log"), "Files\r\nFile Tree: /x/y\r\n");
  // Nothing of the write is left beside the log.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3u) << "the log and the planted links";
}

}  // namespace
