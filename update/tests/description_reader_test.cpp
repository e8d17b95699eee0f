// Reading update descriptions: the model and every refusal.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"

namespace {

// Feeds description files to CUpdateParser::load_file and checks the resulting model, or the first
// error recorded for a refusal. Each test writes its text into a temporary download folder, where
// load_file looks names up, and then reads the parser's public lists and the shared error list.
// The error list and settings outlive a test, so they are reset before and after each one.
class DescriptionReader : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().write_log = false;
    settings().download_dir = hbtest::make_temp_dir("qus") + "/";
    clear_errors();
  }
  void TearDown() override {
    settings().write_log = true;
    clear_errors();
  }
  // CREATE_ALWAYS empties an existing file, so the same name can be reused from case to case with
  // nothing left over from a longer text.
  void write(const char* name, const std::string& text) {
    HANDLE file = CreateFileA((settings().download_dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // An empty text skips the write but still leaves a zero-length file, which the first refusal
    // case needs.
    if (!text.empty()) WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  // Gives an empty text when nothing was recorded, so a missing error shows up as a failed
  // comparison and not as a read past the list.
  std::string first_error() const {
    auto entries = error_entries();
    return entries.empty() ? "" : entries.front().text;
  }
  CUpdateParser parser;
};

// The first component puts a quoted "ID=0x00000010" ahead of its real ID line, and the reader
// takes the first match, so its id becomes 0x10 and not 1. The blocks also mix hexadecimal with
// decimal numbers, quoted with plain descriptions, and "true" with "0" for Hidden.
const char kDescription[] =
    "[Components]\r\n"
    "Descr=\"Core, see ID=0x00000010\"\r\nID=0x00000001\r\nFileName=core.1.zip\r\n"
    "FileTime=05.03.2004 17:45\r\nSize=1234\r\nRequired=0x00000002, 0x00000002\r\nHidden=true\r\n"
    "\r\n"
    "ID=2\r\nFileName=rules.zip\r\nDescr=plain text\r\nHidden=0\r\n"
    "\r\n"
    "[Apps]\r\n"
    "ID=0x00000000\r\nTitle=\"Harbelt Update\"\r\nScript=0x00000002\r\nBuild=492\r\nExec=qupdate.dll\r\n"
    "Comps=0x00000002\r\n"
    "\r\n"
    "ID=0x00000007\r\nTitle=\"Firewall\"\r\nExec=engine.dll\r\nExecToFind=hb.exe\r\nComps=\r\n"
    "\r\n[ScriptInit]\r\ninit text\r\n"
    "\r\n[ScriptRestart]\r\nrestart text\r\n"
    "\r\n[Script]\r\nmain text\r\n";

TEST_F(DescriptionReader, ReadsTheModel) {
  write("update2.qus", kDescription);
  ASSERT_TRUE(parser.load_file("update2.qus")) << first_error();
  ASSERT_EQ(parser.components.size(), 2u);
  const update_component& core = *parser.components[0];
  EXPECT_EQ(core.id, 0x10u);  // the first "ID=" of the block
  EXPECT_EQ(core.file_name, "core.1.zip");
  // The archive name drops the middle part of the file name, so "core.1.zip" gives "core.zip".
  EXPECT_EQ(core.archive_name, "core.zip");
  EXPECT_EQ(core.description, "Core, see ID=0x00000010");
  EXPECT_EQ(core.size, 1234u);
  EXPECT_TRUE(core.hidden);
  // Duplicate ids are kept: "2, 2" gives two entries here and two pointers in the resolved list.
  EXPECT_EQ(core.required_ids, (std::vector<uint32_t>{2, 2}));
  ASSERT_EQ(core.required.size(), 2u);
  // References point at the parser's own component objects. This one points forward, to a block
  // that comes later in the file, so it can only be resolved once that block has been read.
  EXPECT_EQ(core.required[0], parser.components[1].get());
  SYSTEMTIME time = {};
  FileTimeToSystemTime(&core.file_time, &time);
  EXPECT_EQ(time.wYear, 2004);
  EXPECT_EQ(time.wMinute, 45);
  EXPECT_EQ(parser.components[1]->description, "plain text");
  EXPECT_FALSE(parser.components[1]->hidden);
  ASSERT_EQ(parser.applications.size(), 2u);
  EXPECT_EQ(parser.applications[0]->title, "Harbelt Update");
  EXPECT_EQ(parser.applications[0]->build, 492);
  EXPECT_EQ(parser.applications[0]->components.front(), parser.components[1].get());
  EXPECT_EQ(parser.find_application_by_exec("ENGINE.DLL"), parser.applications[1].get());
  EXPECT_EQ(parser.applications[1]->exec_to_find, "hb.exe");
  // The lookup goes by the archive name, "core.zip", and not by the file name "core.1.zip", and
  // ignores case.
  EXPECT_EQ(parser.find_component_by_archive("CORE.ZIP"), parser.components[0].get());
  EXPECT_EQ(parser.find_application(7), parser.applications[1].get());
  ASSERT_EQ(parser.scripts.size(), 3u);
  EXPECT_EQ(parser.scripts[0]->name, "[ScriptInit]");
  // A script's text starts with the line break after its header and leaves out the blank line
  // before the next section.
  EXPECT_EQ(parser.scripts[0]->text, "\r\ninit text\r\n");
  EXPECT_EQ(parser.find_script("[Script]")->text, "\r\nmain text\r\n");
  // Section names, unlike module and archive names, are matched with case.
  EXPECT_EQ(parser.find_script("[script]"), nullptr);
  EXPECT_TRUE(error_entries().empty());
}

TEST_F(DescriptionReader, RefusesBadFiles) {
  const std::string big(17 * 1024 * 1024, 'x');
  // Each case pairs a file with the first error it must raise. The file names try a parent folder,
  // a slash, a colon, a bare ".." and a length of 50, so a name that could lead out of its folder
  // or overrun its length is refused. The number in brackets is the block's id in eight
  // hexadecimal digits, so ID=4 gives [00000004].
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "!Invalid zero-length QUS file"},
      {big, "!Invalid QUS file size"},
      {"[Components]\r\nID=3\r\nFileName=a.zip\r\nDescr=\"open\r\n", "![-] update_parser:load_file Descr is not valid for [00000003]"},
      {"[Components]\r\nID=4\r\nFileName=..\\boot.ini\r\n", "![-] update_parser:load_file FileName is not valid for [00000004]"},
      {"[Components]\r\nID=4\r\nFileName=a/b.zip\r\n", "![-] update_parser:load_file FileName is not valid for [00000004]"},
      {"[Components]\r\nID=4\r\nFileName=c:x.zip\r\n", "![-] update_parser:load_file FileName is not valid for [00000004]"},
      {"[Components]\r\nID=4\r\nFileName=..\r\n", "![-] update_parser:load_file FileName is not valid for [00000004]"},
      {"[Components]\r\nID=4\r\nFileName=" + std::string(50, 'n') + "\r\n",
       "![-] update_parser:load_file FileName is not valid for [00000004]"},
      {"[Apps]\r\nID=5\r\nExec=" + std::string(50, 'e') + "\r\n", "![-] update_parser:load_file EXEC field is not valid for [00000005]"},
      {"[Apps]\r\nID=5\r\nTitle=\"x\r\n", "![-] update_parser:load_file TITLE field is not valid for [00000005]"},
      {"[Apps]\r\nID=5\r\nComps=0x9\r\n", "![-] update_parser:load_file Invalid APP comp [00000009] in [00000005]"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    clear_errors();
    // One parser serves all the cases, so the model is emptied to keep blocks from an earlier case
    // out of the next.
    parser.clear();
    write("bad.qus", cases[i].text);
    EXPECT_FALSE(parser.load_file("bad.qus")) << i;
    EXPECT_EQ(first_error(), cases[i].error) << i;
  }
  clear_errors();
  EXPECT_FALSE(parser.load_file("missing.qus"));
  EXPECT_EQ(first_error(), "!Can't open configuration file missing.qus");
}

// An unknown Required id makes load_file return false, yet both components and the application
// stay in the model. A false result therefore does not mean that the lists are empty.
TEST_F(DescriptionReader, ABadRequiredIdKeepsTheModel) {
  // The applications' last block ends at the end of the file.
  write("req.qus", "[Components]\r\nID=1\r\nFileName=a.zip\r\nRequired=0x7\r\n\r\nID=2\r\nFileName=b.zip\r\n\r\n"
                   "[Apps]\r\nID=3\r\nTitle=\"" + std::string(40, 't') + "\"\r\nComps=1, 2\r\n");
  EXPECT_FALSE(parser.load_file("req.qus"));
  EXPECT_EQ(first_error(), "![-] update_parser:load_file Invalid required comp ref [00000007] in [00000001]");
  EXPECT_EQ(parser.components.size(), 2u);
  ASSERT_EQ(parser.applications.size(), 1u);
  // "Comps=1, 2" is the last line of the file, so this shows that the list is read whole with no
  // further block after it.
  EXPECT_EQ(parser.applications[0]->components.size(), 2u);
  // A long title is cut to its field.
  EXPECT_EQ(parser.applications[0]->title, std::string(29, 't'));
}

}  // namespace
