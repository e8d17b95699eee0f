// The crash reporter started as the viewer's crash handler starts it.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "hb_test.h"
#include "interfaces/crash_reporting.h"

namespace {

TEST(Feedback, RecordsItsCommandLineAndExitsWithZero) {
  std::string program = hbtest::out_dir() + "/" + feedback_program_name;
  // The crash handler's form: no blank between the quoted path and /pid:.
  std::string line =
      "\"" + program + "\"/pid:4242 /tid:4243 /pex:0012FF40 /fb:log\\v.vr.492 /dump:viewer";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, hbtest::kWaitMs), WAIT_OBJECT_0) << "feedback did not end";
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(hbtest::read_file(hbtest::root_dir() + "/feedback.log"), line + "\n");
}

}  // namespace
