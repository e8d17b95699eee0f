// The update launcher against stand-ins of the engine in a folder of its
// own: the run modes from the switches, the reloads with the engine's
// pending copies, the load failures, the crash hand-off and the single
// instance, in this process and with the program itself.
#include <gtest/gtest.h>
#include <hb_testing.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hb_pictures.h"
#include "hb_sanitizers.h"
#include "hb_test.h"
#include "interfaces/update_interface.h"
#include "loading_dlg.h"
#include "res/resource_ids.h"
#include "update_launcher.h"

namespace {

namespace fs = std::filesystem;

// The help box must begin with this text, and the output of runs that show no help must not hold
// it, so a change to the wording of the help has to be made here too.
const char kHelpStart[] =
    "You can use follow command line options\n\t/install - do not download components, install "
    "only.";

// Variant "a" reports build 492 and "b" build 493, which is how a test tells which copy ran.
// "noexport" loads but has no entry point.
std::string engine_file(const std::string& variant) {
  return std::string(LAUNCHER_ENGINE_DIR) + "/" + variant + "/qupdate.dll";
}

// A newline at the end adds no empty last line, and empty text gives an empty vector, so the log
// of two calls counts as two lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One recorded engine call as the stand-in writes it.
std::string call(int build, int mode, const std::string& args, bool splash = true) {
  // runs=1 is expected even for the second call of a run: an engine that stayed loaded would carry
  // its statics over and no longer match. splash tells whether the launcher had a splash, so it is
  // 0 under "/invisible".
  return "build=" + std::to_string(build) + " mode=" + std::to_string(mode) + " args=[" + args +
         "] runs=1 host=1 splash=" + (splash ? "1" : "0");
}

// Runs the launcher inside the test process against a folder that holds the engine a test
// installs. Results go to the engine through a script file, its calls come back through a log
// file, and message boxes are caught by a handler instead of waiting for a user.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    // The slash at the end is needed because this class and update_launcher both append file names
    // by plain concatenation.
    folder = hbtest::make_temp_dir("inst") + "/";
    // The lambda captures nothing so that it converts to a plain function pointer; the fixture
    // arrives through ctx. The splash has to be read here, while the box is up, because run()
    // destroys it before it returns.
    HbSetMessageBoxHandler(
        [](void* ctx, HWND, LPCSTR text, LPCSTR, UINT) -> int {
          auto* self = static_cast<Launcher*>(ctx);
          self->boxes.emplace_back(text);
          self->splash_states.push_back(splash_state());
          return IDOK;
        },
        this);
  }
  // The handler holds a pointer to this fixture, which is gone after the test, so it must not stay
  // registered.
  void TearDown() override { HbSetMessageBoxHandler(nullptr, nullptr); }

  // The default name is the engine the launcher loads. With "qupdate.dll~" the file is a pending
  // copy, which takes effect when the engine asks for a reload.
  void install(const std::string& variant, const std::string& name = "qupdate.dll") {
    fs::copy_file(engine_file(variant), folder + name, fs::copy_options::overwrite_existing);
  }
  // Writes one result per line, and each engine run takes one line off the front: "0" is done, "2"
  // asks for a reload, "3" is failed. A failed ASSERT_TRUE leaves this function but not the test
  // that called it.
  static void script(const std::vector<std::string>& results) {
    std::string text;
    for (const auto& r : results) text += r + "\n";
    ASSERT_TRUE(hbtest::write_file(root_file("launcher_engine_script.txt"), text));
  }
  static std::string root_file(const char* name) { return hbtest::root_dir() + "/" + name; }
  // The log grows over the runs of a test, including those of child processes, so expectations
  // list the calls of the whole test so far.
  static std::vector<std::string> calls() {
    return lines_of(hbtest::read_file(root_file("launcher_engine_calls.log")));
  }
  // Each call makes a new launcher, so nothing but the files and process-wide state passes from
  // one run to the next.
  int run(const char* arguments) {
    update_launcher launcher(folder);
    return launcher.run(arguments);
  }

  // The splash as a box finds it: its text, whether it shows, its icons.
  static std::string splash_state() {
    // The splash is found by its title alone, so a window of that title left by an earlier step
    // would be taken for it.
    HWND splash = FindWindowA(nullptr, "Update");
    if (!splash) return "none";
    char text[256] = {};
    GetDlgItemTextA(splash, 1000, text, sizeof text);
    // WM_GETICON answers 0 when no icon is set; both sizes must be there for the state to say
    // "icons".
    const bool icons = SendMessageA(splash, WM_GETICON, ICON_BIG, 0) &&
                       SendMessageA(splash, WM_GETICON, ICON_SMALL, 0);
    // Gives, for example, "Loading... (shown, icons)", or "(hidden)" at the end for a hidden
    // splash that lacks an icon.
    return std::string(text) + (IsWindowVisible(splash) ? " (shown" : " (hidden") +
           (icons ? ", icons)" : ")");
  }

  std::string folder;
  std::vector<std::string> boxes;
  // Runs parallel to boxes: entry i is the splash as it was when box i came up. A test that
  // compares both after a second run has to clear both.
  std::vector<std::string> splash_states;
};

