// hb_viewer as a program in an installation folder of the test's own: the start-up checks and the
// single-instance hand-over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "call_log.h"
#include "hb_sanitizers.h"
#include "hb_test.h"

// Runs the built viewer as a child process from a fresh temporary folder and judges it by exit
// code, captured output, registry values and the files it leaves. SetUp lays out the folder with
// an ini that names the recording plug-in; the test then adds what the start needs, such as the
// database. Starts that end by themselves go through run(), which waits for the result. Those that
// stay open go through start(), a read_until for the line that shows they are ready, and then
// stop() or a close message.
extern char** environ;

namespace viewertest {
namespace {

// Lets the test find the main window of a viewer that runs in another process.
constexpr char frame_class[] = "HbViewer Main Window";

class ViewerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    folder = hbtest::make_temp_dir("viewer") + "/";
    // The Access driver beside the platform, where every program's start points the machine
    // root's driver list (which the in-process tests' databases use too).
    for (const char* name :
         {"hb_viewer", "libplatform.so", "libhbaccess.so", "hbst_ui.dll", "rc_macro.lst"})
      fs::copy_file(fs::path(hbtest::out_dir()) / name, fs::path(folder) / name);
    fs::copy_file(fs::path(hbtest::test_dir()) / "recording_plugin.hfp",
                  fs::path(folder) / "recording_plugin.hfp");
    // The "[recording]" lines that tests wait for in the output come from this plug-in.
    hbtest::write_file(folder + "hb_viewer.ini",
                       "[Plugins]\nContents=" + folder + "recording_plugin.hfp\n");
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.emplace_back("HB_DEBUG_OUTPUT=1");
    environment.emplace_back("HB_HEADLESS_DIALOGS=default");
  }
  // The trace value lies under the machine root, outside the test's folder, so it would outlive
  // the test and change later starts. This runs after tests that never wrote it too; deleting a
  // missing value just fails, and the result is ignored.
  void TearDown() override {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      return;
    RegDeleteValueA(key, "EnableQWINLog");
    RegCloseKey(key);
  }
  // Trace lines go to their files in the program's folder (until the test ends).
  static void write_trace_files() {
    HKEY key = nullptr;
    // Opens the key if it is there already and creates it otherwise.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD flags = 2 | 4;
    RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                   sizeof flags);
    RegCloseKey(key);
  }
  // An empty file is enough, also for the tests that get past the start-up checks and open a
  // frame.
  void make_database() { ASSERT_TRUE(hbtest::write_file(database(), "")); }
  std::string database() const { return folder + "hb_data.mdb"; }
  // Waits until the program has ended, so it suits only starts that finish by themselves.
  hbtest::program_result run(const std::vector<std::string>& extra_env = {},
                             const std::string& args = "") {
    // A copy, so extra variables and the command line of one start never reach the next.
    std::vector<std::string> env = environment;
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return hbtest::run_program(program_args(args, env), env);
  }
  // The program's arguments; a line with quotes goes as the platform hands a child its line.
  std::vector<std::string> program_args(const std::string& args,
                                        std::vector<std::string>& env) const {
    std::vector<std::string> list{folder + "hb_viewer"};
    if (!args.empty()) {
      // The arguments stay one list element, without their quotes: /entry:"RecAlerts" is listed as
      // /entry:RecAlerts, while HB_COMMAND_LINE carries the same text with the quotes kept.
      std::string split = args;
      std::erase(split, '"');
      list.push_back(split);
      env.push_back("HB_COMMAND_LINE=" + folder + "hb_viewer " + args);
    }
    return list;
  }
  // Returns while the program is still starting; callers wait with read_until before they rely on
  // its state.
  bool start(hbtest::running_program& viewer) {
    std::vector<std::string> env = environment;
    return viewer.start(program_args("", env), env);
  }
  // Ends a viewer that would otherwise keep running. Waiting for it means that its files can be
  // read, or the next viewer started, without the two overlapping.
  static int stop(hbtest::running_program& viewer) {
    viewer.send_signal(SIGTERM);
    return viewer.wait();
  }

  // Ends in a slash, so file names are simply appended.
  std::string folder;
  std::vector<std::string> environment;
};

