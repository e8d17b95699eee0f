// The shared text library as the viewer and the plug-ins use it: the log
// password answered both ways, string 353, and the group icons that log
// nodes name by position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_pictures.h"
#include "hb_recording.h"
#include "hb_test.h"
#include "interfaces/hbst_ui.h"

namespace {

// Checks the library's password answer, one string and its group icons through the built module.
// group_icons walks the resource directory in the loaded image to list the groups by position, and
// icon_of turns a group into an icon of one size. The last test paints these icons into a window
// and compares it with a reference picture. The password test compares the whole log file, so
// nothing may have been logged there before it.
HMODULE load_library() {
  return LoadLibraryA((hbtest::out_dir() + "/" + hbst_ui_module_name).c_str());
}

TEST(HbstUi, QueryLogPasswordAnswersFromTheEnvironmentOrTheRootFile) {
  // A readable environment value wins over the file, and text that is no number from 0 to 255
  // counts as absent: "no" with a file of "7" answers 7, while a file of "300" leaves the default
  // 1.
  const struct {
    const char* environment;  // null: unset
    const char* file;         // null: no file
    BYTE answer;
    const char* line;
  } cases[] = {
      {nullptr, nullptr, 1, "QueryLogPassword -> 1 (default)"},
      {"0", nullptr, 0, "QueryLogPassword -> 0 (HB_LOG_PASSWORD)"},
      {nullptr, "0\n", 0, "QueryLogPassword -> 0 (hbst_ui.password)"},
      {"1", "0", 1, "QueryLogPassword -> 1 (HB_LOG_PASSWORD)"},
      {"no", "7", 7, "QueryLogPassword -> 7 (hbst_ui.password)"},
      {nullptr, "300", 1, "QueryLogPassword -> 1 (default)"},
  };
  HMODULE module = load_library();
  ASSERT_NE(module, nullptr);
  auto query = reinterpret_cast<query_log_password_fn>(
      reinterpret_cast<void*>(GetProcAddress(module, "QueryLogPassword")));
  ASSERT_NE(query, nullptr);
  const std::string file = hbtest::root_dir() + "/hbst_ui.password";
  std::string expected_log;
  for (const auto& c : cases) {
    if (c.environment)
      setenv("HB_LOG_PASSWORD", c.environment, 1);
    else
      unsetenv("HB_LOG_PASSWORD");
    // The file of the previous case has to go first, or a case without a file would read it.
    std::remove(file.c_str());
    if (c.file) {
      ASSERT_TRUE(hbtest::write_file(file, c.file));
    }
    EXPECT_EQ(query(), c.answer) << c.line;
    expected_log += std::string(c.line) + "\n";
  }
  unsetenv("HB_LOG_PASSWORD");
  // One line for each call, in the order of the cases, and nothing else.
  EXPECT_EQ(hbtest::read_file(hbtest::root_dir() + "/hbst_ui.log"), expected_log);
  FreeLibrary(module);
}

TEST(HbstUi, StringOptions) {
  HMODULE module = load_library();
  ASSERT_NE(module, nullptr);
  char text[100] = {};
  // The result is the length without the terminating NUL.
  EXPECT_EQ(LoadStringA(module, hbst_options_string, text, sizeof text), 7);
  EXPECT_STREQ(text, "Options");
}

// The group icons in the order of the module's resource directory (named
// groups first, then numbered ones ascending): each one's id and data.
struct group_icon {
  // -1 for a group that has a name instead of a number.
  int id;
  BYTE* data;
};

std::vector<group_icon> group_icons(HMODULE module) {
  DWORD rva = 0, size = 0;
  std::vector<group_icon> groups;
  if (!HbGetResourceDirectoryEntry(module, &rva, &size)) return groups;
  // The module handle is the address of the loaded image, so relative virtual addresses are added
  // to it.
  auto* image = reinterpret_cast<BYTE*>(module);
  auto* area = image + rva;
  auto entries = [](const IMAGE_RESOURCE_DIRECTORY* d) {
    // The entries follow directly after the directory's header, which is what d + 1 points at.
    return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(d + 1);
  };
  auto count = [](const IMAGE_RESOURCE_DIRECTORY* d) {
    return d->NumberOfNamedEntries + d->NumberOfIdEntries;
  };
  auto* root = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(area);
  for (int i = 0; i < count(root); ++i) {
    const auto& type = entries(root)[i];
    // 14 is the resource type of icon groups; their single images have type 3. Types with a name
    // are passed over.
    if (type.NameIsString || type.Id != 14 || !type.DataIsDirectory) continue;
    auto* names = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(area + type.OffsetToDirectory);
    for (int k = 0; k < count(names); ++k) {
      const auto& name = entries(names)[k];
      // The first language of each group.
      auto* languages =
          reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(area + name.OffsetToDirectory);
      // The tree has three levels, type, name and language, and the data entry hangs below the
      // last.
      auto* data = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(
          area + entries(languages)[0].OffsetToData);
      // Two bases are in use: offsets between directories count from the start of the resource
      // area, but the data's own offset counts from the image.
      groups.push_back({name.NameIsString ? -1 : name.Id, image + data->OffsetToData});
    }
  }
  return groups;
}

// The group's image of one size, as a reader of positions takes it.
HICON icon_of(HMODULE module, const group_icon& group, int size) {
  // The group's data lists its images by size; this picks the id of the one that fits best, which
  // is then loaded as a resource of its own.
  int id = LookupIconIdFromDirectoryEx(group.data, TRUE, size, size, 0);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));
  if (!found) return nullptr;
  auto* bits = static_cast<BYTE*>(LockResource(LoadResource(module, found)));
  // The icon is newly created, so the caller has to destroy it.
  return CreateIconFromResourceEx(bits, SizeofResource(module, found), TRUE, 0x30000, size, size,
                                  0);
}