// The mode is a bare number because it is compared with the number the engine logs.
struct mode_case {
  const char* arguments;
  int mode;
};

class LauncherModes : public Launcher, public ::testing::WithParamInterface<mode_case> {};

// The exact log match also proves that the engine ran once and received the argument text
// unchanged.
TEST_P(LauncherModes, TheSwitchesChooseTheModeAndTheEngineGetsTheArguments) {
  install("a");
  script({"0"});
  EXPECT_EQ(run(GetParam().arguments), update_done);
  EXPECT_EQ(calls(), (std::vector<std::string>{call(492, GetParam().mode, GetParam().arguments)}));
  EXPECT_TRUE(boxes.empty());
}

// The first two rows fix the precedence: restore (6) wins over check (7), and check wins over
// install (2). In the last row "/invisible" is part of the operand's path, so the splash is still
// expected along with mode 7.
INSTANTIATE_TEST_SUITE_P(Switches, LauncherModes,
                         ::testing::Values(mode_case{"/restore /check", 6},
                                           mode_case{"/check /install", 7},
                                           mode_case{"/install", 2}, mode_case{"/download", 1},
                                           mode_case{"/makeinfo", 3}, mode_case{"", 0},
                                           mode_case{"/update:qupdate.dll /nodial", 0},
                                           mode_case{"/update /opt/h/invisible/app /check", 7}));

