// The /makeinfo steps: the model refreshed from the archives in the source
// folder, and the description written with stamped archive copies.
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "zip_fixture.h"

namespace {

// Drives CUpdateParser through its build steps against real files in temporary folders: a source
// description and zip archives go into the download folder, the parser loads the text, takes facts
// from the archives, and writes a new description with renamed archive copies into the target
// folder. Settings and the error list are process-wide, so the fixture resets them around each
// test. Loading has to come before refreshing or writing, since both work on the loaded model. The
// source text gives neither application a Build and neither component a FileTime or Size, so those
// lines in the result have to come from elsewhere.
const char kSource[] =
    "[Components]\r\nID=1\r\nFileName=core.zip\r\nDescr=\"Core\"\r\n\r\n"
    "ID=2\r\nFileName=rules.zip\r\nDescr=\"Rules\"\r\nRequired=1\r\n\r\n"
    "[Apps]\r\nID=0\r\nTitle=\"Update\"\r\nScript=1\r\nExec=qupdate.dll\r\nComps=1, 2\r\n\r\n"
    "ID=7\r\nTitle=\"Firewall\"\r\nExec=engine.dll\r\nComps=2\r\n"
    "\r\n[Script]\r\nmain\r\n";

// Last written 16:45 UTC, 17:45 in the fixed zone.
void set_write_time(const std::string& path) {
  // The third member is the day of the week, which the conversion ignores, so this is 5 March
  // 2004. The 30 seconds appear in neither the name stamp nor the FileTime line, which both end at
  // the minute.
  SYSTEMTIME s = {2004, 3, 0, 5, 16, 45, 30, 0};
  FILETIME time = {};
  SystemTimeToFileTime(&s, &time);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The two null pointers leave the creation and access times as they are; only the last write
  // time changes.
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

class DescriptionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // In POSIX notation the minus sign means east of Greenwich, so local time is UTC plus one
    // hour, with no summer time. 16:45 UTC thus becomes 1745 in a stamped name on whatever machine
    // the test runs.
    setenv("TZ", "CET-1", 1);
    tzset();
    settings().write_log = false;
    source = hbtest::make_temp_dir("source") + "/";
    // Neither "out" nor "deeper" exists yet, so writing a description also has to create nested
    // folders.
    target = hbtest::make_temp_dir("target") + "/out/deeper";
    settings().download_dir = source;
    settings().target_dir = target;
    clear_errors();
  }
  void TearDown() override {
    settings().write_log = true;
    clear_errors();
  }
  std::string source, target;
  CUpdateParser parser;
};

