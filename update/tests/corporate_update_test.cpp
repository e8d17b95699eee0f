// The unattended corporate update against the update server's stand-in:
// the whole run with its events read back through the engine's message
// table, an unreachable server, components already at hand, the engine's
// own replacement, and the download list's local names and bounds.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/corporate/corporate_update.h"
#include "update/files/config_backup.h"
#include "update/parser/global_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "updserver.h"
#include "zip_fixture.h"

namespace {

using Strings = std::vector<std::string>;
constexpr const char* kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// The qupdate events of the Application log as the log prints them,
// without their numbers and times: "<type> <id>: <text>".
Strings qupdate_events() {
  // The first call, without a buffer, only asks for the length. The buffer gets one character more
  // for the terminator, which the resize then drops.
  DWORD n = HbDescribeEventLog("Application", nullptr, 0);
  std::string text(n + 1, '\0');
  HbDescribeEventLog("Application", text.data(), n + 1);
  text.resize(n);
  Strings out;
  size_t at = 0;
  while (at < text.size()) {
    // A last line without a newline runs to the end of the text; the position then passes the size
    // and the loop ends.
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // "#n date time source rest"
    size_t cut = 0;
    // Finds the third blank, the one before the source. The test for npos in the condition
    // matters: npos + 1 wraps to 0 and the search would begin again at the front of the line.
    for (int i = 0; i < 3 && cut != std::string::npos; ++i) cut = line.find(' ', cut + 1);
    // The blank after the name is compared as well, so a source whose name only begins with
    // "qupdate" is not taken. Skipping the blank before it and these eight characters, 9 in all,
    // leaves "success 1: Update started." and the like.
    if (cut == std::string::npos || line.compare(cut + 1, 8, "qupdate ") != 0) continue;
    out.push_back(line.substr(cut + 9));
  }
  return out;
}

// Registers the program in the key's default value, hence the null value name. The size passed
// counts the terminating NUL, as REG_SZ data should.
void set_app_path(const std::string& exec, const std::string& path) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kAppPaths + exec).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
}

// The run state that the run entry gives a corporate run.
void corporate_state(int mode) {
  // Starts from a fresh state, so flags that an earlier run set, such as reload_needed, do not
  // carry over.
  current_run() = run_state{};
  current_run().mode = mode;
  current_run().corporate = current_run().corporate_client = current_run().invisible = true;
}