TEST(HbstUi, TheIconAtPosition32IsTheFolderOfThePlugInsLogs) {
  HMODULE module = load_library();
  ASSERT_NE(module, nullptr);
  auto groups = group_icons(module);
  // Stops the test before index 32 is read from a shorter list.
  ASSERT_GE(groups.size(), 33u);
  // Position and number must agree: the list is indexed by position, while LoadIconA below asks by
  // number.
  EXPECT_EQ(groups[hbst_plugins_icon].id, hbst_plugins_icon);
  EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(hbst_plugins_icon)), nullptr);
  // Every icon at both sizes, in directory order; 32 is the folder.
  HWND window = hbtest::make_parent(RECT{20, 20, 20 + 17 * 34 + 20, 140});
  std::vector<HICON> icons;
  for (const auto& group : groups) {
    // Each group adds two icons, so group i has its small one at 2 * i and its large one at 2 * i
    // + 1.
    icons.push_back(icon_of(module, group, 16));
    icons.push_back(icon_of(module, group, 32));
  }
  // The handler holds groups and icons by reference, so both must live for as long as the window
  // can be painted through it.
  hbtest::recording().answer(WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM, LRESULT* result) {
    if (h != window) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    for (size_t i = 0; i < groups.size(); ++i) {
      int n = static_cast<int>(i);
      DrawIconEx(dc, 4 + 17 * n, 4, icons[2 * i], 16, 16, 0, nullptr, DI_NORMAL);
      // Small icons share one row, large ones wrap after 17: group 20 falls in column 3 of row 1,
      // at x = 4 + 34 * 3 = 106 and y = 28 + 36 = 64.
      DrawIconEx(dc, 4 + 34 * (n % 17), 28 + 36 * (n / 17), icons[2 * i + 1], 32, 32, 0, nullptr,
                 DI_NORMAL);
    }
    EndPaint(h, &ps);
    *result = 0;
    return true;
  });
  for (HICON icon : icons) EXPECT_NE(icon, nullptr);
  EXPECT_TRUE(hbtest::matches_reference(window, "group_icons"));
  // Destroyed only after the comparison, since painting the window draws them.
  for (HICON icon : icons) DestroyIcon(icon);
}

}  // namespace
