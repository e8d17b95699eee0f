// The engine library as the launcher drives it: loaded from the
// installation folder, its interface bound by name and called, unloaded and
// loaded again with fresh statics; the run's trace header, its registration
// and the check mode without a connection.
#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>
#include <windows.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "base/trace_log.h"
#include "engine_fixture.h"
#include "interfaces/update_interface.h"
#include "update/settings/scrambler.h"
#include "updserver.h"
#include "zip_fixture.h"

namespace {

// Runs the built engine library through the launcher's calls and judges it from outside: by its
// result, trace file, registry entries, ini values and files on disk. Each test gets its own
// folder and ini file, and the engine finds the ini through the registry. The simulated connection
// state is shared by the whole process, so it starts offline for each test and is put back
// afterwards.
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qupdate.dll";

using namespace enginetest;

class EngineModule : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = hbtest::make_temp_dir("engine");
    ini = folder + "/update.ini";
    set_text(kPathsKey, "update.ini", ini);
    char log[MAX_PATH];
    // Both trace files are removed, so the lines a test finds come from its own loads.
    for (const char* name : {"qupdate.log", "qupdate.0"}) {
      make_log_file_path(name, log, sizeof log);
      DeleteFileA(log);
    }
    // This folder does not exist yet; the header test checks that a run creates it.
    WritePrivateProfileStringA("Download", "DownloadDir", (folder + "/dl/files/").c_str(), ini.c_str());
    // No connection, and a dial-up adapter that must not be dialled.
    HbInternetSetConnectedState(INTERNET_CONNECTION_OFFLINE | INTERNET_RAS_INSTALLED, FALSE);
  }
  void TearDown() override { HbInternetSetConnectedState(INTERNET_CONNECTION_LAN, TRUE); }

  std::string folder, ini;
};

// Two loads in a row must behave alike, which they could not if state from the first survived. The
// handle checks between them show that the library really left the process, so the second load
// maps it anew.
TEST_F(EngineModule, EachLoadStartsAfresh) {
  const engine_run first = run_engine(update_mode_check, "/nodial /invisible");
  EXPECT_EQ(first.build, 492);
  EXPECT_EQ(first.host_answer, 1);
  EXPECT_EQ(first.result, update_done);
  EXPECT_TRUE(first.mapped);
  // Unloaded whole: nothing of the first mapping stays in the process.
  EXPECT_EQ(GetModuleHandleA(engine_path().c_str()), nullptr);

  const engine_run second = run_engine(update_mode_check, "/nodial /invisible");
  EXPECT_EQ(second.build, 492);
  EXPECT_EQ(second.result, update_done);
  EXPECT_EQ(GetModuleHandleA(engine_path().c_str()), nullptr);
}

