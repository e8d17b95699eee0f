// Detection of installed applications over a root registry and modules with
// version resources, and builds read from inside component archives.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/detect/file_build.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "zip_fixture.h"

namespace {

// Checks how find_app locates installed applications and compares their builds, and how
// get_app_build reads a build from inside component archives. A test copies versioned modules into
// a temporary folder, points registry values at them and adds applications with the build offered
// by the server. It then calls find_app and reads the flags of each application together with the
// traces in the error list. mark_updates relies on those flags, so it comes after find_app.
// TearDown leaves the registry values in place, and each test writes the ones it depends on.
constexpr const char* kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// Values under this key are named after a file and hold either the file's full path or its folder,
// with or without a closing slash; the tests use all of these forms.
constexpr const char* kPathsKey = "Software\\Quellor\\Harbelt Firewall\\Paths";

// A null name writes the default value of the key, which is where App Paths entries keep their
// path.
void set_text(const std::string& key, const char* name, const std::string& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &opened, nullptr),
            ERROR_SUCCESS);
  // The size includes the terminating zero, as REG_SZ data requires.
  RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(opened);
}

class Detection : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().write_log = false;
    current_run() = run_state{};
    clear_errors();
    // The Paths key exists in every case, as an installed product has it.
    set_text(kPathsKey, "engine.dll", "/nowhere/engine.dll");
  }
  void TearDown() override {
    current_run() = run_state{};
    settings().write_log = true;
    clear_errors();
  }
  // A folder with the files installed in it, each a copy of a module.
  std::string install(const char* hint,
                      const std::vector<std::pair<std::string, const char*>>& files) {
    const std::string dir = hbtest::make_temp_dir(hint);
    for (const auto& [name, tag] : files)
      EXPECT_TRUE(
          CopyFileA(updtest::versioned_module(tag).c_str(), (dir + "/" + name).c_str(), FALSE));
    return dir;
  }
  // The build is the server's, not the installed one. The reference stays valid when more
  // applications are added, because the vector holds pointers and the objects don't move.
  update_application& add_app(const std::string& exec, int32_t build,
                              const std::string& to_find = "") {
    parser.applications.push_back(std::make_unique<update_application>());
    update_application& app = *parser.applications.back();
    app.exec = exec;
    app.exec_to_find = to_find;
    app.build = build;
    return app;
  }
  // The first entry with this exact text decides, and it counts only if it isn't critical: traces
  // are expected here, not failures.
  bool reported(const std::string& text) const {
    for (const auto& e : error_entries())
      if (e.text == text) return !e.critical;
    return false;
  }
  std::string log() const {
    std::string all;
    for (const auto& e : error_entries()) all += e.text + "\n";
    return all;
  }
  CUpdateParser parser;
};

// Each application is set up so that the way under test is the first to succeed. The trace starts
// with the number of that way, so "4/" for w4.dll also proves that ways 1 to 3 found nothing.
TEST_F(Detection, EachWayInItsOrder) {
  const std::string d1 = install("way1", {{"w1.dll", "612"}});
  const std::string d2 = install("way2", {{"w2.dll", "612"}, {"w2find.exe", "612"}});
  const std::string d3 = install("way3", {{"w3.dll", "612"}});
  const std::string d4 = install("way4", {{"w4.dll", "612"}});
  const std::string d5 = install("way5", {{"w5.dll", "612"}, {"w5find.exe", "612"}});
  const std::string d6 = install("way6", {{"w6.dll", "612"}});
  // Ways 1 and 2 read App Paths, first under the application's own name, then under the name in
  // exec_to_find.
  set_text(std::string(kAppPaths) + "w1.dll", nullptr, d1 + "/w1.dll");
  set_text(std::string(kAppPaths) + "w2find.exe", nullptr, d2 + "/w2find.exe");
  set_text(kPathsKey, "w3.dll", d3 + "/w3.dll");
  set_text(kPathsKey, "w4.dll", d4);  // a folder: way 3 finds no file
  set_text(kPathsKey, "w5find.exe", d5 + "/w5find.exe");
  // The folder holds w6.dll but no w6find.exe, so way 5 finds no file and way 6 joins the folder
  // with the application's own name.
  set_text(kPathsKey, "w6find.exe", d6 + "/");
  const struct {
    const char* exec;
    const char* to_find;
    std::string dir;
    std::string found;
  } cases[] = {
      {"w1.dll", "", d1, "1/" + d1 + "/w1.dll"},
      {"w2.dll", "w2find.exe", d2, "2/" + d2 + "/w2find.exe"},
      {"w3.dll", "", d3, "3/" + d3 + "/w3.dll"},
      {"w4.dll", "", d4, "4/" + d4 + "\\w4.dll"},
      {"w5.dll", "w5find.exe", d5, "5/" + d5 + "/w5find.exe"},
      {"w6.dll", "w6find.exe", d6, "6/" + d6 + "/w6.dll"},
  };
  // Added in table order, so applications[i] belongs to cases[i]; none.dll follows as the last
  // one.
  for (const auto& c : cases) add_app(c.exec, 612, c.to_find);
  add_app("none.dll", 612);
  parser.find_app();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const update_application& app = *parser.applications[i];
    EXPECT_TRUE(reported("[" + std::string(c.exec) + "] found " + c.found)) << c.exec << "\n"
                                                                            << log();
    EXPECT_TRUE(app.found) << c.exec;
    EXPECT_TRUE(app.up_to_date) << c.exec;
    EXPECT_EQ(app.folder.substr(0, c.dir.size()), c.dir) << app.folder;
    EXPECT_TRUE(app.folder.back() == '/' || app.folder.back() == '\\') << app.folder;
    // The folder is the directory plus exactly one separator of either kind, whether the registry
    // held a file path, a bare folder or a folder with a slash.
    EXPECT_EQ(app.folder.size(), c.dir.size() + 1) << app.folder;
  }
  EXPECT_FALSE(parser.applications.back()->found);
  EXPECT_TRUE(reported("[none.dll] not found"));
  EXPECT_TRUE(reported("[find_app] begins"));
  EXPECT_TRUE(reported("[w1.dll] up to date 612"));
  EXPECT_TRUE(reported("[find_app] found on disk :w6.dll"));
  // Seven applications were added; none.dll is not counted.
  EXPECT_TRUE(reported("[find_app] applications count: 6")) << log();
}