// A switch is found anywhere in a word that is no path; a path is never
// read as one: the operand of "/update" is the program to update, any other
// path is refused, as a word that looks like a switch and holds none is.
TEST(LauncherSwitches, APathIsNeverReadAsASwitch) {
  // The two functions are judged apart: "-x /install" still yields the install mode although "-x"
  // is refused. "/INSTALL" shows that case matters, "/restore /h" that a mode wins over help, and
  // "/download first.dll" that a plain word without a slash is let through.
  const struct {
    const char* arguments;
    int mode;
    const char* refused;  // "" when the launcher runs
  } cases[] = {
      {"/invisible /update /home/user/app.exe", update_mode_interactive, ""},
      {"/update /srv/hb/hb_viewer", update_mode_interactive, ""},
      {"/check /update:/home/x", update_mode_check, ""},
      {"/update \"/opt/my apps/h/restore.dll\" /install", update_mode_install, ""},
      {"/update:first.dll /corporate", update_mode_interactive, ""},
      {"/download first.dll", update_mode_download, ""},
      {"/update", update_mode_interactive, ""},
      {"", update_mode_interactive, ""},
      {"/help", help_requested, ""},
      {"/?", help_requested, ""},
      {"/restore /h", update_mode_restore, ""},
      {"/download /opt/harbelt/app", update_mode_download, "/opt/harbelt/app"},
      {"/install /home/h/first.dll", update_mode_install, "/home/h/first.dll"},
      {"home/h", update_mode_interactive, "home/h"},
      {"/install/nobackup", update_mode_interactive, "/install/nobackup"},
      {"/bogus", update_mode_interactive, "/bogus"},
      {"/INSTALL", update_mode_interactive, "/INSTALL"},
      {"-x /install", update_mode_install, "-x"},
      {"--no-such-option", update_mode_interactive, "--no-such-option"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(mode_from_switches(c.arguments), c.mode);
    EXPECT_EQ(refused_word(c.arguments), c.refused);
  }
}

// A refused word is echoed so that it stays readable: control bytes, C1
// controls and bytes of no character escaped, a long word cut at a
// character's start, with its length.
TEST(LauncherSwitches, ARefusedWordIsEchoedShortAndReadable) {
  // With the leading slash this makes 59 bytes, one short of the 60 that are kept. One more "x"
  // fills the limit exactly, while a two-byte character would straddle it and is dropped whole.
  const std::string x58(58, 'x');
  // In the third row C2 9B is valid UTF-8 for a C1 control and is escaped, the lone FF is no
  // character and is escaped, and C3 A9 is printable and stays. The literal is split before "2J"
  // because a hex escape would swallow the "2". The last word counts 59 + 2 + 4 = 65 bytes.
  const struct {
    std::string word, echoed;
  } cases[] = {
      {"/bogus", "'/bogus'"},
      {"/a\x1b[2Jb\x7f", "'/a\\x1B[2Jb\\x7F'"},
      {"/a\xc2\x9b" "2J\xff\xc3\xa9", "'/a\\xC2\\x9B2J\\xFF\xc3\xa9'"},
      {"/" + std::string(99999, 'x'), "'/" + x58 + "x...' (100000 bytes, cut)"},
      {"/" + x58 + "\xc3\xa9tail", "'/" + x58 + "...' (65 bytes, cut)"},
  };
  for (const auto& c : cases) EXPECT_EQ(echoed_word(c.word), c.echoed);
}

TEST_F(Launcher, HelpShowsTheOptionsAndLoadsNoEngine) {
  install("a");
  for (const char* arguments : {"/help", "/?"}) {
    boxes.clear();
    // run() starts with this result and replaces it only when it enters the engine loop, which
    // help skips.
    EXPECT_EQ(run(arguments), launcher_ended_early);
    ASSERT_EQ(boxes.size(), 1u) << arguments;
    // rfind with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(boxes[0].rfind(kHelpStart, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("\t/h, /? - display this help"), std::string::npos);
  }
  // An engine is installed, so the empty log means that help skipped it, not that a load failed.
  EXPECT_TRUE(calls().empty());
}

TEST_F(Launcher, TheSplashShowsItsTextWithTheProgramsIcon) {
  CLoadingDlg splash;
  ASSERT_TRUE(splash.Create());
  HWND window = splash.GetSafeHwnd();
  char text[128] = {};
  GetDlgItemTextA(window, IDC_LOADING_TEXT, text, sizeof text);
  EXPECT_STREQ(text, "Loading update... Please wait");
  EXPECT_FALSE(IsWindowVisible(window)) << "shown by the engine call";
  EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_SMALL, 0), 0);
  // The text is set before the window is shown, the order show_splash() uses, and the window is
  // repainted before its picture is compared.
  splash.SetText(IDS_LOADING_UPDATE);
  splash.ShowWindow(SW_SHOW);
  hbtest::repaint(window);
  EXPECT_TRUE(hbtest::matches_reference(window, "splash_loading"));
  // Other tests look for a window titled "Update", so this one must not outlive the test.
  splash.DestroyWindow();
}

