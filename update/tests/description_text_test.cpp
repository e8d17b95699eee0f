// Writing a description and reading it back.
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/parser/description_text.h"
#include "update/settings/engine_settings.h"

namespace {

// Checks that description_text and load_file agree: a loosely written source is loaded, turned
// into text, compared with the exact expected form, then loaded and written again. The second text
// must equal the first, so the written form is stable. Files pass through a temporary download
// folder, because load_file takes its names from there.
const char kSource[] =
    "[Components]\r\nID=1\r\nFileName=core.zip\r\nDescr=\"Core\"\r\nFileTime=05.03.2004 17:45\r\nSize=10\r\n"
    "Required=2\r\nHidden=1\r\n\r\n"
    "ID=2\r\nFileName=rules.zip\r\nDescr=Rules\r\n\r\n"
    "[Apps]\r\nID=0\r\nTitle=\"Update\"\r\nScript=2\r\nBuild=492\r\nExec=qupdate.dll\r\nComps=1, 2\r\n\r\n"
    "ID=7\r\nTitle=\"Firewall\"\r\nExec=engine.dll\r\nExecToFind=hb.exe\r\nComps=\r\n"
    "\r\n[Script]\r\nmain\r\n\r\n[ScriptRestart]\r\nrestart\r\n\r\n[ScriptInit]\r\ninit\r\n";

// Differs from the source in more than number format: the scripts come out as ScriptInit,
// ScriptRestart, Script whatever their order was, and Hidden precedes Required. The second
// component has no FileTime in the source and gets 01.01.1601 00:00, which is how a zero FILETIME
// reads.
const char kWritten[] =
    "[Components]\r\n"
    "ID=0x00000001\r\nFileName=core.zip\r\nDescr=\"Core\"\r\nFileTime=05.03.2004 17:45\r\nSize=10\r\n"
    "Hidden=true\r\nRequired=0x00000002\r\n\r\n"
    "ID=0x00000002\r\nFileName=rules.zip\r\nDescr=\"Rules\"\r\nFileTime=01.01.1601 00:00\r\nSize=0\r\n"
    "Hidden=false\r\n\r\n"
    "[Apps]\r\n"
    "ID=0x00000000\r\nTitle=\"Update\"\r\nScript=0x00000002\r\nBuild=492\r\nExec=qupdate.dll\r\n"
    "Comps=0x00000001, 0x00000002\r\nFileTime=06.03.2004 08:05\r\n"
    "\r\nID=0x00000007\r\nTitle=\"Firewall\"\r\nScript=0x00000000\r\nBuild=0\r\nExec=engine.dll\r\n"
    "ExecToFind=hb.exe\r\nComps=\r\n"
    "\r\n[ScriptInit]\r\ninit\r\n"
    "\r\n[ScriptRestart]\r\nrestart\r\n"
    "\r\n[Script]\r\nmain\r\n";

void write(const std::string& name, const std::string& text) {
  HANDLE file = CreateFileA((settings().download_dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

TEST(DescriptionText, WritesTheFormsAndReadsBack) {
  settings().write_log = false;
  settings().download_dir = hbtest::make_temp_dir("qustext") + "/";
  clear_errors();
  write("update.src", kSource);
  CUpdateParser parser;
  ASSERT_TRUE(parser.load_file("update.src"));
  // Supplies the module time that the writer cannot get from the model. An empty result leaves out
  // the FileTime line, as for application 7.
  auto exec_time = [](const update_application& app) -> std::optional<FILETIME> {
    if (app.id != 0) return std::nullopt;
    SYSTEMTIME s = {2004, 3, 0, 6, 8, 5, 0, 0};
    FILETIME f = {};
    SystemTimeToFileTime(&s, &f);
    return f;
  };
  const std::string text = description_text(parser, exec_time);
  EXPECT_EQ(text, kWritten);
  write("update2.qus", text);
  CUpdateParser again;
  ASSERT_TRUE(again.load_file("update2.qus"));
  ASSERT_EQ(again.scripts.size(), 3u);
  // Compared by name, because the two parsers hold the scripts in different orders.
  for (const char* name : {"[Script]", "[ScriptRestart]", "[ScriptInit]"})
    EXPECT_EQ(again.find_script(name)->text, parser.find_script(name)->text) << name;
  EXPECT_EQ(description_text(again, exec_time), text);
  settings().write_log = true;
}

}  // namespace