// Each test describes its offer with offer_update, writes it out with publish, starts the server
// with serve and then calls run_corporate. The description must be complete before publish,
// because later additions to the strings do not reach the served file.
class CorporateRun : public ::testing::Test {
 protected:
  void SetUp() override {
    corporate_state(0);
    clear_errors();
    global_parser().clear();
    // The event source names the engine's library as its message file.
    engine_ = LoadLibraryA((hbtest::out_dir() + "/qupdate.dll").c_str());
    ASSERT_NE(engine_, nullptr);
    served_ = hbtest::make_temp_dir("served");
    // Ends in a slash because file names are appended to it directly.
    settings().download_dir = hbtest::make_temp_dir("download") + "/";
    settings().stable = true;
    // The log may hold events of earlier tests; new_events returns only those after this count.
    events_before_ = qupdate_events().size();
  }
  // Also runs when SetUp stopped at a failed assertion, so the library is freed only if it was
  // loaded.
  void TearDown() override {
    server_.reset();
    global_parser().clear();
    clear_errors();
    current_run() = run_state{};
    if (engine_) FreeLibrary(engine_);
  }
  // May be called again within a test: the new server takes the old one's place, and the settings
  // follow to its port, which the system chose.
  void serve() {
    updserver::options o;
    o.folder = served_;
    o.http_port = -1;
    o.corporate_port = 0;
    server_ = std::make_unique<updserver::server>();
    std::string reason;
    ASSERT_TRUE(server_->start(o, reason)) << reason;
    settings().aus_addr[0] = 127, settings().aus_addr[1] = 0, settings().aus_addr[2] = 0,
    settings().aus_addr[3] = 1;
    settings().aus_port = static_cast<uint16_t>(server_->bound().corporate);
  }
  // An installed application of build 612 that the description offers in
  // build 700 with one component, comp.zip.
  void offer_update(const std::string& exec, uint32_t id, const std::string& comp_bytes,
                    uint32_t script = 0) {
    // The application has number id, its component id + 1, and the archive is named after id. The
    // call with 5 gives application 5, component 6 and comp5.zip.
    const std::string dir = hbtest::make_temp_dir("installed");
    ASSERT_TRUE(
        CopyFileA(updtest::versioned_module("612").c_str(), (dir + "/" + exec).c_str(), FALSE));
    set_app_path(exec, dir + "/" + exec);
    ASSERT_TRUE(hbtest::write_file(served_ + "/comp" + std::to_string(id) + ".zip", comp_bytes));
    // The heading is written once, so several offers can follow each other, and a test may put
    // components of its own in front.
    if (description_.empty()) description_ = "[Components]\r\n";
    description_ += "ID=" + std::to_string(id + 1) + "\r\nFileName=comp" + std::to_string(id) +
                    ".zip\r\nSize=" + std::to_string(comp_bytes.size()) + "\r\n\r\n";
    // script is the number of the component that holds the install script. It joins Comps only
    // when it differs from the offered one: id 7 with script 8 gives "Comps=8" and "Script=8", id
    // 0 with script 9 gives "Comps=1, 9" and "Script=9".
    apps_ += "ID=" + std::to_string(id) + "\r\nTitle=\"App\"\r\nExec=" + exec +
             "\r\nBuild=700\r\nComps=" + std::to_string(id + 1) +
             (script && script != id + 1 ? ", " + std::to_string(script) : "") + "\r\n" +
             (script ? "Script=" + std::to_string(script) + "\r\n" : "") + "\r\n";
  }
  void publish() {
    // The components come before the applications that refer to them. Text that a test appended to
    // apps_, such as a [Script] section, ends the file.
    ASSERT_TRUE(hbtest::write_file(served_ + "/update2.qus", description_ + "[Apps]\r\n" + apps_));
  }
  // Publishes, serves and runs an update that must fail: its events.
  Strings failed_run() {
    publish();
    serve();
    // Counted anew, so a test that loops over several cases gets each run's events alone.
    events_before_ = qupdate_events().size();
    EXPECT_EQ(run_corporate(), 3);
    return new_events();
  }
  Strings new_events() const {
    Strings all = qupdate_events();
    // Relies on the log only growing between the count and this call; a log cleared in between
    // would put the start past the end.
    return Strings(all.begin() + static_cast<long>(events_before_), all.end());
  }

  HMODULE engine_ = nullptr;
  std::unique_ptr<updserver::server> server_;
  std::string served_, description_, apps_;
  size_t events_before_ = 0;
};

TEST_F(CorporateRun, AComponentIsFetchedAndTheRunReportedThroughTheMessageTable) {
  const std::string comp = updtest::zip_bytes({{"readme.txt", "component bytes"}});
  offer_update("corpapp.exe", 5, comp);
  // Appended after the applications, this section is the description's own script and belongs to
  // no component.
  apps_ += "[Script]\r\nDebugMessage \"main script ran\"\r\n";
  publish();
  serve();
  EXPECT_EQ(run_corporate(), 0);
  EXPECT_EQ(hbtest::read_file(settings().download_dir + "comp5.zip"), comp);
  bool script_ran = false;
  // DebugMessage's text is listed with three blanks in front, so the comparison has to include
  // them.
  for (const error_entry& e : error_entries()) script_ran |= e.text == "   main script ran";
  EXPECT_TRUE(script_ran) << "the description's main script";
  EXPECT_EQ(new_events(), (Strings{"success 1: Update started.",
                                   "error 5: Update finished. Updated components: 1."}));
}