// The engine wrote a newer copy of itself: it is renamed in and runs on in
// mode 8, loaded afresh.
TEST_F(Launcher, AReloadRunsTheEnginesNewCopyInResumeMode) {
  install("a");
  install("b", "qupdate.dll~");
  // The "2" makes the launcher rename the pending copy in and go on in mode 8; the "0" then ends
  // the loop.
  script({"2", "0"});
  EXPECT_EQ(run("/download"), update_done);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{call(492, 1, "/download"), call(493, 8, "/download")}));
  // The pending name must be gone: a copy left behind would be taken for a new one at the next
  // reload.
  EXPECT_FALSE(fs::exists(folder + "qupdate.dll~"));
  EXPECT_EQ(hbtest::read_file(folder + "qupdate.dll"), hbtest::read_file(engine_file("b")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Launcher, OnlyAPendingZlibIsRenamedAndModeEightRuns) {
  install("a");
  // Plain text is enough here, since the test compares which bytes end up under which name.
  ASSERT_TRUE(hbtest::write_file(folder + "zlib.dll", "old zlib"));
  ASSERT_TRUE(hbtest::write_file(folder + "zlib.dll~", "new zlib"));
  script({"2", "0"});
  EXPECT_EQ(run(""), update_done);
  // Build 492 in both calls shows that the engine itself was not exchanged, yet the mode still
  // changes from 0 to 8.
  EXPECT_EQ(calls(), (std::vector<std::string>{call(492, 0, ""), call(492, 8, "")}));
  EXPECT_EQ(hbtest::read_file(folder + "zlib.dll"), "new zlib");
  EXPECT_FALSE(fs::exists(folder + "zlib.dll~"));
  EXPECT_EQ(hbtest::read_file(folder + "qupdate.dll"), hbtest::read_file(engine_file("a")));
}

// The old engine stays whole when its copy cannot take its place; the
// copy waits for the next update.
TEST_F(Launcher, AnEngineThatCannotBeReplacedStaysAndStopsTheRun) {
  install("a");
  install("b", "qupdate.dll~");
  // The read-only target makes the move of the pending copy onto it fail.
  fs::permissions(folder + "qupdate.dll",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  script({"2", "0"});
  // When self_update() fails, run_loop() hands back the engine's own result, so the caller sees
  // update_reload and the scripted "0" is not used. exit_code_of() turns that into the failure
  // code.
  EXPECT_EQ(run(""), update_reload);
  EXPECT_EQ(calls(), (std::vector<std::string>{call(492, 0, "")}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Cannot move file " + folder + "qupdate.dll~ to " +
                                             folder + "qupdate.dll"}));
  // The splash already carries the text of the replacement but is hidden by the time the box
  // opens.
  EXPECT_EQ(splash_states,
            (std::vector<std::string>{
                "Updating the Update utility. One moment please... (hidden, icons)"}));
  EXPECT_EQ(hbtest::read_file(folder + "qupdate.dll"), hbtest::read_file(engine_file("a")));
  EXPECT_EQ(hbtest::read_file(folder + "qupdate.dll~"), hbtest::read_file(engine_file("b")));
}

// Any result but 0, 2 and 3 runs the engine again in the same mode, each
// run with the library's statics fresh.
TEST_F(Launcher, AnotherResultRunsTheSameModeAgain) {
  install("a");
  // For a result such as 7, run_loop() goes round without self_update(), so neither the mode nor
  // the count of reloads changes.
  script({"7", "0"});
  EXPECT_EQ(run("/check"), update_done);
  EXPECT_EQ(calls(), (std::vector<std::string>{call(492, 7, "/check"), call(492, 7, "/check")}));
}

TEST_F(Launcher, AFourthReloadInOneRunStopsIt) {
  install("a");
  script({"2", "2", "2", "2", "2"});
  EXPECT_EQ(run("/install"), update_reload);
  // The first call runs in mode 2 and three reloads follow in mode 8. The fourth "2" raises the
  // count to 4, above the limit, and the loop stops before a fifth call. No pending copy exists
  // here, which does not stop a reload.
  EXPECT_EQ(calls(),
            (std::vector<std::string>{call(492, 2, "/install"), call(492, 8, "/install"),
                                      call(492, 8, "/install"), call(492, 8, "/install")}));
  EXPECT_NE(std::string(HbDebugOutput()).find("reload 4 times in one run, stopped"),
            std::string::npos)
      << HbDebugOutput();
  EXPECT_EQ(hbtest::read_file(root_file("launcher_engine_script.txt")), "2\n")
      << "the fifth never ran";
}

TEST_F(Launcher, FailedLoadsShowTheirMessageAndFail) {
  const std::string loading = "Loading the Update utility. One moment please...";
  // The folder is still empty, so the load itself fails. The next half installs a library that
  // loads but lacks the entry point; the splash is hidden at a different moment in the two cases.
  EXPECT_EQ(run(""), update_failed);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Cannot load qupdate.dll. "}));
  EXPECT_EQ(splash_states, (std::vector<std::string>{loading + " (shown, icons)"}))
      << "hidden after the box";
  boxes.clear();
  splash_states.clear();
  install("noexport");
  EXPECT_EQ(run(""), update_failed);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "The library qupdate.dll was loaded, but entry point was not found."}));
  EXPECT_EQ(splash_states, (std::vector<std::string>{loading + " (hidden, icons)"}))
      << "hidden before the box";
  EXPECT_TRUE(calls().empty());
}