TEST_F(EngineModule, TracesTheRunsHeader) {
  HbClockSetVirtual(TRUE);
  // The fourth member is the day and the third the weekday, so this is 4 March 2026, traced month
  // first as 03/04/26.
  SYSTEMTIME at{2026, 3, 3, 4, 5, 6, 7, 0};
  HbSetSystemTime(&at);
  // The ini holds the password scrambled, and the trace must show neither the plain text nor its
  // length: six letters come out as eight asterisks.
  WritePrivateProfileStringA("Download", "Password", scramble_text("secret").c_str(), ini.c_str());
  WritePrivateProfileStringA("General", "Stable", "0", ini.c_str());

  EXPECT_EQ(run_engine(update_mode_check, "/nodial /invisible").result, update_done);
  // The clock is restored before the first ASSERT, which could leave the test early and hand a
  // frozen clock to the tests that follow.
  HbSetSystemTime(nullptr);
  HbClockSetVirtual(FALSE);

  const std::vector<std::string> lines = log_lines("qupdate.log");
  const std::vector<std::string> header = {
      "[LOAD] 3",
      std::string(59, '-'),
      "QUpdate Started (03/04/26 05:06:07)",
      "Using lbrary " + engine_path(),
      "Version 2.7.492.0",
  };
  // The header is searched for because other load lines precede it, but from there on its five
  // lines must follow one another without a gap.
  size_t at_line = 0;
  while (at_line < lines.size() && lines[at_line] != "[LOAD] 3") ++at_line;
  ASSERT_LT(at_line, lines.size());
  for (size_t i = 0; i < header.size(); ++i) {
    ASSERT_LT(at_line + i, lines.size());
    EXPECT_EQ(lines[at_line + i], header[i]);
  }
  EXPECT_EQ(lines.front(), "[LOAD] 1");
  EXPECT_TRUE(has_line(lines, " Password: ********"));
  EXPECT_FALSE(has_line(lines, " Password: secret"));
  EXPECT_TRUE(has_line(lines, "update mode :7"));
  EXPECT_TRUE(has_line(lines, "command line :/nodial /invisible"));
  // Stable set to 0 selects update3.qus; the corporate test leaves the setting out and gets mode 1
  // with update2.qus.
  EXPECT_TRUE(has_line(lines, "Stable Mode 0, Using update script update3.qus"));

  EXPECT_EQ(get_text(kPathsKey, "qupdate.dll"), engine_path());
  // A null name reads the key's default value, which is where App Paths keeps a program's full
  // path.
  EXPECT_EQ(get_text(kAppPathsKey, nullptr), engine_path());
  EXPECT_NE(GetFileAttributesA((folder + "/dl/files").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The fixture reports a dial-up adapter, so a connection could be tried; "/nodial" forbids it. The
// check then counts as done and not as failed, and the line about a failed connection must be
// absent.
TEST_F(EngineModule, CheckWithoutAConnectionEndsAtOnce) {
  const engine_run r = run_engine(update_mode_check, "/nodial");
  EXPECT_EQ(r.result, update_done);
  const std::vector<std::string> lines = log_lines("qupdate.log");
  EXPECT_TRUE(has_line(lines, "[-] Internet connection not found, dialing is disabled"));
  EXPECT_FALSE(has_line(lines, "!!! Can't setup connection to the Internet"));
  char value[16] = {};
  GetPrivateProfileStringA("Debug", "ForceResume", "<none>", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "no");
}

// "/corporate" makes the run unattended, without any wizard; a corporate
// server that cannot be had fails it.
TEST_F(EngineModule, CorporateSwitchRunsUnattended) {
  const engine_run r = run_engine(update_mode_interactive, "/corporate");
  EXPECT_EQ(r.result, update_failed);
  // The run's header and the corporate run share one trace file.
  const std::vector<std::string> lines = log_lines("qupdate.log");
  EXPECT_TRUE(has_line(lines, "Stable Mode 1, Using update script update2.qus"));
  EXPECT_TRUE(has_line(lines, "Start corporate update"));
  // The corporate run must not fall through into the ordinary download of the description.
  EXPECT_FALSE(has_line(lines, "_add_download_task update2.qus"));
}

// A language script that an earlier update could not replace waits beside
// the library under "~"; the next load puts it in place.
TEST_F(EngineModule, ThePendingLanguageScriptIsPutInPlaceAtLoad) {
  // The engine looks for language files beside itself, so a copy in the test's folder keeps the
  // output folder untouched.
  const std::string library = folder + "/qupdate.dll";
  ASSERT_TRUE(CopyFileA(engine_path().c_str(), library.c_str(), FALSE));
  // The English script serves as the new German one; only its bytes matter, as they must differ
  // from "old".
  const std::string script = hbtest::read_file(hbtest::out_dir() + "/qupdate.en");
  ASSERT_FALSE(script.empty());
  ASSERT_TRUE(hbtest::write_file(folder + "/~qupdate.de", script));
  ASSERT_TRUE(hbtest::write_file(folder + "/qupdate.de", "old"));
  set_text("Software\\Quellor\\Harbelt Firewall\\Language", nullptr, "de");

  // Loading alone does the replacement; no interface is fetched and run is not called.
  HMODULE engine = LoadLibraryA(library.c_str());
  ASSERT_NE(engine, nullptr);
  FreeLibrary(engine);
  // Reset before the checks, so a failing one does not leave the language set for later tests.
  set_text("Software\\Quellor\\Harbelt Firewall\\Language", nullptr, "");

  EXPECT_EQ(hbtest::read_file(folder + "/qupdate.de"), script);
  // The waiting file is moved, not copied, so the next load finds nothing to do.
  EXPECT_EQ(GetFileAttributesA((folder + "/~qupdate.de").c_str()), INVALID_FILE_ATTRIBUTES);
  const std::vector<std::string> lines = log_lines("qupdate.log");
  EXPECT_TRUE(has_line(lines, "[localize] need to change localize file de"));
  EXPECT_TRUE(has_line(lines, "[localize] replace after restart " + folder + "/~qupdate.de->" + folder +
                                  "/qupdate.de"));

  // Nothing waiting: said so, and the script stays.
  set_text("Software\\Quellor\\Harbelt Firewall\\Language", nullptr, "de");
  engine = LoadLibraryA(library.c_str());
  ASSERT_NE(engine, nullptr);
  FreeLibrary(engine);
  set_text("Software\\Quellor\\Harbelt Firewall\\Language", nullptr, "");
  EXPECT_TRUE(has_line(log_lines("qupdate.log"), "[localize] " + folder + "/~qupdate.de not found"));
  EXPECT_EQ(hbtest::read_file(folder + "/qupdate.de"), script);
}

// An unseen check against the update server records which installed
// applications the offered builds would update, and ends.
TEST_F(EngineModule, AnUnseenCheckRecordsWhatNeedsAnUpdate) {
  const std::string served = hbtest::make_temp_dir("served");
  CreateDirectoryA((served + "/update").c_str(), nullptr);
  // The server offers build 700 while the installed module below carries 612, so the application
  // needs an update and its flag becomes 1.
  ASSERT_TRUE(hbtest::write_file(served + "/update/update2.qus",
                                 "[Components]\r\nID=1\r\nFileName=first.zip\r\nDescr=First\r\nSize=10\r\n\r\n"
                                 "[Apps]\r\nID=0\r\nTitle=\"First\"\r\nScript=1\r\nBuild=700\r\n"
                                 "Exec=first.dll\r\nComps=1\r\n"));
  const std::string apps = hbtest::make_temp_dir("apps") + "/";
  ASSERT_TRUE(hbtest::write_file(apps + "first.dll", updtest::file_bytes(updtest::versioned_module("612"))));
  // The value holds the folder with its closing slash, not the module's full path.
  set_text(kPathsKey, "first.dll", apps);
  updserver::server server;
  updserver::options o;
  o.folder = served;
  std::string reason;
  ASSERT_TRUE(server.start(o, reason)) << reason;
  // The engine asks for updates.test on port 80, and this sends it to the local server. The port
  // is known only after start, so the redirection has to come later.
  HbInternetConnectTo("updates.test:80", ("127.0.0.1:" + std::to_string(server.bound().http)).c_str());
  WritePrivateProfileStringA("Download", "Server", "updates.test", ini.c_str());
  // Overrides the offline state from SetUp; without it the check would end before asking the
  // server.
  HbInternetSetConnectedState(INTERNET_CONNECTION_LAN, TRUE);

  EXPECT_EQ(run_engine(update_mode_check, "/invisible").result, update_done);
  char value[16] = {};
  GetPrivateProfileStringA("NeedToUpdate", "first.dll", "<none>", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "1");
  EXPECT_TRUE(has_line(log_lines("qupdate.log"), "[first.dll] update flag 1"));
}

}  // namespace