TEST_F(Detection, BuildsVersionsAndTheirChecks) {
  // The tag chooses the module to copy and with it the installed build: "612" and "700" give these
  // builds, and "old" has version 1.9.555.
  const std::string dir = install("builds", {{"old.dll", "old"},
                                             {"new.dll", "700"},
                                             {"cur.dll", "612"},
                                             {"zero.dll", "612"},
                                             {"plain.dll", "612"}});
  // A file without a version resource.
  hbtest::write_file(dir + "/plain.dll", "no version here");
  for (const char* name : {"old.dll", "new.dll", "cur.dll", "zero.dll", "plain.dll"})
    set_text(kPathsKey, name, dir + "/" + name);
  update_application& old_app = add_app("old.dll", 100);
  update_application& new_app = add_app("new.dll", 612);
  update_application& cur = add_app("cur.dll", 700);
  update_application& zero = add_app("zero.dll", 0);
  update_application& plain = add_app("plain.dll", 612);
  parser.find_app();
  // 1.9.555: build 100 whatever its third number.
  EXPECT_TRUE(old_app.found && old_app.up_to_date) << log();
  EXPECT_TRUE(reported("[old.dll] up to date 100"));
  // The installed 700 is above the server's 612, so the application is treated as not found and
  // can't be taken back to an older build.
  EXPECT_FALSE(new_app.found);
  EXPECT_TRUE(reported("[new.dll] we have installed newer version (700->612)"));
  EXPECT_TRUE(cur.found && !cur.up_to_date);
  EXPECT_TRUE(reported("[cur.dll] found, 612/0->700"));
  EXPECT_TRUE(reported("[cur.dll] have to update 612->700"));
  // The file is installed and registered, but a server build of 0 rules the application out.
  EXPECT_FALSE(zero.found);
  EXPECT_TRUE(reported("[zero.dll] zero build on server (old version)"));
  EXPECT_FALSE(plain.found);
  EXPECT_TRUE(reported("[plain.dll] can't get version"));
  // Only old.dll and cur.dll count; the newer, the zero and the unversioned one were dropped.
  EXPECT_TRUE(reported("[find_app] applications count: 2"));
  parser.mark_updates();
  // An update needs both a found application and an older build: cur.dll goes from 612 to 700,
  // while old.dll is found but already at 100.
  EXPECT_TRUE(cur.to_update);
  EXPECT_FALSE(old_app.to_update);
}

TEST_F(Detection, TimeCheckDisabledUpdatesAllButTheEngine) {
  const std::string dir = install("notime", {{"new.dll", "700"}, {"qupdate.dll", "612"}});
  set_text(kPathsKey, "new.dll", dir);
  set_text(kPathsKey, "qupdate.dll", dir);
  // The flag turns both results around. new.dll, at 700 against 612, would otherwise be dropped as
  // newer and is now due for an update; qupdate.dll, at 612 against 700, would be due and now
  // counts as up to date.
  current_run().debug.disable_time_check = true;
  update_application& newer = add_app("new.dll", 612);
  update_application& engine = add_app("qupdate.dll", 700);
  parser.find_app();
  EXPECT_TRUE(newer.found && !newer.up_to_date) << log();
  EXPECT_TRUE(
      reported("[find_app]Time check disabled by debug, application new.dll will be updated"));
  EXPECT_TRUE(engine.found && engine.up_to_date);
  EXPECT_TRUE(reported(
      "[find_app]Time check disabled by debug flags, application qupdate.dll will not be updated"));
}

