// File names without regard to case: every function that takes a file name
// finds the name as spelled first, else its folder's name in another case.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "core_test_util.h"
#include "hb_test.h"

namespace {

// Gives file, profile, module and process calls paths whose case differs from the disk's and
// checks that they reach the existing entry. The fixture builds a fresh folder tree for each of
// its tests, so they may rename and delete freely. Results are then checked with opendir and
// lstat, which go past the Win32 layer and show the spelling really on disk. The tests need a file
// system that tells case apart, as one of them puts two names side by side that differ in nothing
// else.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

// Uses lstat, so only the exact spelling counts and a link is not followed.
bool exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// A folder "Data" holding "Report.Txt" (text "report") and "sub/Inner.ini".
class Names : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on the whole tree
  // being there.
  void SetUp() override {
    root = hbtest::make_temp_dir("names");
    ASSERT_EQ(::mkdir((root + "/Data").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/Data/sub").c_str(), 0755), 0);
    ASSERT_TRUE(hbtest::write_file(root + "/Data/Report.Txt", "report"));
    ASSERT_TRUE(hbtest::write_file(root + "/Data/sub/Inner.ini", "[Section]\nKey=inner\n"));
  }
  std::string root;
};

// What each function makes of a name, as a string to compare.
struct NameCase {
  const char* label;
  // Gives "report" when the right file was reached and "error " with the GetLastError code when
  // the call failed, so one loop can compare quite different functions.
  std::function<std::string(const std::string& root, const char* spelled)> use;
};

const NameCase kReaders[] = {
    {"CreateFileA",
     [](const std::string& root, const char* spelled) {
       HANDLE h = CreateFileA((root + spelled).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
       if (h == INVALID_HANDLE_VALUE) return std::string("error ") + std::to_string(GetLastError());
       char buf[16] = {};
       DWORD got = 0;
       // Reads at most 15 bytes into the zeroed buffer, which leaves an ending null for the string
       // made from it.
       ReadFile(h, buf, sizeof buf - 1, &got, nullptr);
       CloseHandle(h);
       return std::string(buf);
     }},
    {"GetFileAttributesA",
     [](const std::string& root, const char* spelled) {
       DWORD a = GetFileAttributesA((root + spelled).c_str());
       // Attributes say nothing about the content, so success itself is turned into "report".
       return a == INVALID_FILE_ATTRIBUTES ? "error " + std::to_string(GetLastError()) : std::string("report");
     }},
    {"GetFileAttributesExA",
     [](const std::string& root, const char* spelled) {
       WIN32_FILE_ATTRIBUTE_DATA d{};
       if (!GetFileAttributesExA((root + spelled).c_str(), GetFileExInfoStandard, &d))
         return "error " + std::to_string(GetLastError());
       // Six is the length of "report", the text SetUp wrote, so another file would most likely
       // show up as "size".
       return d.nFileSizeLow == 6 ? std::string("report") : std::string("size");
     }},
    {"FindFirstFileA",
     [](const std::string& root, const char* spelled) {
       WIN32_FIND_DATAA fd{};
       HANDLE h = FindFirstFileA((root + spelled).c_str(), &fd);
       if (h == INVALID_HANDLE_VALUE) return "error " + std::to_string(GetLastError());
       FindClose(h);
       // The name as the folder spells it.
       return std::string(fd.cFileName) == "Report.Txt" ? std::string("report") : std::string(fd.cFileName);
     }},
    {"CopyFileA",
     [](const std::string& root, const char* spelled) {
       // The copy goes beside Data, not into it, and FALSE allows overwriting, because the loop
       // runs this entry several times with the same target.
       if (!CopyFileA((root + spelled).c_str(), (root + "/copy.txt").c_str(), FALSE))
         return "error " + std::to_string(GetLastError());
       return hbtest::read_file(root + "/copy.txt");
     }},
};

TEST_F(Names, ReadersFindTheNameInAnySpelling) {
  for (const NameCase& c : kReaders) {
    // The spellings run from the exact one to mixed case with backslashes, so separators are
    // covered too.
    for (const char* spelled : {"/Data/Report.Txt", "/data/report.txt", "/DATA/REPORT.TXT", "\\dAtA\\rEpOrT.tXt"})
      EXPECT_EQ(c.use(root, spelled), "report") << c.label << " " << spelled;
    // "Report.Text" differs in more than case, so it is not found: error 2 for a missing file in a
    // folder that exists, error 3 when the folder itself is missing.
    EXPECT_EQ(c.use(root, "/Data/Report.Text"), "error 2") << c.label;
    EXPECT_EQ(c.use(root, "/Nothing/Report.Txt"), "error 3") << c.label;
  }
}

TEST_F(Names, ChangersWorkOnTheFileOfAnyCase) {
  EXPECT_TRUE(SetFileAttributesA((root + "/DATA/report.TXT").c_str(), FILE_ATTRIBUTE_HIDDEN));
  // Reading back under the real name shows that the attribute was set on the existing file.
  EXPECT_EQ(GetFileAttributesA((root + "/Data/Report.Txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  // The target's folder is found in another case as well, while the new last part keeps the
  // spelling given, "Moved.txt".
  EXPECT_TRUE(MoveFileA((root + "/data/REPORT.txt").c_str(), (root + "/DATA/Moved.txt").c_str()));
  EXPECT_EQ(names_in(root + "/Data"), (std::set<std::string>{"Moved.txt", "sub"}));
  EXPECT_TRUE(DeleteFileA((root + "/data/MOVED.TXT").c_str()));
  EXPECT_EQ(names_in(root + "/Data"), std::set<std::string>{"sub"});
  EXPECT_TRUE(RemoveDirectoryA((root + "/DATA/SUB").c_str()) == FALSE);  // not empty
  EXPECT_TRUE(DeleteFileA((root + "/DATA/SUB/inner.INI").c_str()));
  EXPECT_TRUE(RemoveDirectoryA((root + "/DATA/SUB").c_str()));
  EXPECT_EQ(names_in(root + "/Data"), std::set<std::string>{});
}

// Creating keeps the caller's spelling unless a name that differs only in
// case is there, which is then used.
TEST_F(Names, CreatingKeepsOrTakesASpelling) {
  HANDLE h = CreateFileA((root + "/DATA/New.Txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(exists(root + "/Data/New.Txt")) << "a folder in other case, a new name as given";
  h = CreateFileA((root + "/data/NEW.TXT").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // OPEN_ALWAYS succeeds and still sets this code, which tells the caller that New.Txt was opened
  // and not created.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(h);
  // The disk has no entry spelled "new.txt", so a plain exclusive create would succeed. The call
  // must fail because of New.Txt.
  h = CreateFileA((root + "/Data/new.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_FALSE(CreateDirectoryA((root + "/data/SUB").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CreateDirectoryA((root + "/data/Logs").c_str(), nullptr));
  EXPECT_TRUE(CopyFileA((root + "/Data/Report.Txt").c_str(), (root + "/data/NEW.txt").c_str(), FALSE));
  // The copy to "NEW.txt" went into the existing New.Txt and left its spelling alone; a second
  // entry would show here. Moving, below, does change the spelling.
  EXPECT_EQ(names_in(root + "/Data"), (std::set<std::string>{"Logs", "New.Txt", "Report.Txt", "sub"}));
  EXPECT_EQ(hbtest::read_file(root + "/Data/New.Txt"), "report");
  // A name that differs from the file's own only in case renames it.
  EXPECT_TRUE(MoveFileA((root + "/Data/New.Txt").c_str(), (root + "/data/NEW.TXT").c_str()));
  EXPECT_EQ(names_in(root + "/Data"), (std::set<std::string>{"Logs", "NEW.TXT", "Report.Txt", "sub"}));
}

// Two names that differ only in case: the one spelled is taken, else the
// first in byte order.
TEST_F(Names, TwoNamesDifferingInCase) {
  ASSERT_TRUE(hbtest::write_file(root + "/Data/pair.txt", "lower"));
  // Upper-case letters come before lower-case ones in byte order, so PAIR.txt is first. "Pair.TXT"
  // and "pAIR.txt" match neither name exactly and therefore both read "upper".
  ASSERT_TRUE(hbtest::write_file(root + "/Data/PAIR.txt", "upper"));
  struct {
    const char* spelled;
    const char* content;
  } cases[] = {{"pair.txt", "lower"}, {"PAIR.txt", "upper"}, {"Pair.TXT", "upper"}, {"pAIR.txt", "upper"}};
  for (auto& c : cases) {
    HANDLE h = CreateFileA((root + "/data/" + c.spelled).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.spelled;
    char buf[8] = {};
    DWORD got = 0;
    ReadFile(h, buf, sizeof buf - 1, &got, nullptr);
    CloseHandle(h);
    EXPECT_STREQ(buf, c.content) << c.spelled;
  }
}

TEST_F(Names, FindingInAFolderOfOtherCase) {
  WIN32_FIND_DATAA fd{};
  HANDLE h = FindFirstFileA((root + "/DATA/*.txt").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The pattern's ".txt" matches ".Txt", and the name comes back as the disk spells it. The folder
  // sub does not match, so there is no second result.
  EXPECT_STREQ(fd.cFileName, "Report.Txt");
  EXPECT_FALSE(FindNextFileA(h, &fd));
  FindClose(h);
}

TEST_F(Names, ProfilesInAnySpelling) {
  char value[32] = {};
  GetPrivateProfileStringA("Section", "Key", "", value, sizeof value, (root + "/DATA/SUB/INNER.INI").c_str());
  EXPECT_STREQ(value, "inner");
  EXPECT_TRUE(WritePrivateProfileStringA("Section", "Other", "written", (root + "/data/Sub/inner.ini").c_str()));
  // The write changed the file already there; a new file in the caller's spelling would be a
  // second name in this set.
  EXPECT_EQ(names_in(root + "/Data/sub"), std::set<std::string>{"Inner.ini"});
  EXPECT_NE(hbtest::read_file(root + "/Data/sub/Inner.ini").find("Other=written"), std::string::npos);
  // A bare name is in the Windows folder, found there in any case too.
  ASSERT_TRUE(hbtest::write_file(std::string(HbWindowsPath()) + "/Names.ini", "[S]\nK=windows\n"));
  GetPrivateProfileStringA("S", "K", "", value, sizeof value, "NAMES.INI");
  // The buffer held "inner" from the first read and the default is empty, so "windows" can only
  // come from this file.
  EXPECT_STREQ(value, "windows");
}

TEST(NamesOfModulesAndPrograms, LoadLibraryAndCreateProcessInAnySpelling) {
  std::string folder = hbtest::test_dir() + "/CORE_MODULES/";
  HMODULE m = LoadLibraryA((folder + "Loader_A.DLL").c_str());
  ASSERT_NE(m, nullptr) << GetLastError();
  // The second load finds the module already there and adds a reference, which is why two
  // FreeLibrary calls follow.
  EXPECT_EQ(m, LoadLibraryA((hbtest::test_dir() + "/core_modules/loader_a.dll").c_str())) << "the same module";
  FreeLibrary(m);
  FreeLibrary(m);
  // The helper's file is core_helper, without an extension, so both the case and the added ".EXE"
  // have to be resolved.
  std::string line = "\"" + hbtest::test_dir() + "/CORE_Helper.EXE\" exit 7";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      << GetLastError();
  // The helper ends with the number in its command line, so 7 shows that it really ran and got its
  // arguments.
  EXPECT_EQ(coretest::finish_helper(pi), 7u);
}

}  // namespace
