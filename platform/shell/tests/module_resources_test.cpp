// HbModuleFileResources: the resource area of one of our modules and of PE
// files, walked as system code walks it, from the resource directory to a
// group icon's bytes; and the files that have none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_platform_ext.h>
#include "hb_test.h"
#include "icon_files.h"

using namespace shelltest;

namespace {

// What a walk over an area finds: the number of icon groups and the first
// bytes of the first group's data (its reserved word and type: 0, 1).
struct walked {
  // Both numbers stay 0 when no area is given or it has no directory of type 14, so a failed walk
  // can't equal an expected result such as {1, 1}.
  size_t groups = 0;
  uint16_t first_type = 0;
  bool operator==(const walked&) const = default;
};

// Goes down the three levels of the resource tree (type, name, language) and then to the data
// entry, always taking the first name and first language. A refused file returns before there is
// an area to free.
walked walk(const std::string& path) {
  walked w;
  LPCVOID area = nullptr;
  DWORD size = 0, base = 0;
  if (!HbModuleFileResources(path.c_str(), &area, &size, &base)) return w;
  auto* bytes = static_cast<const uint8_t*>(area);
  auto* root = static_cast<const IMAGE_RESOURCE_DIRECTORY*>(area);
  auto* types = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(root + 1);
  for (int i = 0; i < root->NumberOfNamedEntries + root->NumberOfIdEntries; ++i) {
    // Id is the low half of the same field as Name, so a named type whose text offset ends in 14
    // would pass for a number without the first test.
    if ((types[i].Name & IMAGE_RESOURCE_NAME_IS_STRING) || types[i].Id != 14) continue;
    // The high bit marks an offset that leads to a further directory; without it the rest counts
    // from the start of the area.
    auto* names = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(bytes + (types[i].OffsetToData & 0x7FFFFFFF));
    w.groups = size_t{names->NumberOfNamedEntries} + names->NumberOfIdEntries;
    auto* first = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(names + 1);
    // Named entries stand before numbered ones, so in the PE files written below this is "MAIN",
    // not 7.
    auto* langs = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(bytes + (first->OffsetToData & 0x7FFFFFFF));
    auto* lang = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(langs + 1);
    auto* data = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(bytes + lang->OffsetToData);
    // A data entry holds an address in the image, not an offset in the area. With pe_file's base
    // of 0x1000, data at offset 0x120 is recorded as 0x1120.
    DWORD at = data->OffsetToData - base;
    // The sum is taken in 64 bits so that it can't wrap round and seem to fit.
    EXPECT_LE(uint64_t{at} + data->Size, size) << path;
    std::memcpy(&w.first_type, bytes + at + 2, 2);
  }
  // The data is read in place, so the area is given back only after the last read.
  HbFreeModuleFileResources(area);
  return w;
}

TEST(ModuleFileResources, AreasOfOurModulesAndOfPeFiles) {
  std::string dir = hbtest::make_temp_dir("areas");
  // The image of type 3 sorts before the groups, so the walk has a type to pass over before it
  // reaches 14.
  std::vector<resource> two_groups = {{3, uint16_t(1), dib_image(32, 32, 0xFF0000)},
                                      {14, std::string("MAIN"), group_icon({{32, 32, 0, 1}})},
                                      {14, uint16_t(7), group_icon({{32, 32, 0, 1}})}};
  const struct {
    const char* label;
    std::string path;
    walked found;
  } cases[] = {
      {"our module, named in other case", hbtest::test_dir() + "/RSRC_test.DLL", {1, 1}},
      {"a 32-bit PE file", dir + "/pe32.exe", {2, 1}},
      {"a 64-bit PE file", dir + "/pe64.exe", {2, 1}},
  };
  for (bool pe64 : {false, true}) {
    bytes b = pe_file(two_groups, pe64);
    hbtest::write_file(dir + (pe64 ? "/pe64.exe" : "/pe32.exe"), std::string(b.begin(), b.end()));
  }
  for (const auto& c : cases) EXPECT_EQ(walk(c.path), c.found) << c.label;
}

TEST(ModuleFileResources, FilesWithoutAnArea) {
  std::string dir = hbtest::make_temp_dir("no-area");
  hbtest::write_file(dir + "/text.dll", "not a module");
  const struct {
    const char* label;
    std::string path;
    DWORD error;
  } cases[] = {
      {"a missing file", dir + "/missing.dll", ERROR_FILE_NOT_FOUND},
      {"a text file", dir + "/text.dll", ERROR_BAD_FORMAT},
      {"a folder", dir, ERROR_ACCESS_DENIED},
      {"a library without resources", hbtest::out_dir() + "/libplatform.so", ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // Both outputs start with values other than null and 0, so the checks below show that a
    // failing call clears them.
    LPCVOID area = reinterpret_cast<LPCVOID>(1);
    DWORD size = 1;
    EXPECT_FALSE(HbModuleFileResources(c.path.c_str(), &area, &size, nullptr)) << c.label;
    EXPECT_EQ(GetLastError(), c.error) << c.label;
    EXPECT_EQ(area, nullptr) << c.label;
    EXPECT_EQ(size, 0u) << c.label;
  }
  EXPECT_FALSE(HbModuleFileResources(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