TEST_F(Detection, OneApplicationToUpdateStillConsidersTheEngine) {
  const std::string dir =
      install("only", {{"a.dll", "612"}, {"b.dll", "612"}, {"QUpdate.dll", "612"}});
  for (const char* name : {"a.dll", "b.dll", "QUpdate.dll"}) set_text(kPathsKey, name, dir);
  // Written in capitals to show that the comparison with a.dll ignores case.
  current_run().app_to_update = "A.DLL";
  update_application& a = add_app("a.dll", 700);
  update_application& b = add_app("b.dll", 700);
  update_application& engine = add_app("QUpdate.dll", 700);
  parser.find_app();
  EXPECT_TRUE(a.found) << log();
  // b.dll is installed and older than the server's build just like a.dll, so only the chosen name
  // keeps it out.
  EXPECT_FALSE(b.found);
  EXPECT_TRUE(reported("[b.dll] skip update, to update=A.DLL"));
  EXPECT_TRUE(engine.found);
}

// Temporary files the extraction may have left.
size_t temp_files() {
  char dir[MAX_PATH] = {};
  GetTempPathA(sizeof dir, dir);
  size_t count = 0;
  // rfind at position 0 tests for the prefix, so other files in the shared temporary folder don't
  // disturb the count.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind("tmp", 0) == 0) ++count;
  return count;
}

// Announces a size far above the entry's in the archive's directory.
void announce_huge_size(const std::string& path) {
  std::string bytes = updtest::file_bytes(path);
  // This signature starts an entry in the zip's central directory. The archive passed in has a
  // single entry, so the first one is the right one.
  size_t central = bytes.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  // Lowest byte first: 00 00 00 40 is 0x40000000, or 1,073,741,824 bytes.
  const char huge[4] = {0, 0, 0, 0x40};  // 1 GiB
  // Offset 24 of a central directory entry holds the uncompressed size. The packed data stays as
  // it was, so just the announced size is wrong.
  bytes.replace(central + 24, 4, huge, 4);
  ASSERT_TRUE(hbtest::write_file(path, bytes));
}

TEST_F(Detection, BuildsFromInsideTheArchives) {
  const std::string dir = hbtest::make_temp_dir("archives");
  const std::string module = updtest::file_bytes(updtest::versioned_module("612"));
  ASSERT_TRUE(updtest::write_zip(dir + "/other.zip", {{"readme.txt", "hello"}}));
  // The module comes second and in capitals, so finding it for engine.dll takes a search through
  // the entries that ignores case.
  ASSERT_TRUE(
      updtest::write_zip(dir + "/core.zip", {{"readme.txt", "hello"}, {"ENGINE.DLL", module}}));
  ASSERT_TRUE(updtest::write_zip(dir + "/text.zip", {{"engine.dll", "no version"}}));
  ASSERT_TRUE(updtest::write_zip(dir + "/huge.zip", {{"engine.dll", module}}));
  announce_huge_size(dir + "/huge.zip");
  // parser owns the components; the application only gets plain pointers to them, as in the
  // parser's own lists.
  auto component = [&](const std::string& file) {
    parser.components.push_back(std::make_unique<update_component>());
    parser.components.back()->local_path = file.empty() ? "" : dir + "/" + file;
    return parser.components.back().get();
  };
  // Archives are tried in order. An archive without the module leads on to the next, so other.zip
  // and core.zip give 612, but a missing archive ends the search with 492 even though core.zip
  // would have the module. A module without a version gives 0 instead.
  const struct {
    std::vector<std::string> archives;
    int build;
    const char* error;  // the start of the traced error, if any
  } cases[] = {
      {{"other.zip", "core.zip"}, 612, nullptr},
      {{"missing.zip", "core.zip"}, 492, "[get_app_build] error 1/"},
      {{"other.zip"}, 492, "[get_app_build] error 2/"},
      {{"text.zip"}, 0, "[get_app_build] error 11/"},
      {{"huge.zip"}, 492, "[get_app_build] error 5/"},
  };
  const size_t before = temp_files();
  for (const auto& c : cases) {
    clear_errors();
    // A new application for each case, so that the archives of earlier cases don't join the
    // search.
    update_application& app = add_app("engine.dll", 700);
    for (const std::string& archive : c.archives) app.components.push_back(component(archive));
    EXPECT_EQ(get_app_build(app), c.build) << c.archives.back();
    auto entries = error_entries();
    if (!c.error) {
      EXPECT_TRUE(entries.empty()) << log();
      continue;
    }
    // The build's own critical error may come first.
    ASSERT_FALSE(entries.empty());
    // Only the beginning is compared, since the text after the slash isn't fixed by the table.
    EXPECT_EQ(entries.back().text.rfind(c.error, 0), 0u) << entries.back().text;
    EXPECT_FALSE(entries.back().critical);
  }
  // Covers the failing cases too: an extraction that ends in an error must also remove its
  // temporary file.
  EXPECT_EQ(temp_files(), before);
}

}  // namespace
