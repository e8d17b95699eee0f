// The downloaded-archive lists in the registry and the cleaning of the
// download folder by them.
#include <filesystem>
#include <string>

#include <hb_test.h>

#include "files_fixture.h"
#include "update/files/file_set.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace filestest {
namespace {

class FileSets : public files_test {
 protected:
  // An application whose components are the archives, all downloaded.
  update_application& add_app(const std::vector<std::string>& archives, bool to_update) {
    // add_archive() appends a component to the parser, so back() is the one just made. The parser
    // owns the components and the application only points to them. The returned reference stays
    // valid when more applications are added, because the vector moves the pointers and not the
    // objects.
    auto app = std::make_unique<update_application>();
    app->found = true;
    app->to_update = to_update;
    for (const std::string& name : archives) {
      add_archive(name, {{"a.txt", "a"}});
      parser_.components.back()->to_download = true;
      app->components.push_back(parser_.components.back().get());
    }
    parser_.applications.push_back(std::move(app));
    return *parser_.applications.back();
  }
  static CFileSet set_of(std::vector<std::string> items) {
    CFileSet set;
    set.items = std::move(items);
    return set;
  }
};

TEST_F(FileSets, ListsAreValueNamesOfTheirKey) {
  CFileSet list = set_of({"/d/a.zip", "/d/b.zip"});
  // a.zip is on the list already and must not appear twice.
  list.add_unique("/d/a.zip");
  list.add_unique("/d/c.zip");
  list.save_file_list(HKEY_LOCAL_MACHINE, kLastDownloadTestKey);
  CFileSet read;
  read.load_file_list(HKEY_LOCAL_MACHINE, kLastDownloadTestKey);
  // The order in which the registry gives back value names is not fixed, so the list is sorted
  // before comparing.
  std::sort(read.items.begin(), read.items.end());
  EXPECT_EQ(read.items, (std::vector<std::string>{"/d/a.zip", "/d/b.zip", "/d/c.zip"}));
  // Saving again replaces the key.
  set_of({"/d/z.zip"}).save_file_list(HKEY_LOCAL_MACHINE, kLastDownloadTestKey);
  // The list still holds three names here; loading replaces them, and a key that does not exist
  // leaves it empty.
  read.load_file_list(HKEY_LOCAL_MACHINE, kLastDownloadTestKey);
  EXPECT_EQ(read.items, std::vector<std::string>{"/d/z.zip"});
  read.load_file_list(HKEY_LOCAL_MACHINE, "Software\\Quellor\\qupdate\\Nothing");
  EXPECT_TRUE(read.items.empty());
  CFileSet rest = set_of({"a", "b", "a", "c"});
  rest.subtract(set_of({"a", "c", "x"}));
  // Each subtracted name takes away one occurrence: the first "a" and the "c" go, the second "a"
  // stays, and the unknown "x" changes nothing.
  EXPECT_EQ(rest.items, (std::vector<std::string>{"b", "a"}));
}

TEST_F(FileSets, CleaningDeletesWhatNeitherThisRunNorTheOtherChannelNames) {
  const std::string old_own = download_dir_ + "old.zip", other = download_dir_ + "test.zip";
  ASSERT_TRUE(hbtest::write_file(old_own, "x"));
  ASSERT_TRUE(hbtest::write_file(other, "x"));
  add_app({"now.zip"}, true);
  add_app({"idle.zip"}, false);
  set_of({old_own, other, download_dir_ + "now.zip"}).save_file_list(HKEY_LOCAL_MACHINE, kLastDownloadStableKey);
  set_of({other}).save_file_list(HKEY_LOCAL_MACHINE, kLastDownloadTestKey);
  const struct {
    // The order of the rows matters: mode 2 deletes nothing and must leave old.zip on the saved
    // list, or mode 0 could not find it afterwards.
    int mode;
    bool cleaned;
  } rows[] = {{2, false}, {0, true}};
  for (const auto& r : rows) {
    current_run().mode = r.mode;
    std::vector<std::string> queued;
    // Only archives of applications to be updated are queued, in both modes; idle.zip is not
    // queued but stays on disk.
    clean_download_folder(parser_, [&](update_component& c) { queued.push_back(c.archive_name); });
    EXPECT_EQ(queued, std::vector<std::string>{"now.zip"}) << r.mode;
    EXPECT_EQ(std::filesystem::exists(old_own), !r.cleaned) << r.mode;
    EXPECT_TRUE(std::filesystem::exists(other)) << "the other channel's";
    EXPECT_TRUE(std::filesystem::exists(download_dir_ + "now.zip"));
    EXPECT_TRUE(std::filesystem::exists(download_dir_ + "idle.zip"));
  }
  CFileSet kept;
  kept.load_file_list(HKEY_LOCAL_MACHINE, kLastDownloadStableKey);
  std::sort(kept.items.begin(), kept.items.end());
  // The saved list now names this run's archives alone, including the one that was not queued.
  EXPECT_EQ(kept.items, (std::vector<std::string>{download_dir_ + "idle.zip", download_dir_ + "now.zip"}));
}

}  // namespace
}  // namespace filestest