TEST_F(ViewerRun, RefusedPasswordEndsTheStartWithMinusOne) {
  // The database exists, so only the password can be what refuses this start.
  make_database();
  hbtest::program_result result = run({"HB_LOG_PASSWORD=0"});
  // An exit status keeps only the low eight bits, so -1 arrives as 255.
  EXPECT_EQ(result.code, 255) << result.output;
  EXPECT_NE(result.output.find("[-]Check password fail. Exit app"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("[+]App start"), std::string::npos);
  // Shows that the refusal came through hbst_ui's password query and not from some earlier
  // failure.
  EXPECT_NE(hbtest::read_file(hb::host::root_file("hbst_ui.log")).find("QueryLogPassword -> 0"),
            std::string::npos);
}

TEST_F(ViewerRun, TraceFilesMoveAsideAtStartWhenFilesAreWritten) {
  write_trace_files();
  ASSERT_TRUE(hbtest::write_file(folder + "hb_viewer.log", "earlier run\n"));
  ASSERT_TRUE(hbtest::write_file(folder + "res_dbg.log", "earlier resources\n"));
  make_database();
  // The refused password is just a quick way to end the run; it also shows that the files move
  // before that check.
  hbtest::program_result result = run({"HB_LOG_PASSWORD=0"});
  EXPECT_EQ(result.code, 255) << result.output;
  EXPECT_EQ(hbtest::read_file(folder + "hb_viewer.0"), "earlier run\n");
  EXPECT_EQ(hbtest::read_file(folder + "res_dbg.0"), "earlier resources\n");
  // The new log holds this run's line, so the old file was renamed before anything was written.
  EXPECT_NE(hbtest::read_file(folder + "hb_viewer.log").find("[-]Check password fail. Exit app"),
            std::string::npos);
}

TEST_F(ViewerRun, ReadOnlyDatabaseShowsTheWarningAndEndsWithMinusOne) {
  make_database();
  // Mode 0444 leaves the file readable but takes the write permission from everyone, the owner
  // included.
  ASSERT_EQ(chmod(database().c_str(), 0444), 0);
  hbtest::program_result result = run();
  EXPECT_EQ(result.code, 255) << result.output;
  EXPECT_NE(result.output.find("[-]Wrong '" + database() + "' attributes: "), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("[dialog] Harbelt Firewall Log Viewer: Your database is read only. "
                               "You have no permission to access it."),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("[-]Check permission fail. Exit app"), std::string::npos)
      << result.output;
}

TEST_F(ViewerRun, MissingDatabaseRefusesTheStartAndCreatesNothing) {
  hbtest::program_result result = run();
  EXPECT_EQ(result.code, 255) << result.output;
  // ffffffff is INVALID_FILE_ATTRIBUTES, the answer of GetFileAttributes for a file that is not
  // there.
  EXPECT_NE(result.output.find("' attributes: ffffffff. "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[dialog] Harbelt Firewall Log Viewer: The log database \"" +
                               database() + "\" does not exist."),
            std::string::npos)
      << result.output;
  // ffffffff has every bit set, the read-only bit among them, so a plain test of that bit would
  // give the wrong warning for a missing file.
  EXPECT_EQ(result.output.find("read only"), std::string::npos) << result.output;
  // Refusing the start must not leave a new, empty database behind.
  EXPECT_FALSE(std::filesystem::exists(database()));
}

TEST_F(ViewerRun, SecondStartHandsItsEntryOverAndEndsWithoutAWindow) {
  make_database();
  hbtest::running_program first;
  ASSERT_TRUE(start(first));
  // The first viewer must have its frame and first view up before the second start looks for it.
  ASSERT_TRUE(first.read_until("[recording] create_window RecMain")) << first.output();
  hbtest::program_result second = run({}, "/entry:\"RecAlerts\"");
  EXPECT_EQ(second.code, 0) << second.output;
  EXPECT_EQ(second.output.find("[+]App start"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("[+]App exit"), std::string::npos) << second.output;
  // The view opens in the first process, so the entry really crossed over from the second.
  EXPECT_TRUE(first.read_until("[recording] create_window RecAlerts")) << first.output();
  // The Paths value names the program.
  char path[1024] = {};
  // RegQueryValueExA reads size as the buffer's length and overwrites it with the length of the
  // value.
  DWORD size = sizeof path, type = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(
      RegQueryValueExA(key, "hb_viewer.exe", nullptr, &type, reinterpret_cast<BYTE*>(path), &size),
      ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // "hb_viewer" has 9 characters, and the stored size counts the terminator too, which makes 10.
  EXPECT_EQ(size, folder.size() + 10);
  EXPECT_EQ(std::string(path), folder + "hb_viewer");
  stop(first);
}

TEST_F(ViewerRun, AnAssertLogPastItsLimitIsMovedAsideAtStart) {
  make_database();
  struct row {
    size_t size;
    // The limit is 1024 bytes: a log of exactly that size stays, one byte more moves it.
    bool moved;
  } rows[] = {{1024, false}, {1025, true}};
  for (const row& r : rows) {
    const std::string log(r.size, 'a');
    // Both files are written anew for each row, because the row before leaves its own log or its
    // moved copy in the folder.
    ASSERT_TRUE(hbtest::write_file(folder + "assert.log", log));
    ASSERT_TRUE(hbtest::write_file(folder + "assert.0", "older"));
    hbtest::running_program viewer;
    ASSERT_TRUE(start(viewer));
    ASSERT_TRUE(viewer.read_until("[+]App start")) << viewer.output();
    stop(viewer);
    // A move replaces the older assert.0; without one, "older" must survive.
    EXPECT_EQ(hbtest::read_file(folder + "assert.0"), r.moved ? log : "older") << r.size;
    EXPECT_EQ(std::filesystem::exists(folder + "assert.log"), !r.moved) << r.size;
  }
}

// Splits at line feeds only, so the carriage return of a CRLF pair stays on the line: "a\r\nb\r\n"
// gives "a\r" and "b\r". The final line feed adds no empty entry, so back() is the last line of
// text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ViewerRun, APlugInFaultingInItsViewLeavesTheReportAndStartsTheReporter) {
  HB_SKIP_UNDER_SANITIZERS("the plug-in's fault is deliberate");
  namespace fs = std::filesystem;
  // The reporter must lie in the viewer's folder for the faulting viewer to start it.
  fs::copy_file(fs::path(hbtest::out_dir()) / "feedback", fs::path(folder) / "feedback");
  // Replaces the ini from SetUp; the name after the comma selects the faulting variant of the
  // plug-in.
  hbtest::write_file(folder + "hb_viewer.ini",
                     "[Plugins]\nContents=" + folder + "recording_plugin.hfp,recording_faulting\n");
  const std::string reporter_log = hb::host::root_file("feedback.log");
  // Emptied, so that each line found later stands for a reporter started by this run.
  hbtest::write_file(reporter_log, "");
  write_trace_files();
  make_database();
  // The first node's view opens from the loop's timer, and faults there.
  hbtest::program_result result = run();
  EXPECT_EQ(result.code, 255) << result.output;
  EXPECT_NE(result.output.find("[recording] create_window RecMain"), std::string::npos)
      << result.output;
  // The missing exit line shows that the fault ended the program, not its normal way out.
  EXPECT_EQ(result.output.find("[+]App exit"), std::string::npos) << result.output;

  const std::string report = hbtest::read_file(folder + "assert.log");
  const std::vector<std::string> lines = lines_of(report);
  // Fatal on failure, because the checks below index the lines directly.
  ASSERT_GE(lines.size(), 8u) << report;
  const std::string stars(52, '*');
  EXPECT_EQ(lines[1], stars + "\r");
  EXPECT_EQ(lines[2], "Assert in file:GPF in hb_viewer.exe Ln:1 detected.\r");
  EXPECT_EQ(lines[4], "Client: " + folder + "hb_viewer\r");
  EXPECT_EQ(lines[5], "[Stack]-------------------------------\r");
  // The faulting function's frame in the plug-in, then the viewer that called it.
  EXPECT_EQ(lines[6].rfind("recording_plugin.hfp: ", 0), 0u) << report;
  size_t at = 7;
  for (; at < lines.size() && lines[at].rfind("hb_viewer: ", 0) != 0; ++at) {
  }
  EXPECT_LT(at, lines.size()) << report;
  EXPECT_NE(report.find("[Log: 'netstat.log']-------------------------------\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("!!!GPF in hb_viewer.exe-------------------------------------\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("[+]App start"), std::string::npos) << report;
  EXPECT_EQ(lines.back(), stars + "\r");
  // Only one record.
  EXPECT_EQ(report.find("Assert in file:"), report.rfind("Assert in file:"));
  EXPECT_NE(hbtest::read_file(folder + "netstat.log")
                .find("!!!GPF in hb_viewer.exe-------------------------------------"),
            std::string::npos);

  const std::vector<std::string> started = lines_of(hbtest::read_file(reporter_log));
  ASSERT_EQ(started.size(), 1u);
  // The process and thread ids change from run to run, so they match as any digits. The second
  // part is a raw string, where \\v stands for one backslash before the v.
  const std::regex command("\"" + folder + "feedback.exe\"/pid:\\d+ /tid:\\d+" +
                           R"( /pex:[0-9A-F]{16} /fb:log\\v\.vr\.492 /dump:viewer\r?)");
  EXPECT_TRUE(std::regex_match(started[0], command)) << started[0];
}

TEST_F(ViewerRun, WithoutSingleInstanceEveryStartOpensItsOwnFrame) {
  make_database();
  // Writing the file replaces all of it, so the plug-in entry has to be repeated beside the
  // option.
  hbtest::write_file(folder + "hb_viewer.ini", "[Options]\nSingleInstance=0\n[Plugins]\nContents=" +
                                                   folder + "recording_plugin.hfp\n");
  hbtest::running_program first, second;
  ASSERT_TRUE(start(first));
  ASSERT_TRUE(first.read_until("[+]App start")) << first.output();
  ASSERT_TRUE(start(second));
  // A start that hands over never prints this line, as the test above shows; here it appears while
  // the first viewer is still running.
  EXPECT_TRUE(second.read_until("[+]App start")) << second.output();
  stop(second);
  stop(first);
  char value[16] = {};
  // Read after both viewers have ended, so an ini rewritten on the way out would show. The empty
  // default makes a lost value fail.
  GetPrivateProfileStringA("Options", "SingleInstance", "", value, sizeof value,
                           (folder + "hb_viewer.ini").c_str());
  EXPECT_STREQ(value, "0");
}

// Without a settings file the program names hb_log in a new one, loads it
// from its own folder and shows hb_log's root node (whose state it keeps
// when it ends).
TEST_F(ViewerRun, NoSettingsFileWritesContentsAndLoadsHbLog) {
  namespace fs = std::filesystem;
  // SetUp always writes an ini, so this case has to take it away again.
  fs::remove(folder + "hb_viewer.ini");
  // copy_file fails on an existing target, hence the check before each copy.
  for (const char* name : {"hb_log.dll", "hb_log.en", "hb_data.dll", "hb_data.en", "libhbmfc.so"})
    if (!fs::exists(fs::path(folder) / name))
      fs::copy_file(fs::path(hbtest::out_dir()) / name, fs::path(folder) / name);
  make_database();
  hbtest::running_program viewer;
  ASSERT_TRUE(start(viewer));
  ASSERT_TRUE(viewer.read_until("[+]App start")) << viewer.output();
  HWND frame = FindWindowA(frame_class, nullptr);
  ASSERT_NE(frame, nullptr);
  // WM_CLOSE takes the normal way out, with exit code 0 and the tree's state saved, unlike the
  // signal that stop() sends.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.wait(), 0) << viewer.output();
  // hb_data's start-up lines come from hb_log's binding of the engine.
  EXPECT_NE(viewer.output().find("DATABASE OBJECT START"), std::string::npos) << viewer.output();
  const std::string ini = folder + "hb_viewer.ini";
  char value[64] = {};
  GetPrivateProfileStringA("Plugins", "Contents", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "hb_log.dll");
  GetPrivateProfileStringA("TreeExpand", "Main", "<none>", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "no") << hbtest::read_file(ini);
}

}  // namespace
}  // namespace viewertest
