// The installer's log: where the lines go and which of two spellings is
// the log.
#include <gtest/gtest.h>

#include <hb_testing.h>
#include <windows.h>

#include <sys/stat.h>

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
  // A last line without its line end keeps its own line.
  EXPECT_EQ(with_file_trees("Start\r\nEnd", lines), "Start\r\nEnd\r\n" + lines);
  EXPECT_EQ(with_file_trees("Start\n", lines), "Start\n" + lines);
}

// A log that is a link is never read through: its target (a file only its
// owner may read) is not copied into a log anyone may read. Neither a link
// nor a folder nor a FIFO of the log's name is touched.
TEST(InstallLog, ALogThatIsNoFileIsLeftAlone) {
  namespace fs = std::filesystem;
  const std::string outside = hbtest::make_temp_dir("outside") + "/private.txt";
  ASSERT_TRUE(hbtest::write_file(outside, "secret\r\n"));
  ASSERT_EQ(::chmod(outside.c_str(), 0600), 0);
  const struct {
    const char* name;
    void (*plant)(const std::string& log, const std::string& outside);
    mark_result result;
  } cases[] = {
      {"a link to a private file",
       [](const std::string& log, const std::string& to) { fs::create_symlink(to, log); },
       mark_result::not_a_file},
      {"a link to nothing",
       [](const std::string& log, const std::string& to) { fs::create_symlink(to + ".none", log); },
       mark_result::not_a_file},
      {"a folder", [](const std::string& log, const std::string&) { fs::create_directory(log); },
       mark_result::not_a_file},
      {"a FIFO", [](const std::string& log, const std::string&) { ::mkfifo(log.c_str(), 0600); },
       mark_result::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = hbtest::make_temp_dir("planted") + "/";
    c.plant(folder + "install.log", outside);
    const auto before = fs::symlink_status(folder + "install.log").type();
    EXPECT_EQ(mark_file_trees(folder, "File Tree: /x/y\r\n"), c.result);
    EXPECT_EQ(fs::symlink_status(folder + "install.log").type(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
  EXPECT_EQ(hbtest::read_file(outside), "secret\r\n");
  EXPECT_FALSE(fs::exists(outside + ".none"));
}

// The rewritten log keeps the old one's mode: a log only its owner may
// read stays so.
TEST(InstallLog, TheRewrittenLogKeepsItsMode) {
  const std::string folder = hbtest::make_temp_dir("mode") + "/";
  for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0644)}) {
    ASSERT_TRUE(hbtest::write_file(folder + "install.log", "Files\r\n"));
    ASSERT_EQ(::chmod((folder + "install.log").c_str(), mode), 0);
    ASSERT_EQ(mark_file_trees(folder, "File Tree: /x/y\r\n"), mark_result::marked);
    struct stat st{};
    ASSERT_EQ(::stat((folder + "install.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(hbtest::read_file(folder + "install.log"), "Files\r\nFile Tree: /x/y\r\n");
  }
}

TEST(InstallLog, TheLogIsFoundAsThePlatformFindsNames) {
  const std::string folder = hbtest::make_temp_dir("log") + "/";
  EXPECT_EQ(find_install_log(folder), "");
  ASSERT_TRUE(hbtest::write_file(folder + "INSTALL.LOG", "upper\r\n"));
  EXPECT_EQ(find_install_log(folder), "INSTALL.LOG");
  ASSERT_EQ(mark_file_trees(folder, "File Tree: /x/y\r\n"), mark_result::marked);
  EXPECT_EQ(hbtest::read_file(folder + "INSTALL.LOG"), "upper\r\nFile Tree: /x/y\r\n");
  ASSERT_TRUE(hbtest::write_file(folder + "install.log", "lower\r\n"));
  EXPECT_EQ(find_install_log(folder), "install.log");
  ASSERT_EQ(mark_file_trees(folder, "File Tree: /x/z\r\n"), mark_result::marked);
  EXPECT_EQ(hbtest::read_file(folder + "install.log"), "lower\r\nFile Tree: /x/z\r\n");
  EXPECT_EQ(hbtest::read_file(folder + "INSTALL.LOG"), "upper\r\nFile Tree: /x/y\r\n");
  // Missing, it is made.
  const std::string empty = hbtest::make_temp_dir("new") + "/";
  ASSERT_EQ(mark_file_trees(empty, "File Tree: /x/w\r\n"), mark_result::marked);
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
  const mark_result marked = mark_file_trees(folder, "File Tree: /x/y\r\n");
  HbClockSetVirtual(FALSE);
  ASSERT_EQ(marked, mark_result::marked);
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