TEST_F(CorporateRun, TheScriptsCopiesAreBackedUpAndCanBeRestored) {
  const std::string target = hbtest::make_temp_dir("target");
  ASSERT_TRUE(hbtest::write_file(target + "/tool.txt", "old"));
  const std::string archive = hbtest::make_temp_dir("archive") + "/comp7.zip";
  ASSERT_TRUE(updtest::write_zip(
      archive, {{"tool.txt", "new"},
                {"install.qis", "AddToCopyList \"tool.txt\", \"" + target +
                                    "\", \"comp7.zip\"\r\nCheckCurrentFiles\r\nCopyFiles\r\n"}}));
  // Script number 8 is the component of comp7.zip itself: the archive supplies both the new file
  // and the script that copies it.
  offer_update("copyapp.exe", 7, updtest::file_bytes(archive), 8);
  publish();
  serve();
  ASSERT_EQ(run_corporate(), 0);
  ASSERT_EQ(hbtest::read_file(target + "/tool.txt"), "new");

  // The counter is left as the run set it, so mode 6 opens the very backup that the run made.
  // Getting "old" back proves that the file was saved before the script overwrote it.
  current_run().mode = 6;
  ASSERT_TRUE(backup_open());
  restore_all();
  EXPECT_TRUE(backup_close());
  EXPECT_EQ(hbtest::read_file(target + "/tool.txt"), "old");
}

// ExitUpdate ends the run with the result of a failure but without an error event: only the start
// is logged. A script that fails on an error adds event 6 instead.
TEST_F(CorporateRun, AnInstallScriptThatEndsTheUpdateIsResultThree) {
  const std::string archive = hbtest::make_temp_dir("archive") + "/comp4.zip";
  ASSERT_TRUE(updtest::write_zip(archive, {{"install.qis", "ExitUpdate\r\n"}}));
  offer_update("endapp.exe", 4, updtest::file_bytes(archive), 5);
  publish();
  serve();
  EXPECT_EQ(run_corporate(), 3);
  EXPECT_EQ(new_events(), (Strings{"success 1: Update started."}));
}

TEST_F(CorporateRun, AnUnreachableServerIsEventTwoAndResultThree) {
  // Starting and stopping a server yields a port on which nobody listens any more, so the
  // connection is refused.
  serve();
  const uint16_t port = settings().aus_port;
  server_.reset();
  settings().aus_port = port;
  EXPECT_EQ(run_corporate(), 3);
  const Strings events = new_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "success 1: Update started.");
  // Only the beginning is compared; the number after "Error code" comes from the system and is
  // left open.
  const std::string expected =
      "error 2: Failed to download update2.qus. Error: [QNMP] Can't connect to server "
      "127.0.0.1, port " +
      std::to_string(port) + ". Error code ";
  EXPECT_EQ(events[1].rfind(expected, 0), 0u) << events[1];
}

