// The install scripts' files and folders and settings files: path texts,
// the guarded whole-tree delete, appended text and .ini values.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"
#include "update/settings/engine_settings.h"

namespace {

// The settings and the error list are shared by the whole process, so both are put back after each
// test. With the log switched off, the tests read the reported errors from the list in memory.
class InstFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().write_log = false;
    clear_errors();
  }
  void TearDown() override {
    settings().write_log = true;
    clear_errors();
  }
  // Compares whole entries, not parts of them, so an expected text must include the path exactly
  // as it was passed in.
  bool logged(const std::string& text) {
    for (const auto& e : error_entries())
      if (e.text == text) return true;
    return false;
  }
  inst_system system{inst_system_context{}};
};

// Answers true for folders as well as files, which lets the delete tests use it for both.
bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The extension starts at the last dot of the file name, so the dot in "dir.v2" does not count and
// "archive.tar.gz" loses just ".gz". The directory ends before the last backslash; without a
// backslash the whole text comes back. A trailing backslash leaves an empty name.
TEST_F(InstFiles, PathTexts) {
  struct row {
    const char* path;
    const char* trimmed;
    const char* directory;
    const char* name;
  } rows[] = {
      {"C:\\Program Files\\app.exe", "C:\\Program Files\\app", "C:\\Program Files", "app.exe"},
      {"C:\\dir.v2\\readme", "C:\\dir.v2\\readme", "C:\\dir.v2", "readme"},
      {"C:\\dir.v2\\archive.tar.gz", "C:\\dir.v2\\archive.tar", "C:\\dir.v2", "archive.tar.gz"},
      {"name.ini", "name", "name.ini", "name.ini"},
      {"plain", "plain", "plain", "plain"},
      {"C:\\folder\\", "C:\\folder\\", "C:\\folder", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(system.PathTrimExtension(r.path), r.trimmed);
    EXPECT_EQ(system.GetDirectory(r.path), r.directory);
    EXPECT_EQ(system.GetFileNameFromPath(r.path), r.name);
  }
  EXPECT_EQ(system.StringMakeLower("HarBelt.EXE"), "harbelt.exe");
  EXPECT_EQ(system.GetFilePath("anything"), "");
}

// Paths that could name a root or climb out of the folder meant are
// refused and nothing is deleted.
TEST_F(InstFiles, DeletePathRefusesRootsAndRelativePaths) {
  const std::string dir = hbtest::make_temp_dir("keep");
  ASSERT_TRUE(hbtest::write_file(dir + "/kept.txt", "x"));
  // Moving into the folder makes "kept.txt" and "." name things that really exist. Otherwise the
  // relative paths could pass merely because there was nothing to delete.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // The list covers empty and bare roots, drive letters without a backslash, relative names and
  // dot parts at the end or in the middle. The last path has 260 characters, one more than
  // MAX_PATH leaves once its closing null is counted.
  const std::string refused[] = {"",
                                 "\\",
                                 "/",
                                 "C:\\",
                                 "C:",
                                 "\\\\",
                                 "kept.txt",
                                 ".",
                                 "..\\keep",
                                 dir + "\\..",
                                 dir + "/.",
                                 "C:relative",
                                 dir + "\\..\\x",
                                 "/" + std::string(259, 'a')};
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    // Cleared for each path, so that both entries are known to come from this call. The call
    // itself is logged even when it is refused.
    clear_errors();
    system.DeletePath(path);
    EXPECT_TRUE(logged("DeletePath( " + path + " )"));
    EXPECT_TRUE(logged("DeletePath refused " + path));
    EXPECT_TRUE(exists(dir + "/kept.txt"));
  }
}

