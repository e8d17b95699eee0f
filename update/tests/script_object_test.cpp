// The install scripts' object "inst" through the real engine: positions in
// the caller's variables, the walk over the description, the selection,
// the properties with their read-only answers, the copy list, boxes and
// run control.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>

#include <windows.h>

#include "script_fixture.h"
#include "update/files/file_task_queue.h"
#include "zip_fixture.h"
#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

using Strings = std::vector<std::string>;
using updtest::ScriptTest;

// The empty class gives these tests a suite name of their own on the shared fixture.
class ScriptObject : public ScriptTest {};

// GetNextApp returns the name at the position and moves the caller's variable on. With three
// applications p goes 1, 2, 3 and then 0, which ends the loop.
TEST_F(ScriptObject, AWalkOverTheApplicationsVisitsEachOnceThenPositionZeroIsCritical) {
  ASSERT_TRUE(run("p = GetFirstAppPosition()\n"
                  "Do While p <> 0\n"
                  "  DebugMessage GetNextApp(p)\n"
                  "Loop\n"
                  "DebugMessage \"end \" & p\n"));
  EXPECT_EQ(said(), (Strings{"first.exe", "second.exe", "third.exe", "end 0"}));
  EXPECT_TRUE(criticals().empty());
  ASSERT_TRUE(run("DebugMessage \"[\" & GetNextApp(p) & \"]\""));
  // A bad position does not break off the script: run() still succeeds, the call answers an empty
  // string, and the fault shows as a critical entry. The list still holds the lines of the first
  // script, hence back().
  EXPECT_EQ(said().back(), "[]");
  EXPECT_EQ(criticals(), (Strings{"Invalid position: CInstHost::GetNextApp"}));
}

// The position is passed by reference, so the variable's kind after the call matters as much as
// its value. The string "2" is read as 2, names second.exe and comes back as the Long 3; from 3,
// the last application, it comes back as 0.
TEST_F(ScriptObject, PositionsAreWrittenBackInTheVariablesKind) {
  struct kase {
    const char* what;
    const char* start;  // the variable's first value, as script text
    const char* expect;
  };
  // A Boolean reads as -1 or 0, neither of which names an application:
  // the variable keeps its value and its kind.
  const kase cases[] = {
      {"long", "1", "first.exe 2 Long"},
      {"string", "\"2\"", "second.exe 3 Long"},
      {"last", "3", "third.exe 0 Long"},
      {"boolean", "True", " True Boolean"},
  };
  for (const kase& c : cases) {
    // Each case starts with an empty list, so that said() holds this case's one line.
    clear_errors();
    ASSERT_TRUE(run(std::string("v = ") + c.start + "\n" +
                    "a = GetNextApp(v)\n"
                    "DebugMessage a & \" \" & v & \" \" & TypeName(v)\n"))
        << c.what;
    ASSERT_EQ(said().size(), 1u) << c.what;
    EXPECT_EQ(said()[0], c.expect) << c.what;
  }
  // Only the Boolean row's entries are left in the list here, as each turn of the loop cleared
  // those before it.
  EXPECT_EQ(criticals(), (Strings{"Invalid position: CInstHost::GetNextApp"}));
}

// The component walk needs the application's position as well as its own. Application 3 has an
// empty list, and 0 and 99 name no application, so all three give the start position 0. A
// component position that names nothing leaves the variable at 123456.
TEST_F(ScriptObject, ComponentWalkAndUnknownPositions) {
  ASSERT_TRUE(run("a = GetFirstAppPosition()\n"
                  "c = GetFirstCompPosition(a)\n"
                  "Do While c <> 0\n"
                  "  DebugMessage GetNextComp(a, c)\n"
                  "Loop\n"
                  "DebugMessage GetFirstCompPosition(3) & \" \" & GetFirstCompPosition(0) & \" \" & GetFirstCompPosition(99)\n"
                  "bad = 123456\n"
                  "DebugMessage \"[\" & GetNextComp(0, bad) & \"] \" & bad\n"));
  EXPECT_EQ(said(), (Strings{"a.zip", "b.zip", "0 0 0", "[] 123456"}));
  // The single entry comes from GetNextComp; asking for the first component of an empty or unknown
  // application adds no critical entry.
  EXPECT_EQ(criticals(), (Strings{"Invalid position: CInstHost::GetNextComp"}));
}