TEST_F(Launcher, InvisibleShowsNoSplashAlsoWhileTheEngineIsReplaced) {
  install("a");
  install("b", "qupdate.dll~");
  script({"2", "0"});
  // No splash object is made, so show_splash() and hide_splash() return at once, during the reload
  // as well.
  EXPECT_EQ(run("/invisible"), update_done);
  EXPECT_EQ(calls(), (std::vector<std::string>{call(492, 0, "/invisible", false),
                                               call(493, 8, "/invisible", false)}));
  EXPECT_EQ(FindWindowA(nullptr, "Update"), nullptr) << "and none is left after the run";
}

TEST_F(Launcher, ACrashIsHandedToTheReporterOncePerProcess) {
  HB_SKIP_UNDER_SANITIZERS("the engine's fault is deliberate");
  const std::string reporter = hbtest::out_dir() + "/feedback.exe";
  // The launcher finds the reporter through this registry value, so it must be written before the
  // run.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size of a REG_SZ value counts the closing null, hence the + 1.
  RegSetValueExA(key, "feedback.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(reporter.c_str()),
                 static_cast<DWORD>(reporter.size() + 1));
  RegCloseKey(key);
  install("b");
  script({"fault", "fault"});
  EXPECT_EQ(run("/check"), update_failed);
  const std::vector<std::string> lines = lines_of(hbtest::read_file(root_file("feedback.log")));
  ASSERT_EQ(lines.size(), 1u);
  // The launcher runs in this process and on this thread, so both ids are known; the exception
  // pointer is not, and matches as 16 hex digits. The log's ending .493 is the build of variant
  // "b". Four backslashes in the source make one literal backslash in the match.
  const std::string expected = "\"" + reporter + "\"/pid:" + std::to_string(GetCurrentProcessId()) +
                               " /tid:" + std::to_string(GetCurrentThreadId()) +
                               " /pex:[0-9A-F]{16} /fb:" + hbtest::out_dir() +
                               "/log\\\\exp_upd\\.493 /dump:update";
  // The paths hold no character that a pattern reads otherwise.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(expected))) << lines[0] << "\n" << expected;
  // The count belongs to the process, so another test that hands off a crash in the same process
  // would upset this value.
  EXPECT_EQ(crash_handoffs(), 1);
  EXPECT_EQ(run("/check"), update_failed) << "a second crash, handled without the reporter";
  EXPECT_EQ(lines_of(hbtest::read_file(root_file("feedback.log"))).size(), 1u);
  // Both runs reached the engine, so the single line in the reporter's log comes from the limit on
  // hand-offs and not from a run that was skipped.
  EXPECT_EQ(calls().size(), 2u);
}

// A launcher that finds the event of a running one ends without an engine
// run, with or without the other's wizard.
TEST_F(Launcher, ASecondLauncherEndsAtOnce) {
  install("a");
  script({"0"});
  // Holding the named event makes this test look like a running launcher. run() then returns
  // before it reads the switches or makes a splash.
  HANDLE first = CreateEventA(nullptr, TRUE, TRUE, "Update Running");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(run(""), launcher_not_alone);
  EXPECT_TRUE(calls().empty());
  // A named event lives until its last handle is closed. run() closes its own handle too, which is
  // what lets one test run the launcher several times.
  CloseHandle(first);
  EXPECT_EQ(run(""), update_done) << "the event went with the first";
}