// A folder goes with its files and subfolders; a link inside it goes as a
// link, and the folder it points at keeps its files.
TEST_F(InstFiles, DeletePathRemovesTreeAndLinksWithoutFollowingThem) {
  const std::string outside = hbtest::make_temp_dir("outside");
  ASSERT_TRUE(hbtest::write_file(outside + "/precious.txt", "keep me"));
  const std::string tree = hbtest::make_temp_dir("tree");
  ASSERT_TRUE(CreateDirectoryA((tree + "/sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((tree + "/sub/deeper").c_str(), nullptr));
  ASSERT_TRUE(hbtest::write_file(tree + "/a.txt", "a"));
  ASSERT_TRUE(hbtest::write_file(tree + "/sub/deeper/b", "b"));
  // This link lies one level down, so the delete meets it while working through a subfolder.
  // Following it would empty the folder outside.
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/to_outside").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/precious.txt").c_str(), (tree + "/file_link").c_str()), 0);
  // A link without a target looks missing to a check that follows links. If the delete skipped it,
  // the folder would not be empty and could not be removed.
  ASSERT_EQ(symlink("/nowhere/at/all", (tree + "/dangling").c_str()), 0);

  // One trailing backslash is accepted here, although a path made of nothing but a root is
  // refused.
  system.DeletePath(tree + "\\");
  EXPECT_FALSE(exists(tree));
  EXPECT_EQ(hbtest::read_file(outside + "/precious.txt"), "keep me");
  EXPECT_FALSE(logged("DeletePath refused " + tree + "\\"));

  // A single file, and a path that is not there.
  ASSERT_TRUE(hbtest::write_file(outside + "/single", "s"));
  system.DeletePath(outside + "\\single");
  EXPECT_FALSE(exists(outside + "/single"));
  // Naming a missing entry must not fall back to its folder, so the neighbouring file is checked.
  system.DeletePath(outside + "\\missing");
  EXPECT_TRUE(exists(outside + "/precious.txt"));
}

// The first append creates the file. Each call closes its text with CR LF, and a lone line feed
// inside the text is widened too: "second\nthird" becomes two full lines. The existence check also
// takes a wildcard pattern and is true when a file matches it.
TEST_F(InstFiles, FileExistenceAndAppendedText) {
  const std::string dir = hbtest::make_temp_dir("files");
  const std::string log = dir + "\\install.log";
  EXPECT_FALSE(system.IsFileExist(log));
  system.TextFileAppend(log, "first");
  system.TextFileAppend(log, "second\nthird");
  EXPECT_EQ(hbtest::read_file(dir + "/install.log"), "first\r\nsecond\r\nthird\r\n");
  EXPECT_TRUE(system.IsFileExist(log));
  EXPECT_TRUE(system.IsFileExist(dir + "\\*.log"));
  EXPECT_FALSE(system.IsFileExist(dir + "\\*.txt"));
}

TEST_F(InstFiles, SettingsFiles) {
  const std::string file = hbtest::make_temp_dir("ini") + "\\setup.ini";
  system.WriteProfileInt(file, "Install", "Count", -12);
  system.WriteProfileString(file, "Install", "Folder", "C:\\Harbelt");
  system.WriteProfileString(file, "Other", "Kept", "yes");
  // A negative number has to survive the trip through text, and the default of 5 is returned just
  // for the missing name.
  EXPECT_EQ(system.GetProfileInt(file, "Install", "Count", 5), -12);
  EXPECT_EQ(system.GetProfileInt(file, "Install", "Missing", 5), 5);
  EXPECT_EQ(system.GetProfileString(file, "Install", "Folder", "none"), "C:\\Harbelt");
  const std::string longer(300, 'x');
  system.WriteProfileString(file, "Install", "Long", longer);
  // A string value comes back cut to its first 254 characters, here from 300, without any sign of
  // the loss in the result.
  EXPECT_EQ(system.GetProfileString(file, "Install", "Long", ""), longer.substr(0, 254));
  // Deleting a section removes its values, so the read gives the default again, while the other
  // section in the same file keeps its own.
  system.DeleteProfileSection(file, "Install");
  EXPECT_EQ(system.GetProfileString(file, "Install", "Folder", "none"), "none");
  EXPECT_EQ(system.GetProfileString(file, "Other", "Kept", "no"), "yes");
}

TEST_F(InstFiles, FileVersionAndShortPath) {
  const std::string dir = hbtest::make_temp_dir("version");
  // The version is read from a copy of a built module, so the expected text has to change along
  // with that module's version resource.
  ASSERT_TRUE(CopyFileA((std::string(UPDATE_MODULE_DIR) + "/app_612.dll").c_str(),
                        (dir + "/app.dll").c_str(), FALSE));
  EXPECT_EQ(system.GetFileVersion(dir + "\\app.dll"), "2.7.612.0");
  // The system has no short form for a file that does not exist; the method then hands back the
  // path unchanged.
  EXPECT_EQ(system.GetShortPath(dir + "\\not there.txt"), dir + "\\not there.txt");
}

}  // namespace
