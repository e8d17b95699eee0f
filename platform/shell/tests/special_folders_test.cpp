// SHGetSpecialFolderPathA: each folder inside the root, made only when asked,
// and found through "shell32.dll" by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <shlobj.h>
#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

std::string user() {
  char name[256];
  DWORD size = sizeof name;
  EXPECT_TRUE(GetUserNameA(name, &size));
  return name;
}

std::string windows_folder() {
  char dir[MAX_PATH];
  GetWindowsDirectoryA(dir, MAX_PATH);
  return dir;
}

std::string system_folder() {
  char dir[MAX_PATH];
  GetSystemDirectoryA(dir, MAX_PATH);
  return dir;
}

TEST(SpecialFolders, EachFolderLiesInTheRootAndIsMadeWithTheCreateFlag) {
  const std::string root = hbtest::root_dir();
  const std::string profile = root + "/Documents and Settings/" + user();
  const std::string all = root + "/Documents and Settings/All Users";
  const struct {
    int csidl;
    std::string folder;
  } cases[] = {
      {CSIDL_PROGRAMS, profile + "/Start Menu/Programs"},
      {CSIDL_STARTMENU, profile + "/Start Menu"},
      {CSIDL_DESKTOPDIRECTORY, profile + "/Desktop"},
      {CSIDL_APPDATA, profile + "/Application Data"},
      {CSIDL_PROFILE, profile},
      {CSIDL_COMMON_PROGRAMS, all + "/Start Menu/Programs"},
      {CSIDL_COMMON_STARTMENU, all + "/Start Menu"},
      {CSIDL_PROGRAM_FILES, root + "/Program Files"},
      {CSIDL_WINDOWS, windows_folder()},
      {CSIDL_SYSTEM, system_folder()},
  };
  for (const auto& c : cases) {
    char path[MAX_PATH] = "x";
    const bool existed = std::filesystem::is_directory(c.folder);
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, c.csidl, FALSE)) << c.csidl;
    EXPECT_EQ(path, c.folder) << c.csidl;
    EXPECT_EQ(std::filesystem::is_directory(c.folder), existed) << "made without the flag: " << c.csidl;
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, c.csidl, TRUE)) << c.csidl;
    EXPECT_EQ(path, c.folder) << c.csidl;
    EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.csidl;
  }
}

TEST(SpecialFolders, AnUnknownFolderFailsWithAnEmptyAnswer) {
  char path[MAX_PATH] = "x";
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x7777, TRUE));
  EXPECT_STREQ(path, "");
}

TEST(SpecialFolders, TheFunctionIsFoundInTheShellLibraryByName) {
  using get_folder = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
  HMODULE shell = GetModuleHandleA("shell32.dll");
  ASSERT_NE(shell, nullptr);
  auto get = reinterpret_cast<get_folder>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathA")));
  ASSERT_NE(get, nullptr);
  char path[MAX_PATH] = "";
  ASSERT_TRUE(get(nullptr, path, CSIDL_COMMON_PROGRAMS, TRUE));
  EXPECT_EQ(std::string(path), hbtest::root_dir() + "/Documents and Settings/All Users/Start Menu/Programs");
}

}  // namespace