// Starts the real executable as a child process. Its boxes do not reach the handler of this
// process, so tests look for "[dialog]" in its output; script and call log work as in the base
// class.
class LauncherProgram : public Launcher {
 protected:
  // The program copied into the folder beside the engine.
  void install_program() {
    fs::copy_file(fs::path(hbtest::out_dir()) / "qupdrun", folder + "qupdrun");
  }
  // The settings are added to a copy of this process's environment, so they reach the child
  // without changing the tests that run in process.
  static std::vector<std::string> environment() {
    std::vector<std::string> env = hbtest::this_environment();
    env.push_back("HB_HEADLESS_DIALOGS=default");
    env.push_back("HB_PRESENT=none");
    return env;
  }
};

// A folder whose path holds "/h": the switches come from the arguments
// only, and the engine gets them as the program got them.
TEST_F(LauncherProgram, AFolderNamedLikeASwitchChangesNothing) {
  // Replaces the folder from SetUp, so it must come before the installs. The name prefix puts
  // "/help" into the program's own path.
  folder = hbtest::make_temp_dir("help") + "/";
  ASSERT_NE(folder.find("/h"), std::string::npos);
  install_program();
  install("a");
  script({"0", "0"});
  // The first run passes just the program's path, and the engine must get empty arguments; the
  // second shows the words joined by one space.
  for (const auto& args : {std::vector<std::string>{folder + "qupdrun"},
                           std::vector<std::string>{folder + "qupdrun", "/download", "/nodial"}}) {
    const auto result = hbtest::run_program(args, environment());
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(result.output.find("[dialog]"), std::string::npos) << result.output;
  }
  EXPECT_EQ(calls(),
            (std::vector<std::string>{call(492, 0, ""), call(492, 1, "/download /nodial")}));
}

// A path holding "/h" or another switch's text never shows the help: after
// "/update" it names the program to update and the engine runs, anywhere
// else it is refused.
TEST_F(LauncherProgram, APathHoldingASwitchShowsNoHelp) {
  install_program();
  install("a");
  // One result is enough for two starts, because the refused one ends before an engine could take
  // it.
  script({"0"});
  const auto refused =
      hbtest::run_program({folder + "qupdrun", "/download", "/opt/harbelt/app"}, environment());
  EXPECT_EQ(refused.code, 2) << refused.output;
  EXPECT_NE(
      refused.output.find("qupdrun: unknown argument '/opt/harbelt/app': a path (a word with a "
                          "slash inside) is taken only after /update (qupdrun /? lists the "
                          "switches)\n"),
      std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.output.find(kHelpStart), std::string::npos) << refused.output;
  EXPECT_TRUE(calls().empty());

  const auto ran = hbtest::run_program(
      {folder + "qupdrun", "/invisible", "/update", "/home/user/app.exe"}, environment());
  EXPECT_EQ(ran.code, 0) << ran.output;
  EXPECT_EQ(ran.output.find(kHelpStart), std::string::npos) << ran.output;
  // Mode 0 and splash=0 together show that "/invisible" was read as a switch while "/home" inside
  // the operand was not read as "/h".
  EXPECT_EQ(
      calls(),
      (std::vector<std::string>{call(492, 0, "/invisible /update /home/user/app.exe", false)}));
}

