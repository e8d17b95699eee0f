// The uninstall program started as the remover starts it: by its Windows
// name, with the log as its parameter, in the installation folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include "hb_test.h"

namespace {

TEST(Unwise, RecordsItsArgumentsFolderAndTheLogsFileTreesAndRemovesNothing) {
  const std::string folder = hbtest::make_temp_dir("install");
  const std::string log = folder + "/INSTALL.LOG";
  const std::string tree = folder + "/config";
  std::filesystem::create_directory(tree);
  ASSERT_TRUE(hbtest::write_file(log, "Date/Time: 1/2/2006\r\nFile Tree: C:\\Harbelt\\hbst\r\n"
                                      "Make Directory: C:\\Harbelt\r\nFile Tree: C:\\Harbelt\\qupdate\r\n"
                                      "User Rights: Administrator\r\n  File Tree: indented is no entry\r\n"));
  const std::string program = hbtest::out_dir() + "/UNWISE.EXE";
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = "open";
  info.lpFile = program.c_str();
  info.lpParameters = "INSTALL.LOG";
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExA(&info)) << GetLastError();
  ASSERT_EQ(WaitForSingleObject(info.hProcess, hbtest::kWaitMs), WAIT_OBJECT_0) << "UNWISE did not end";
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  EXPECT_EQ(code, 0u);
  const std::string record = hbtest::read_file(hbtest::root_dir() + "/UNWISE.log");
  EXPECT_EQ(record, "command line: \"" + program + "\" INSTALL.LOG\nfolder: " + folder +
                        "\nFile Tree: C:\\Harbelt\\hbst\nFile Tree: C:\\Harbelt\\qupdate\n");
  EXPECT_TRUE(std::filesystem::exists(log));
  EXPECT_TRUE(std::filesystem::is_directory(tree));
}

}  // namespace