// Archive names match in either case. Selecting a.zip also selects b.zip and c.zip, which the
// fixture lists as required by it, while clearing a.zip leaves those two selected.
TEST_F(ScriptObject, SelectingAComponentSelectsWhatItRequiresClearingLeavesThem) {
  ASSERT_TRUE(run("SetComponentSelected \"A.ZIP\", True\n"
                  "DebugMessage IsComponentSelected(\"a.zip\") & IsComponentSelected(\"b.zip\") & IsComponentSelected(\"c.zip\")\n"
                  "SetComponentSelected \"a.zip\", False\n"
                  "DebugMessage IsComponentSelected(\"a.zip\") & IsComponentSelected(\"b.zip\") & IsComponentSelected(\"c.zip\")\n"
                  "SetComponentSelected \"b.zip\", 0\n"
                  "DebugMessage GetGroupSelected(\"b.zip\") & IsArchiveSelected(\"b.zip\") & IsArchiveSelected(\"x.zip\")\n"
                  "SetComponentSelected \"x.zip\", True\n"));
  // In the third line b.zip has just been cleared: GetGroupSelected answers False for it, but
  // IsArchiveSelected still answers True. The two calls cannot stand in for each other.
  EXPECT_EQ(said(), (Strings{"TrueTrueTrue", "FalseTrueTrue", "FalseTrueFalse"}));
  EXPECT_EQ(criticals(), (Strings{"Component x.zip not found (CInstHost::IsComponentSelected)"}));
}

// The fixture sets found for first.exe, which can be selected. Selecting second.exe answers False
// and adds a critical entry, yet clearing it answers True. Names missing from the description
// answer False or an empty string and the script runs on.
TEST_F(ScriptObject, ApplicationQueriesAndTheirFailures) {
  current_run().app_to_update = "second.exe";
  ASSERT_TRUE(run("DebugMessage IsApplicationInstalled(\"SECOND.exe\") & GetInstallDir(\"first.exe\") & GetAppUpdate(\"first.exe\")\n"
                  "DebugMessage SetAppSelected(\"first.exe\", True) & GetAppUpdate(\"first.exe\")\n"
                  "DebugMessage SetAppSelected(\"second.exe\", True) & SetAppSelected(\"second.exe\", False)\n"
                  "DebugMessage SetAppSelected(\"none.exe\", False) & GetSingleAppForUpdate()\n"
                  "DebugMessage IsApplicationInstalled(\"none.exe\") & \"[\" & GetInstallDir(\"none.exe\") & \"]\" & GetAppUpdate(\"none.exe\")\n"));
  EXPECT_EQ(said(), (Strings{"True/apps/first.exeFalse", "TrueTrue", "FalseTrue", "Falsesecond.exe",
                             "False[]False"}));
  EXPECT_EQ(criticals(), (Strings{"[set_app_selected] app not found(second.exe), selected=1",
                                  "Application none.exe not found (CInstHost::IsApplicationInstalled)",
                                  "Application none.exe not found (CInstHost::GetAppInstallDir)",
                                  "[get_app_update]Application none.exe not found"}));
  // Clearing an unknown application is logged without being critical, so the line is looked for
  // among all entries; the exact comparison above already shows it is not in criticals().
  bool logged = false;
  for (const auto& e : error_entries()) logged |= e.text == "[set_app_selected] app not registred (none.exe)";
  EXPECT_TRUE(logged);
}

