// Build numbers from version resources, minute-exact file times and the
// fresh run's selection.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/detect/file_build.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"

namespace {

// The running test program serves as a file with a version resource, and an empty file as one
// without. The answer 0 stands for failure, so it has to come with an entry in the error list to
// be told apart.
TEST(FileBuild, TheThirdNumberOrAFailure) {
  settings().write_log = false;
  clear_errors();
  char own[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, own, sizeof own);
  EXPECT_EQ(get_file_build(own), 77u);  // 2.5.77.3
  EXPECT_TRUE(error_entries().empty());
  const std::string plain = hbtest::make_temp_dir("build") + "/plain.dll";
  // CREATE_ALWAYS with nothing written leaves an existing file of zero length, so the failure
  // below comes from the lacking version resource and not from a missing file.
  HANDLE file = CreateFileA(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(get_file_build(plain.c_str()), 0u);
  ASSERT_EQ(error_entries().size(), 1u);
  // rfind(prefix, 0) == 0 tests for a beginning only; what follows the slash is left open.
  EXPECT_EQ(error_entries()[0].text.rfind("![get_file_build] error 1/", 0), 0u) << error_entries()[0].text;
  EXPECT_TRUE(error_entries()[0].critical);
  clear_errors();
  settings().write_log = true;
}

// SystemTimeToFileTime ignores the day of the week, so that field may stay zero, as do the
// milliseconds.
FILETIME at(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME s = {};
  s.wYear = year;
  s.wMonth = month;
  s.wDay = day;
  s.wHour = hour;
  s.wMinute = minute;
  s.wSecond = second;
  FILETIME f = {};
  SystemTimeToFileTime(&s, &f);
  return f;
}

// The clock minute counts, not the distance: 17:45:59 is 49 seconds after the base and matches,
// 17:46:00 is 50 seconds after it and does not. The other rows keep minute 45 and change the hour,
// day or year.
TEST(SameMinute, Table) {
  const FILETIME base = at(2004, 3, 5, 17, 45, 10);
  EXPECT_TRUE(same_minute(base, at(2004, 3, 5, 17, 45, 59)));
  EXPECT_FALSE(same_minute(base, at(2004, 3, 5, 17, 46, 0)));
  EXPECT_FALSE(same_minute(base, at(2004, 3, 5, 18, 45, 10)));
  EXPECT_FALSE(same_minute(base, at(2004, 3, 6, 17, 45, 10)));
  EXPECT_FALSE(same_minute(base, at(2005, 3, 5, 17, 45, 10)));
}

}  // namespace

namespace {

TEST(MarkUpdates, FoundAndOldAppsTakeTheirComponentsAndOneLevelOfRequired) {
  CUpdateParser parser;
  for (uint32_t id = 1; id <= 5; ++id) {
    parser.components.push_back(std::make_unique<update_component>());
    parser.components.back()->id = id;
  }
  // Ids start at 1 and the vector at 0. The pointers stay owned by the parser.
  auto comp = [&](int i) { return parser.components[i - 1].get(); };
  comp(1)->required = {comp(2)};
  comp(2)->required = {comp(3)};  // two levels down: not taken
  const struct {
    bool found, up_to_date;
    int component;
  } apps[] = {{true, false, 1}, {true, true, 4}, {false, false, 5}};
  for (const auto& a : apps) {
    parser.applications.push_back(std::make_unique<update_application>());
    parser.applications.back()->found = a.found;
    parser.applications.back()->up_to_date = a.up_to_date;
    parser.applications.back()->components = {comp(a.component)};
  }
  parser.mark_updates();
  EXPECT_TRUE(parser.applications[0]->to_update);
  EXPECT_FALSE(parser.applications[1]->to_update);
  EXPECT_FALSE(parser.applications[2]->to_update);
  // Component 1 comes through the found, outdated application and 2 as required by 1. Component 4
  // belongs to an application that is up to date, 5 to one that was not found.
  const bool expected[] = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(parser.components[i]->to_download, expected[i]) << i + 1;
}

}  // namespace