// The program's exit code tells a script or a scheduled job how the update
// ended; "--help" lists the codes.
TEST_F(LauncherProgram, TheExitCodeTellsTheResult) {
  install_program();
  install("a");
  // Each row gives the engine's results, the arguments, whether another launcher seems to run, and
  // the exit code. In the reload row the fourth "2" passes the limit of three, and the unfinished
  // reload counts as a failure.
  const struct {
    const char* name;
    std::vector<std::string> results, arguments;
    bool not_alone;
    int code;
  } cases[] = {
      {"done", {"0"}, {"/invisible"}, false, 0},
      {"failed or cancelled", {"3"}, {"/invisible"}, false, 1},
      {"a reload that could not be made", {"2", "2", "2", "2"}, {"/invisible"}, false, 1},
      {"two switches in a word: a path", {"0"}, {"/install/nobackup", "/invisible"}, false, 2},
      {"a path no switch takes", {"0"}, {"/check", "/home/user/app"}, false, 2},
      {"a word that holds none", {"0"}, {"/bogus"}, false, 2},
      {"another launcher runs", {"0"}, {"/invisible"}, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Refused starts and the one that is not alone use no result, so the script is written anew
    // for each row.
    script(c.results);
    HANDLE first = c.not_alone ? CreateEventA(nullptr, TRUE, TRUE, "Update Running") : nullptr;
    std::vector<std::string> args = {folder + "qupdrun"};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    const auto result = hbtest::run_program(args, environment());
    // The event is closed before the checks; left open, it would make later starts end with code
    // 3.
    if (first) CloseHandle(first);
    EXPECT_EQ(result.code, c.code) << result.output;
  }
  const auto help = hbtest::run_program({folder + "qupdrun", "--help"}, environment());
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(
      help.output.find("Exit codes:\n\t0 - the update was installed, or there was nothing to do\n"
                       "\t1 - the update failed or was cancelled\n\t2 - a switch or an argument "
                       "was not understood\n"
                       "\t3 - another update was running, this start did nothing\n"),
      std::string::npos)
      << help.output;
}

// A switch of 100 KB is refused with one short line.
TEST_F(LauncherProgram, AHugeUnknownSwitchIsEchoedCut) {
  install_program();
  install("a");
  // The word is 1 + 99999 = 100000 bytes long, and the echo keeps the slash and 59 letters, 60
  // bytes in all.
  const auto result =
      hbtest::run_program({folder + "qupdrun", "/" + std::string(99999, 'y')}, environment());
  EXPECT_EQ(result.code, 2);
  EXPECT_NE(result.output.find("qupdrun: unknown switch '/" + std::string(59, 'y') +
                               "...' (100000 bytes, cut) (qupdrun /? lists the switches)\n"),
            std::string::npos)
      << result.output.substr(0, 300);
  // The bound on the whole output catches the long word turning up in some other line.
  EXPECT_LT(result.output.size(), 200u);
  EXPECT_TRUE(calls().empty());
}

// The texts of the machine's language come from the script beside the program.
TEST_F(LauncherProgram, TheProgramTakesItsTextsFromItsLanguageScript) {
  install_program();
  // A zero byte after each character turns this ASCII text into UTF-16LE without a byte order
  // mark. Entry 101 replaces the message for an engine that cannot be loaded, and no engine is
  // installed so that this message appears.
  std::string script;
  for (char c :
       std::string("<string table>\r\n101=\"The engine is missing.\"\r\n</string table>\r\n"))
    script += std::string(1, c) + '\0';
  ASSERT_TRUE(hbtest::write_file(folder + "qupdrun.en", script));
  const auto result = hbtest::run_program({folder + "qupdrun"}, environment());
  EXPECT_EQ(result.code, 1) << "no engine to run: " << result.output;
  EXPECT_NE(result.output.find("[dialog] qupdrun: The engine is missing."), std::string::npos)
      << result.output;
}

// The first launcher shows the wizard in its process; a second start
// brings that window to the front and ends.
TEST_F(LauncherProgram, ASecondStartBringsTheRunningWizardForward) {
  install_program();
  install("a");
  script({"window"});
  // Created before the child starts, so that the engine's signal cannot come too early. It is a
  // manual-reset event and starts unsignalled.
  HANDLE shown = CreateEventA(nullptr, TRUE, FALSE, "launcher_test_wizard_shown");
  hbtest::running_program first;
  ASSERT_TRUE(first.start({folder + "qupdrun"}, environment()));
  ASSERT_EQ(WaitForSingleObject(shown, 60000), WAIT_OBJECT_0) << first.output();
  HWND wizard = FindWindowA(nullptr, "Quellor Products Update");
  ASSERT_NE(wizard, nullptr);
  // The second launcher has another, empty folder and is still turned away: the claim goes by the
  // event's name, not by the folder.
  update_launcher second(hbtest::make_temp_dir("second") + "/");
  EXPECT_EQ(second.run(""), launcher_not_alone);
  EXPECT_EQ(GetForegroundWindow(), wizard);
  EXPECT_EQ(calls().size(), 1u) << "only the first ran an engine";
  // Posted rather than sent, so the test does not wait inside the wizard's window procedure.
  // Closing the wizard lets the first launcher's engine call return, and the process ends with
  // code 0.
  PostMessageA(wizard, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.wait(), 0) << first.output();
  CloseHandle(shown);
}

}  // namespace