// Assigning to a read-only property does not end the script: the value stays and the next
// statement runs. InstallDir is the one property here that takes its new value, and the host sees
// it too.
TEST_F(ScriptObject, PropertiesAndTheirReadOnlyAnswers) {
  settings().stable = false;
  current_run().mode = 7;
  ASSERT_TRUE(run("DebugMessage HostVersion & \" \" & StableBuild & \" \" & IsCorporate & \" \" & UpdateCode & \" \" & WindowsNT\n"
                  "InstallDir = \"/x/y\"\n"
                  "DebugMessage InstallDir & \" \" & Right(WinDir, 1) & Right(WinSysDir, 1)\n"
                  "HostVersion = 3\nWindowsNT = False\nWinDir = \"a\"\nWinSysDir = \"b\"\nIsCorporate = 1\nStableBuild = 1\n"
                  "DebugMessage HostVersion & \" \" & WindowsNT & \" \" & IsCorporate & \" \" & StableBuild\n"));
  // Both Windows directories end in a backslash, so the last characters of the two give two
  // backslashes, written as four in the C++ literal.
  EXPECT_EQ(said(), (Strings{"15 0 0 7 True", "/x/y \\\\", "15 True 0 0"}));
  EXPECT_EQ(host.install_dir(), "/x/y");
  // Six read-only assignments give five boxes, as StableBuild = 1 is ignored without one.
  EXPECT_EQ(boxes(), (Strings{"HostVersion is ReadOnly property", "WindowsNT is read-only property.",
                              "Can't set WinDir", "Can't set WinSysDir", "IsCorporate: read_only"}));
}

// In an invisible run the script's own MessageBox is not shown and answers 1, which is IDOK. The
// boxes of SetErrorState and of a failed GetGroupSelected still appear.
TEST_F(ScriptObject, BoxesInInvisibleAndCorporateRuns) {
  current_run().invisible = true;
  ASSERT_TRUE(run("DebugMessage MessageBox(\"quiet\", 4)\nSetErrorState \"shown\"\nGetGroupSelected \"x.zip\"\n"));
  EXPECT_EQ(said(), (Strings{"1"}));
  EXPECT_EQ(boxes(), (Strings{"shown", "GetGroupSelected failed\nGroup x.zip not found"}));
  // Nobody answers a box in a corporate run: the texts become log lines.
  current_run().corporate = true;
  clear_errors();
  ASSERT_TRUE(run("SetErrorState \"logged\"\nHostVersion = 1\n"));
  // The box records are not reset between the two scripts, so a count still at 2 means that the
  // corporate run added none.
  EXPECT_EQ(boxes().size(), 2u);
  Strings lines;
  for (const auto& e : error_entries()) lines.push_back(e.text);
  EXPECT_EQ(lines, (Strings{"logged", "HostVersion is ReadOnly property"}));
  EXPECT_TRUE(criticals().empty());
}

// The handler plays the user and presses No, so the script must receive IDNO, which is 7. The
// script's style 4 is MB_YESNO.
TEST_F(ScriptObject, MessageBoxShowsTheStyleAndAnswersTheButton) {
  HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDNO; }, nullptr);
  ASSERT_TRUE(run("DebugMessage MessageBox(\"go?\", 4)\n"));
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(said(), (Strings{"7"}));
  HB_MSGBOX_RECORD r{};
  ASSERT_TRUE(HbMessageBoxGet(0, &r));
  // The low four bits of the type hold the button set; masking drops icon and other flags that may
  // be added to it.
  EXPECT_EQ(r.type & 0xF, static_cast<UINT>(MB_YESNO));
}

// Both messages reach the error list, whatever the flag. The first shows no box, so record 0
// belongs to the second.
TEST_F(ScriptObject, DebugMessagesShowOnlyWithTheirFlag) {
  ASSERT_TRUE(run("DebugMessage \"one\"\n"));
  EXPECT_TRUE(boxes().empty());
  current_run().debug.popup_debug_message = true;
  ASSERT_TRUE(run("DebugMessage \"two\"\n"));
  EXPECT_EQ(said(), (Strings{"one", "two"}));
  HB_MSGBOX_RECORD r{};
  ASSERT_TRUE(HbMessageBoxGet(0, &r));
  EXPECT_STREQ(r.text, "two");
  EXPECT_STREQ(r.caption, "Quellor Update Debug Message");
}