TEST_F(CorporateRun, AComponentAtHandWithTheAnnouncedSizeIsNotFetchedAgain) {
  const std::string served = updtest::zip_bytes({{"a.txt", "newer"}});
  const std::string kept = updtest::zip_bytes({{"a.txt", "older"}});
  // The first case is only meaningful if the two archives differ in content but not in size, which
  // the five-letter words "newer" and "older" provide.
  ASSERT_EQ(kept.size(), served.size());
  std::string broken = kept;
  // The first "a.txt" is in the entry's local header, and the data follows the five letters of the
  // name. Changing one byte there keeps the size but breaks the contents, so the size alone would
  // wrongly accept the file.
  broken[broken.find("a.txt") + 5] ^= 0x5A;  // the entry's first byte
  const struct {
    const char* name;
    std::string at_hand, after;
  } cases[] = {
      {"kept", kept, kept},
      {"short", "short", served},
      {"of the size, unreadable", broken, served},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // offer_update appends to both strings; without clearing them the offer of the previous case
    // would be published again.
    description_.clear();
    apps_.clear();
    settings().download_dir = hbtest::make_temp_dir("download") + "/";
    offer_update("keptapp.exe", 6, served);
    publish();
    // Written after the new download folder is set and before the run, so the run finds it as a
    // component left from earlier.
    ASSERT_TRUE(hbtest::write_file(settings().download_dir + "comp6.zip", c.at_hand));
    serve();
    EXPECT_EQ(run_corporate(), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print the archives' binary contents.
    EXPECT_TRUE(hbtest::read_file(settings().download_dir + "comp6.zip") == c.after);
    // The parser is shared by the whole process; what this case loaded must not be seen by the
    // next.
    global_parser().clear();
  }
}

// The announced size bounds the file: more is a failed download (and the
// file goes), less too; either ends with 3 and one event that says so.
TEST_F(CorporateRun, AComponentNotOfItsAnnouncedSizeFailsTheRun) {
  // With -1 the server has one byte more than announced, which gives code 8; with +100 the file
  // ends 100 bytes early, which gives code 9.
  const struct {
    int64_t announced_change;
    const char* code;
  } cases[] = {{-1, "Error code: 8"}, {+100, "Error code: 9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    description_.clear();
    apps_.clear();
    settings().download_dir = hbtest::make_temp_dir("download") + "/";
    const std::string comp = updtest::zip_bytes({{"a.txt", std::string(50000, 'a')}});
    offer_update("sizedapp.exe", 3, comp);
    const std::string size = "Size=" + std::to_string(comp.size());
    // Changes only the announced size and leaves the served archive as it is. The description was
    // cleared above, so the first match belongs to this component.
    description_.replace(description_.find(size), size.size(),
                         "Size=" + std::to_string(int64_t(comp.size()) + c.announced_change));
    const Strings events = failed_run();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(
        events[1].rfind("error 4: Failed to download files list. Error: [QNMP] can't download "
                        "'comp3.zip'",
                        0),
        0u)
        << events[1];
    EXPECT_NE(events[1].find(c.code), std::string::npos) << events[1];
    // The removal is checked for the oversized file only; the case that came short makes no
    // statement about what stays on disk.
    if (c.announced_change < 0) {
      EXPECT_EQ(GetFileAttributesA((settings().download_dir + "comp3.zip").c_str()),
                INVALID_FILE_ATTRIBUTES);
    }
    global_parser().clear();
  }
}

// A component archive that cannot be read, and an install script that
// fails, each end the run with 3 and one event that says what failed.
TEST_F(CorporateRun, AnArchiveThatCannotBeReadOrAFailedScriptIsResultThree) {
  const std::string archive = hbtest::make_temp_dir("archive") + "/comp2.zip";
  ASSERT_TRUE(updtest::write_zip(archive, {{"install.qis", "d = GetInstallDir(\"nosuch.exe\")\r\n"},
                                           {"data.txt", std::string(3000, 'd')}}));
  std::string broken = updtest::file_bytes(archive);
  // The damage is in data.txt and not in the script, so the run must stop over the archive even
  // though its install.qis is intact. The 8 is the length of the name, after which the data
  // begins.
  broken[broken.find("data.txt") + 8] ^= 0x5A;  // the entry's first byte
  const struct {
    const char* name;
    std::string bytes;
    const char* event;
  } cases[] = {
      {"unreadable", broken, "error 4: Failed to download files list. Error: Component archive "},
      {"failed script", updtest::file_bytes(archive),
       "error 6: Failed to install the update. Error: Application nosuch.exe not found "
       "(CInstHost::GetAppInstallDir)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    description_.clear();
    apps_.clear();
    // Errors stay listed after a run, so those of the first case are dropped before the second.
    clear_errors();
    settings().download_dir = hbtest::make_temp_dir("download") + "/";
    offer_update("failapp.exe", 2, c.bytes, 3);
    const Strings events = failed_run();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "success 1: Update started.");
    EXPECT_EQ(events[1].rfind(c.event, 0), 0u) << events[1];
    // The archive that could not be read is gone: the next run fetches it.
    EXPECT_EQ(GetFileAttributesA((settings().download_dir + "comp2.zip").c_str()) !=
                  INVALID_FILE_ATTRIBUTES,
              c.bytes != broken);
    global_parser().clear();
  }
}

TEST_F(CorporateRun, TheEngineReplacingItselfEndsWithTwoAndTheResumeSkipsItsScript) {
  ASSERT_TRUE(updtest::write_zip(served_ + "/script.zip",
                                 {{"update.qis", "RestartUpdate\r\n"}, {"install.qis", "\r\n"}}));
  // Set before offer_update, which then appends instead of writing the heading. The script thus
  // sits in component 9, an archive apart from the engine's own, and is announced without a size.
  description_ = "[Components]\r\nID=9\r\nFileName=script.zip\r\n\r\n";
  offer_update("qupdate.dll", 0, updtest::zip_bytes({{"readme.txt", "engine archive"}}), 9);
  publish();
  serve();
  // Result 2 asks for the engine to be reloaded. The update is not finished yet, so only the start
  // event is there.
  EXPECT_EQ(run_corporate(), 2);
  EXPECT_EQ(new_events(), (Strings{"success 1: Update started."}));

  // Stands in for the reloaded engine: an empty parser and a fresh state in mode 8.
  global_parser().clear();
  corporate_state(8);
  EXPECT_EQ(run_corporate(), 0);
  // corporate_state cleared the flag, so it could only be set now if RestartUpdate had been run a
  // second time, which would make the engine reload without end.
  EXPECT_FALSE(current_run().reload_needed) << "the engine's script ran again";
}

TEST(CorporateDownloads, LocalNamesStayInTheDownloadFolder) {
  settings().download_dir = hbtest::make_temp_dir("names") + "/";
  qnmp_download list;
  char local[MAX_PATH] = {};
  // Only the part after the last separator is kept, so "../x" becomes x inside the download
  // folder.
  EXPECT_TRUE(list.add("../x", 0, local, sizeof local));
  EXPECT_EQ(std::string(local), settings().download_dir + "x");
  // A buffer of 4 takes three characters and the NUL. Only the caller's copy is cut; the list
  // keeps the full path, as the last check shows.
  EXPECT_TRUE(list.add("files\\y.zip", 0, local, 4));
  EXPECT_EQ(std::string(local), settings().download_dir.substr(0, 3)) << "cut to the buffer";
  // Each of these has an empty, "." or ".." last part, which names no file.
  for (const char* refused : {"", ".", "..", "files/..", "a\\.", "dir/"})
    EXPECT_FALSE(list.add(refused, 0)) << refused;
  EXPECT_FALSE(list.add(nullptr, 0));
  // Refused names leave no entry behind, so the two accepted ones are all there is.
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.downloads()[1].local_path, settings().download_dir + "y.zip");
}

TEST(CorporateDownloads, AFileOfUnknownSizeIsBoundedAt16MiB) {
  const std::string served = hbtest::make_temp_dir("big");
  // One byte above the bound, the smallest size that must fail.
  ASSERT_TRUE(hbtest::write_file(served + "/update2.qus", std::string((16u << 20) + 1, 'q')));
  updserver::options o;
  o.folder = served;
  o.http_port = -1;
  o.corporate_port = 0;
  updserver::server server;
  std::string reason;
  ASSERT_TRUE(server.start(o, reason)) << reason;
  settings().aus_port = static_cast<uint16_t>(server.bound().corporate);
  settings().download_dir = hbtest::make_temp_dir("bounded") + "/";
  qnmp_download list;
  // A size of 0 means that the size is not known, so the fixed bound applies in place of an
  // announced one.
  ASSERT_TRUE(list.add("update2.qus", 0));
  EXPECT_FALSE(list.download_all());
  ASSERT_EQ(list.errors().size(), 1u);
  // The same code as for a component larger than announced, and here too the partial file is
  // removed.
  EXPECT_NE(list.errors()[0].find("Error code: 8"), std::string::npos) << list.errors()[0];
  EXPECT_EQ(GetFileAttributesA((settings().download_dir + "update2.qus").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
