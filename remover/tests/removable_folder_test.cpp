// The folders the uninstall program may be given, compared as the file
// system resolves them: links followed, names as spelled on disk, the
// installation's real path bounding them and the machine's folders kept.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "hb_test.h"
#include "removable_folder.h"

namespace {

namespace fs = std::filesystem;

std::string special(int csidl) {
  char path[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE);
  return path;
}

TEST(RemovableFolder, TheRealPathMustLieInTheInstallationsRealPath) {
  const std::string parent = fs::canonical(hbtest::make_temp_dir("removable")).string();
  const std::string inst = parent + "/inst", outside = parent + "/outside";
  for (const std::string& made :
       {inst + "/ui", inst + "/update", parent + "/INST/sub", outside, parent + "/inst2"})
    fs::create_directories(made);
  fs::create_directory_symlink(outside, inst + "/out_link");
  fs::create_directory_symlink(inst + "/ui", inst + "/in_link");
  fs::create_directory_symlink(inst, parent + "/inst_link");
  const struct {
    std::string folder, installation, removable;  // "" refused
  } cases[] = {
      {inst, inst + "/", inst},
      {inst + "/", inst, inst},
      {inst + "/ui", inst + "/", inst + "/ui"},
      {inst + "\\ui", inst + "/", inst + "/ui"},
      {inst + "/ui/../update/.", inst + "/", inst + "/update"},
      // Named as the file system holds the name.
      {inst + "/UI", inst + "/", inst + "/ui"},
      {inst + "/in_link", inst + "/", inst + "/ui"},
      {parent + "/inst_link/update", inst + "/", inst + "/update"},
      {inst + "/ui", parent + "/inst_link/", inst + "/ui"},
      // Another folder than the installation, whatever its text says.
      {parent + "/INST/sub", inst + "/", ""},
      {inst + "/out_link", inst + "/", ""},
      {inst + "/out_link/..", inst + "/", ""},
      {inst + "/..", inst + "/", ""},
      {parent + "/inst2", inst + "/", ""},
      {inst + "/missing", inst + "/", ""},
      {inst + "/ui\r\nFile Tree: /", inst + "/", ""},
      {inst + "/ui\tx", inst + "/", ""},
      {"ui", inst + "/", ""},
      {"", inst + "/", ""},
      {"/", inst + "/", ""},
      {inst + "/ui", "", ""},
      {inst + "/ui", parent + "/missing/", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(removable_folder(c.folder, c.installation), c.removable)
        << c.folder << " in " << c.installation;
}

// An installation that holds the machine's folders still never names them,
// nor a folder that holds one of them, nor a user's profile.
TEST(RemovableFolder, TheMachinesFoldersAndProfilesAreKept) {
  char windows[MAX_PATH] = {}, system[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  GetSystemDirectoryA(system, MAX_PATH);
  fs::create_directories(system);
  const std::string root = fs::canonical(hbtest::root_dir()).string();
  const std::string profile = fs::canonical(special(CSIDL_PROFILE)).string();
  const std::string profiles = fs::path(profile).parent_path().string();
  const std::string mine = profile + "/Stuff", another = profiles + "/Another User";
  const std::string product = fs::canonical(hbtest::make_temp_dir("product")).string();
  for (const std::string& made : {mine, another, product + "/ui"}) fs::create_directories(made);
  const struct {
    std::string folder, removable;
  } cases[] = {
      {product + "/ui", product + "/ui"},
      {mine, mine},
      {root, ""},
      {windows, ""},
      {std::string(system), ""},
      {profiles, ""},
      {profile, ""},
      {another, ""},
      {special(CSIDL_APPDATA), ""},
      {special(CSIDL_PROGRAM_FILES), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(removable_folder(c.folder, root + "/"), c.removable) << c.folder;
}

}  // namespace