// The first script sets both flags of the run without asking the host to exit. With disable_reboot
// the same two calls leave only a line each, while ExitUpdate still works.
TEST_F(ScriptObject, RunControlSetsTheRunsFlagsUnlessRebootsAreDisabled) {
  ASSERT_TRUE(run("SysRestartWindows\nRestartUpdate\n"));
  EXPECT_TRUE(current_run().restart_needed);
  EXPECT_TRUE(current_run().reload_needed);
  EXPECT_FALSE(host.exit_requested());
  // This resets the run's flags but not the host, which serves both scripts; the exit request is
  // therefore checked as false before the second one.
  current_run() = run_state{};
  current_run().debug.disable_reboot = true;
  clear_errors();
  ASSERT_TRUE(run("SysRestartWindows\nRestartUpdate\nExitUpdate\n"));
  EXPECT_FALSE(current_run().restart_needed);
  EXPECT_FALSE(current_run().reload_needed);
  EXPECT_TRUE(host.exit_requested());
  Strings lines;
  for (const auto& e : error_entries()) lines.push_back(e.text);
  EXPECT_EQ(lines, (Strings{"SysRestartWindows disabled by debug flag", "RestartUpdate disabled by debug flag",
                            "ExitUpdate called"}));
}

// The class name must be new to the process, as registering the same name twice fails. A title
// that does not match gives 0, although a window of that class exists.
TEST_F(ScriptObject, WindowsFoundAndPostedTo) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ScriptTarget";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND window = CreateWindowExA(0, "ScriptTarget", "Target Title", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(run("w = WinFindWindow(\"ScriptTarget\", \"Target Title\")\n"
                  "DebugMessage (w <> 0) & \" \" & WinFindWindow(\"ScriptTarget\", \"Other\")\n"
                  "WinPostMessage w, 1234, 5, -6\n"));
  EXPECT_EQ(said(), (Strings{"True 0"}));
  MSG msg{};
  // Both ends of the filter are 1234, so other messages waiting for the window are passed over.
  // The lParam of -6 shows that the sign survives the way from the script.
  ASSERT_TRUE(PeekMessageA(&msg, window, 1234, 1234, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(msg.lParam, -6);
  DestroyWindow(window);
}

// The archive name in AddToCopyList leads to the component, whose local_path must name a real zip
// before the script runs. The entry's folder is dropped on copying: bin/tool.txt becomes
// out/tool.txt.
TEST_F(ScriptObject, TheCopyListGoesThroughTheHostsQueue) {
  const std::string dir = hbtest::make_temp_dir("copy");
  update_component& a = *global_parser().components[0];
  a.local_path = dir + "/a.zip";
  a.to_download = true;
  ASSERT_TRUE(updtest::write_zip(a.local_path, {{"bin/tool.txt", "tool"}}));
  ASSERT_TRUE(hbtest::write_file(dir + "/old.txt", "old"));
  file_task_queue queue;
  queue.init();
  queue.set_parser(&global_parser());
  // The queue is a local and is destroyed before the fixture's host, so nothing after the test
  // body may use the host's queue.
  host.set_file_queue(&queue);
  ASSERT_TRUE(run("AddToCopyList \"bin/tool.txt\", \"" + dir + "/out\", \"a.zip\"\n"
                  "DebugMessage CheckCurrentFiles() & \" \" & CopyFiles() & \" \" & DeleteFile(\"" + dir +
                  "/old.txt\")\n"));
  // The calls stand in one expression: CheckCurrentFiles answers False ahead of the copy, then
  // CopyFiles and DeleteFile report success. The checks below look at the disk itself.
  EXPECT_EQ(said(), (Strings{"False True True"}));
  EXPECT_EQ(hbtest::read_file(dir + "/out/tool.txt"), "tool");
  EXPECT_EQ(GetFileAttributesA((dir + "/old.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(current_run().files_copied);
  // gtest evaluates the streamed text only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(criticals().empty()) << criticals().front();
}

}  // namespace
