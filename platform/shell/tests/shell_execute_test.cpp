// ShellExecuteExA and ShellExecuteA: programs by their Windows names, web
// addresses handed whole to the desktop's opener, and what is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

// The program's name on disk has no ".exe"; the tests add one, or change the case, to form the
// Windows names.
std::string helper() { return hbtest::test_dir() + "/shell_test_helper"; }

// Takes over the handle and closes it, so a caller must not use it afterwards. The code starts as
// ~0u, which no test expects, so a failed query can't look like a normal end.
DWORD wait_for(HANDLE process) {
  DWORD code = ~0u;
  EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// Stores the pointers it is given, so the strings must outlive the call that uses the record. The
// other members are zero, which leaves the verb null, the default one.
SHELLEXECUTEINFOA record(const char* file, const char* parameters = nullptr) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = SHELLEXECUTEINFOA_SIZE32;  // as the system's 32-bit code gives it
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  return info;
}

TEST(ShellExecute, StartsAProgramByItsWindowsNameAndWaits) {
  // The names cover an added ".exe", a backslash with other letter case, and a bare name with no
  // folder at all.
  for (std::string name : {helper() + ".exe", hbtest::test_dir() + "\\SHELL_Test_Helper.EXE", std::string("shell_test_helper.exe")}) {
    SHELLEXECUTEINFOA info = record(name.c_str(), "exit 5");
    ASSERT_TRUE(ShellExecuteExA(&info)) << name << " " << GetLastError();
    // Values above 32 mean success; the SE_ERR codes lie at or below it.
    EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32) << name;
    ASSERT_NE(info.hProcess, nullptr) << name;
    EXPECT_EQ(wait_for(info.hProcess), 5u) << name;
  }
  const std::string program = helper() + ".exe";
  SHELLEXECUTEINFOA info = record(program.c_str(), "exit 0");
  info.fMask = 0;
  ASSERT_TRUE(ShellExecuteExA(&info));
  EXPECT_EQ(info.hProcess, nullptr) << "no handle without SEE_MASK_NOCLOSEPROCESS";
}

// The address reaches the opener as its one argument, whatever it holds.
TEST(ShellExecute, AWebAddressGoesWholeToTheDesktopOpener) {
  // The helper serves as opener here: with the address as its single argument it matches neither
  // "exit" nor "open", so it writes the log.
  HbSetDesktopOpener(helper().c_str());
  // The first address is full of characters a command shell would act on, blanks included. The
  // second shows that the scheme is matched without regard to case while the address keeps its
  // spelling.
  const char* addresses[] = {"https://example.com/help?a=1;b=$(id)&c=`w` \"quoted\" 'single' \\back|pipe>out",
                             "HTTP://Example.com/Topic.htm"};
  for (const char* address : addresses) {
    SHELLEXECUTEINFOA info = record(address);
    ASSERT_TRUE(ShellExecuteExA(&info)) << GetLastError();
    ASSERT_NE(info.hProcess, nullptr);
    // The helper closes its log before it ends, so the log is read only after this wait.
    EXPECT_EQ(wait_for(info.hProcess), 0u);
    // The leading 1 is the number of arguments; an address split at its blanks would give a higher
    // count.
    EXPECT_EQ(hbtest::read_file(hbtest::root_dir() + "/opener.log"), std::string("1\n") + address + "\n");
  }
  HINSTANCE r = ShellExecuteA(nullptr, nullptr, "https://example.com/x", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
  HbSetDesktopOpener(nullptr);
}

// One refusal is reported in two ways: error is what GetLastError gives, instance is what stands
// in hInstApp and what ShellExecuteA returns.
struct RefusedCase {
  const char* label;
  const char* verb;
  const char* file;
  DWORD error;
  intptr_t instance;
};

TEST(ShellExecute, RefusesWhatItDoesNotOpen) {
  // A log left by an earlier test would spoil the last check, which takes an empty log as proof
  // that nothing ran.
  std::remove((hbtest::root_dir() + "/opener.log").c_str());
  // With a working opener set, an address let through by mistake would leave a trace in the log.
  HbSetDesktopOpener(helper().c_str());
  std::string missing = hbtest::test_dir() + "/no_such_program.exe";
  const RefusedCase cases[] = {
      {"a file address", nullptr, "file:///etc/passwd", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {"a script address", nullptr, "javascript:alert(1)", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {"mail", nullptr, "mailto:someone@example.com", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {"another verb", "print", "https://example.com/", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {"a missing program", nullptr, missing.c_str(), ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
      {"no file", nullptr, "", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
  };
  for (const RefusedCase& c : cases) {
    SHELLEXECUTEINFOA info = record(c.file);
    info.lpVerb = c.verb;
    EXPECT_FALSE(ShellExecuteExA(&info)) << c.label;
    EXPECT_EQ(GetLastError(), c.error) << c.label;
    EXPECT_EQ(reinterpret_cast<intptr_t>(info.hInstApp), c.instance) << c.label;
    EXPECT_EQ(info.hProcess, nullptr) << c.label;
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, c.verb, c.file, nullptr, nullptr, SW_SHOWNORMAL)),
              c.instance)
        << c.label;
  }
  SHELLEXECUTEINFOA wrong = record("https://example.com/");
  // The address itself would be accepted, so the size, too small for the structure, is the only
  // ground for refusal.
  wrong.cbSize = 12;
  EXPECT_FALSE(ShellExecuteExA(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(hbtest::read_file(hbtest::root_dir() + "/opener.log").empty()) << "the opener never ran";
  HbSetDesktopOpener(nullptr);
}

// Another process of the machine hands its addresses to the opener the
// root names, when that is a program of the root or the installation.
TEST(ShellExecute, TheRootNamesTheOpenerOfItsOtherProcesses) {
  const std::string root = hbtest::root_dir();
  const std::string log = root + "/opener.log";
  const std::string inside = hbtest::make_temp_dir("opener") + "/recording_opener";
  std::filesystem::copy_file(helper(), inside);
  std::vector<std::string> env;
  // PATH is dropped here and added anew below, so the child gets just one. The rest is kept, as
  // the helper needs HARBELT_ROOT to find where to log.
  for (const std::string& v : hbtest::this_environment())
    if (v.rfind("PATH=", 0) != 0) env.push_back(v);
  env.push_back("PATH=" + hbtest::make_temp_dir("empty"));  // no desktop opener to fall back on
  const char* address = "https://example.com/feedback?id=7 & more";

  std::remove(log.c_str());
  ASSERT_TRUE(hbtest::write_file(root + "/desktop-opener", inside + "\n"));
  // The helper runs as a separate process, so openers set by HbSetDesktopOpener in this one play
  // no part. It starts the copy and waits for it; code 0 therefore means that the log is complete.
  auto r = hbtest::run_program({helper(), "open", address}, env);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(hbtest::read_file(log), std::string("1\n") + address + "\n");

  // A program outside the root and the installation is never started.
  for (const std::string& outside : {helper(), std::string("/bin/sh"), root + "/../outside"}) {
    std::remove(log.c_str());
    ASSERT_TRUE(hbtest::write_file(root + "/desktop-opener", outside + "\n"));
    r = hbtest::run_program({helper(), "open", address}, env);
    // The helper ends with 4 when ShellExecuteExA fails; 5 would mean that an opener was started
    // but did not end in time.
    EXPECT_EQ(r.code, 4) << outside << r.output;
    EXPECT_FALSE(std::filesystem::exists(log)) << outside;
  }
  // The file would otherwise go on naming an opener for later processes of this root.
  std::remove((root + "/desktop-opener").c_str());
}

}  // namespace