// The module is packed as QUPDATE.DLL while the application says qupdate.dll, so the match must
// ignore case. Its version gives build 612.
TEST_F(DescriptionFiles, RefreshAndWriteByteForByte) {
  ASSERT_TRUE(hbtest::write_file(source + "update.src", kSource));
  const std::string module = updtest::file_bytes(updtest::versioned_module("612"));
  ASSERT_TRUE(updtest::write_zip(source + "core.zip", {{"QUPDATE.DLL", module, 2004, 3, 6, 8, 5}}));
  ASSERT_TRUE(updtest::write_zip(source + "rules.zip", {{"rules.txt", "allow all"}}));
  set_write_time(source + "core.zip");
  set_write_time(source + "rules.zip");
  // Read before the description is written, so the copies are compared with the untouched
  // originals and the Size lines with their real lengths.
  const std::string core = updtest::file_bytes(source + "core.zip");
  const std::string rules = updtest::file_bytes(source + "rules.zip");

  ASSERT_TRUE(parser.load_file("update.src"));
  parser.refresh_from_disk();
  EXPECT_EQ(parser.components[0]->local_path, source + "core.zip");
  EXPECT_EQ(parser.applications[0]->build, 612);
  EXPECT_EQ(parser.applications[1]->build, 492);  // no archive holds it
  ASSERT_TRUE(parser.write_description("update2.qus"));
  for (const auto& e : error_entries()) EXPECT_FALSE(e.critical) << e.text;

  // Two time rules meet here: the archive name carries local time, 1745, while FileTime carries
  // UTC, 16:45. The first application's FileTime is the zip entry's own 08:05, unshifted, and the
  // second has no such line because no archive holds its module.
  const std::string expected =
      "[Components]\r\n"
      "ID=0x00000001\r\nFileName=core.20040305_1745.zip\r\nDescr=\"Core\"\r\nFileTime=05.03.2004 "
      "16:45\r\n"
      "Size=" +
      std::to_string(core.size()) +
      "\r\nHidden=false\r\n\r\n"
      "ID=0x00000002\r\nFileName=rules.20040305_1745.zip\r\nDescr=\"Rules\"\r\nFileTime=05.03.2004 "
      "16:45\r\n"
      "Size=" +
      std::to_string(rules.size()) +
      "\r\nHidden=false\r\nRequired=0x00000001\r\n\r\n"
      "[Apps]\r\n"
      "ID=0x00000000\r\nTitle=\"Update\"\r\nScript=0x00000001\r\nBuild=612\r\nExec=qupdate.dll\r\n"
      "Comps=0x00000001, 0x00000002\r\nFileTime=06.03.2004 08:05\r\n"
      "\r\nID=0x00000007\r\nTitle=\"Firewall\"\r\nScript=0x00000000\r\nBuild=492\r\nExec=engine."
      "dll\r\n"
      "Comps=0x00000002\r\n"
      "\r\n[Script]\r\nmain\r\n";
  EXPECT_EQ(updtest::file_bytes(target + "/update2.qus"), expected);
  EXPECT_EQ(updtest::file_bytes(target + "/core.20040305_1745.zip"), core);
  EXPECT_EQ(updtest::file_bytes(target + "/rules.20040305_1745.zip"), rules);
}

// A component without a usable archive is reported but does not stop the writing, so the call
// still returns true. Only a target folder that cannot be created makes it return false.
TEST_F(DescriptionFiles, MissingArchivesAndEmptyNamesAreCritical) {
  ASSERT_TRUE(hbtest::write_file(
      source + "update.src",
      "[Components]\r\nID=1\r\nFileName=gone.zip\r\n\r\nID=2\r\nDescr=\"none\"\r\n"));
  ASSERT_TRUE(parser.load_file("update.src"));
  ASSERT_TRUE(parser.write_description("update2.qus"));
  auto entries = error_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "!Can't find file gone.zip");
  EXPECT_EQ(entries[1].text, "!Empty filename in component [00000002]");
  EXPECT_EQ(parser.components[0]->file_name, "gone.zip");
  // A target that cannot be made.
  hbtest::write_file(source + "blocker", "a file");
  // "blocker" is an ordinary file, so no folder can be created beneath it.
  settings().target_dir = source + "blocker/sub";
  clear_errors();
  EXPECT_FALSE(parser.write_description("update2.qus"));
  EXPECT_EQ(error_entries().at(0).text, "!Can't create destination file");
}

TEST_F(DescriptionFiles, ANameTheStampWouldMakeTooLongForTheReaderIsNotRenamed) {
  // 35 characters and ".zip": the stamp's 14 more would pass the reader's 49.
  const std::string name = std::string(35, 'a') + ".zip";
  ASSERT_TRUE(hbtest::write_file(source + "update.src", "[Components]\r\nID=1\r\nFileName=" + name + "\r\n"));
  ASSERT_TRUE(updtest::write_zip(source + name, {{"rules.txt", "allow all"}}));
  set_write_time(source + name);
  ASSERT_TRUE(parser.load_file("update.src"));
  ASSERT_TRUE(parser.write_description("update2.qus"));
  ASSERT_EQ(error_entries().size(), 1u);
  EXPECT_EQ(error_entries()[0].text, "!File name too long " + std::string(35, 'a') + ".20040305_1745.zip");
  EXPECT_EQ(parser.components[0]->file_name, name);
  // What was written reads back.
  settings().download_dir = target + "/";
  // A second parser starts with an empty model, so success depends on the written file alone.
  CUpdateParser again;
  EXPECT_TRUE(again.load_file("update2.qus"));
}

}  // namespace
