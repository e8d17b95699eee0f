// The frame's commands: its table, states and executions, help, the firewall program, and the
// database commands that need the database's module already loaded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>

#include "base/trace_log.h"
#include "command_fixture.h"
#include "hb_test.h"
#include "res/resource_ids.h"

namespace viewertest {
namespace {

using Commands = CommandFrameTest;

// Checks the frame's command table from the outside: ids, names and texts, the state of each
// command, and what running it does. State and execution tests drive the command plug-in through
// its doors and read its log to see which calls reached the view. Views open after a delay, so the
// tests advance the test clock by 600 and pump messages before they look at an opened view. Help,
// the firewall program and the database commands are checked on a frame without that plug-in
// setup.
struct table_row {
  int id;
  const char* name;
  const char* menu_text;
  const char* hint;
};

TEST_F(Commands, TableNamesEachCommandWithItsStringTableTexts) {
  // The frame is only constructed, without create_frame: names and texts must be available before
  // any view is open.
  frame = std::make_unique<main_frame>();
  command_site* table = frame->commands();
  const table_row rows[] = {
      {105, "viewer_exit", "Exit", "Quits the program"},
      {32796, "viewer_content_help", "Contents And Index", "Contents and Index"},
      {32790, "viewer_activate_tree", "Show Tree", "Show Tree"},
      {32787, "VIEWER_ACTIVATE_FAVORITES", "Show Favorites", "Show Favorites"},
      {32785, "viewer_layout", "Layout...", "Layout"},
      {32775, "viewer_favorites_add_to", "Add to Favorites...",
       "Adds the current item to your Favorites list"},
      {32776, "viewer_favorites_organize", "Organize Favorites...", "Opens the Favorites folder"},
      {32793, "viewer_favorites_delete", "Remove", "Remove Favorites item"},
      {32797, "viewer_favorites_rename", "Rename", "Rename Favorites folder"},
      {32778, "viewer_back", "Back", "Back"},
      {32779, "viewer_forward", "Forward", "Forward"},
      {32780, "viewer_up_level", "Up One Level", "Up One Level"},
      {32781, "viewer_show_console", "Console Tree", "Show/Hide Console Tree"},
      {32788, "viewer_expand_all", "Expand All", "Expand All"},
      {32791, "viewer_collapse_all", "Collapse All", "Collapse All"},
      {32794, "viewer_export", "Export...", "Export"},
      {32795, "viewer_live_log", "Auto Refresh", "Auto Refresh"},
      // The cleaner options share the repair command's name: the name finds repair.
      {32798, "viewer_repair_db", "Repair database", "Repair database"},
      {32801, "viewer_context_help", "Context Help", "Context Help"},
      {32799, "viewer_filter_reset", "Reset Filters", "Reset Filters"},
      {32803, "viewer_edit_tree_item", "Edit Tree", "Edit Tree"},
  };
  for (const table_row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(table->find_id(row.name), row.id);
    char text[256] = {};
    ASSERT_EQ(table->get_text(row.id, text, sizeof text, 0), 1);
    EXPECT_STREQ(text, row.menu_text);
    ASSERT_EQ(table->get_text(row.id, text, sizeof text, 1), 1);
    EXPECT_STREQ(text, row.hint);
  }
  // This id cannot be a row above, since looking up its name gives 32798; only its text is
  // checked.
  char text[256] = {};
  ASSERT_EQ(table->get_text(32802, text, sizeof text, 0), 1);
  EXPECT_STREQ(text, "Cleaner options");
  for (int id : {104, 32800}) EXPECT_EQ(table->get_text(id, text, sizeof text, 1), 1);
  EXPECT_EQ(table->find_id("viewer_run_harbelt"), 32800);
  EXPECT_EQ(table->find_id("viewer_about"), 104);
  // A plug-in's command name is unknown to the frame's own table.
  EXPECT_EQ(table->find_id("log_export"), -1);
}

struct state_row {
  int id;
  int before_view;  // a fresh frame, its first node selected, no view open yet
  int with_view;    // "Child" open after "Commands"
};

TEST_F(Commands, StatesFollowTheViewTheTreesAndTheHistory) {
  use_commands();
  create_frame();
  // Back (32778) turns from 0 to 1 because opening Child leaves Commands behind in the history,
  // while Forward (32779) stays 0. Up One Level (32780) turns to 1 because Child has a parent. The
  // last three ids must give 0 in both columns.
  const state_row rows[] = {
      {105, 1, 1},   {104, 1, 1},   {32796, 1, 1},     {32790, 1, 1}, {32787, 1, 1},
      {32785, 1, 1}, {32781, 1, 1}, {32800, 1, 1},     {32801, 1, 1}, {32803, 1, 1},
      {32778, 0, 1}, {32779, 0, 0}, {32780, 0, 1},     {32788, 0, 0}, {32791, 1, 1},
      {32794, 0, 1}, {32795, 0, 1}, {32799, 0, 1},     {32798, 0, 0}, {32802, 0, 0},
      {12345, 0, 0}, {63534, 0, 0}, {0, 0, 0},
  };
  // Must run before the clock moves, while the first node's view is still waiting to open.
  for (const state_row& row : rows) EXPECT_EQ(state(row.id), row.before_view) << row.id;
  HbClockAdvance(600);
  hbtest::pump();
  open("Child");
  for (const state_row& row : rows) EXPECT_EQ(state(row.id), row.with_view) << row.id;
  // Live log passes its state on; export and reset need state 1.
  set_state("log_live_log", 2);
  // A 2 from the view is not passed on here: export shows 0, while live log above keeps its 2.
  set_state("log_export", 2);
  set_state("log_filter_reset", 0);
  EXPECT_EQ(state(ID_LIVE_LOG), 2);
  EXPECT_EQ(state(ID_EXPORT), 0);
  EXPECT_EQ(state(ID_FILTER_RESET), 0);
  set_state("log_live_log", 0);
  EXPECT_EQ(state(ID_LIVE_LOG), 0);
}

TEST_F(Commands, ExecutionsReachTheViewTheTreesAndTheHistory) {
  create_with_view();
  open("Child");
  HWND tree = frame->console_tree();
  // Taken with Child open, to prove below that going back and forward moves within the history
  // without adding entries.
  const size_t entries = frame->history_size();
  // Empties the log of what opening the views wrote, so that the exact comparison below sees only
  // the executions.
  hbtest::write_file(hb::host::root_file("command_plugin.log"), "");

  run(ID_EXPORT);
  // Live log must still run in state 2, not only in state 1.
  set_state("log_live_log", 2);
  run(ID_LIVE_LOG);
  run(ID_FILTER_RESET);
  set_state("log_filter_reset", 0);
  run(ID_FILTER_RESET);  // disabled: not carried out
  EXPECT_EQ(plugin_log(),
            "execute log_export on CmdChild\nexecute log_live_log on CmdChild\n"
            "execute log_filter_reset on CmdChild\n");

  // Back selects the earlier node at once or later, but its view counts as open only after the
  // delay, hence the clock step.
  run(ID_BACK);
  HbClockAdvance(600);
  hbtest::pump();
  EXPECT_EQ(frame->open_item(), item("Commands"));
  EXPECT_EQ(frame->history_size(), entries);
  EXPECT_EQ(state(ID_FORWARD), 1);
  run(ID_FORWARD);
  HbClockAdvance(600);
  hbtest::pump();
  EXPECT_EQ(frame->open_item(), item("Child"));
  EXPECT_EQ(frame->history_size(), entries);

  // From Child this goes to its parent; only the selection is checked, so no clock step is needed.
  run(ID_UP_LEVEL);
  EXPECT_EQ(TreeView_GetSelection(tree), item("Commands"));

  run(ID_COLLAPSE_ALL);
  EXPECT_FALSE(is_item_expanded(tree, item("Commands")));
  EXPECT_FALSE(is_item_expanded(tree, item("Child")));
  // With everything collapsed the command has nothing left to do and turns itself off; Expand All
  // does the same below.
  EXPECT_EQ(state(ID_COLLAPSE_ALL), 0);
  run(ID_EXPAND_ALL);
  EXPECT_TRUE(is_item_expanded(tree, item("Commands")));
  EXPECT_TRUE(is_item_expanded(tree, item("Child")));
  EXPECT_EQ(state(ID_EXPAND_ALL), 0);

  run(ID_ACTIVATE_FAVORITES);
  EXPECT_EQ(frame->tabs().current_page(), frame->favorites_tree());
  run(ID_ACTIVATE_TREE);
  EXPECT_EQ(frame->tabs().current_page(), tree);

  run(ID_SHOW_CONSOLE);
  EXPECT_FALSE(frame->splitter().is_left_pane_shown());
  EXPECT_EQ(state(ID_UP_LEVEL), 0);  // the tree pane is hidden
  run(ID_SHOW_CONSOLE);
  EXPECT_TRUE(frame->splitter().is_left_pane_shown());

  // The edit asks the view whether its node may be renamed.
  run(ID_EDIT_TREE_ITEM);
  // Up One Level left Commands selected, so the question names CmdMain. The plug-in answers no,
  // but the logged question is enough here.
  EXPECT_NE(plugin_log().find("can_rename CmdMain"), std::string::npos);

  // Comes last because it destroys the window the other steps need.
  run(ID_VIEWER_EXIT);
  EXPECT_FALSE(IsWindow(frame->window));
}

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, so the character goes through unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(Commands, HelpOpensTheAboutTopicOrShowsItsFileWithFlag8) {
  create_frame();
  const std::string topic = lower(folder + "viewer_tests.chm::/about.htm");
  // With this flag the topic appears in a message box instead of being opened, so the box's text
  // can be compared.
  trace_log::set_flags(trace_log::flag_help_ids);
  run(ID_CONTENT_HELP);
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box{};
  HbMessageBoxGet(0, &box);
  EXPECT_EQ(std::string(box.text), "File:" + topic);
  EXPECT_EQ(box.owner, frame->window);

  trace_log::set_flags(0);
  // The help library stays loaded once a run of this process has loaded it, with its record.
  auto count_in = [](HMODULE help) {
    return help ? reinterpret_cast<HB_HTMLHELPCOUNT>(
                      reinterpret_cast<void*>(GetProcAddress(help, "HbHtmlHelpCount")))()
                : 0;
  };
  // Earlier tests may have left records. If there are 2, the run below must make 3, and its own
  // record is at index 2.
  const int before = count_in(GetModuleHandleA("hhctrl.ocx"));
  run(ID_CONTENT_HELP);
  // Still the one box from the first half: without the flag no other is shown.
  EXPECT_EQ(HbMessageBoxCount(), 1);
  HMODULE help = GetModuleHandleA("hhctrl.ocx");
  ASSERT_NE(help, nullptr);
  auto get = reinterpret_cast<HB_HTMLHELPGET>(
      reinterpret_cast<void*>(GetProcAddress(help, "HbHtmlHelpGet")));
  ASSERT_EQ(count_in(help), before + 1);
  HB_HTMLHELP_CALL call{};
  ASSERT_TRUE(get(before, &call));
  EXPECT_EQ(std::string(call.file), topic);
  EXPECT_EQ(call.command, 0u);
  EXPECT_EQ(call.caller, frame->window);
}

TEST_F(Commands, ShowFirewallRestoresTheLastMatchingWindowAndItsPopup) {
  create_frame();
  auto top = [](const char* title) {
    return CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  };
  // Enumeration runs from the top of the z-order: the window made first comes last.
  HWND last = top("Quellor Harbelt Firewall - Rules");
  // Its title lacks the word Firewall, so it must not be taken as a match though it lies between
  // two that are.
  HWND other = top("Quellor Harbelt");
  HWND first = top("Quellor Harbelt Firewall");
  ShowWindow(first, SW_SHOW);
  // Minimized so that the later IsIconic check proves a restore.
  ShowWindow(last, SW_SHOWMINIMIZED);
  // Puts the viewer in front first, so that a change of foreground window can only come from the
  // command.
  SetForegroundWindow(frame->window);
  run(ID_RUN_HARBELT);
  EXPECT_FALSE(IsIconic(last));
  EXPECT_EQ(GetForegroundWindow(), GetLastActivePopup(last));
  EXPECT_NE(GetForegroundWindow(), frame->window);
  for (HWND w : {first, other, last}) DestroyWindow(w);
}

TEST_F(Commands, ShowFirewallStartsTheProgramBesideTheViewerWhenNoneRuns) {
  create_frame();
  const std::string marker = folder + "started.txt";
  // A script stands in for the program and writes its argument count and arguments to the marker
  // file.
  ASSERT_TRUE(hbtest::write_file(folder + "harbelt.exe",
                                 "#!/bin/sh\necho \"$# $@\" > '" + marker + "'\n"));
  chmod((folder + "harbelt.exe").c_str(), 0755);
  // A window with a similar title must not count as the running program, or nothing would be
  // started.
  HWND near_miss = CreateWindowExA(0, "STATIC", "Quellor Harbelt", WS_OVERLAPPEDWINDOW, 0, 0,
                                   10, 10, nullptr, nullptr, nullptr, nullptr);
  // Called directly rather than through the command, because the test needs the process handle to
  // wait on.
  HANDLE started = show_firewall_program();
  ASSERT_NE(started, nullptr);
  // The marker is complete only after the script has ended.
  EXPECT_EQ(WaitForSingleObject(started, 60000), WAIT_OBJECT_0);
  CloseHandle(started);
  // A count of 0, the space and no arguments: the program is started with none.
  EXPECT_EQ(hbtest::read_file(marker), "0 \n");
  DestroyWindow(near_miss);
}

TEST_F(Commands, DatabaseCommandsNeedTheDatabaseModuleLoadedByOthers) {
  create_frame();
  EXPECT_EQ(state(ID_REPAIR_DB), 0);
  EXPECT_EQ(state(ID_CLEANER_OPTIONS), 0);
  // Running the disabled command must not load the module either, which the next line checks.
  run(ID_REPAIR_DB);
  EXPECT_EQ(GetModuleHandleA("hb_data.dll"), nullptr);  // the viewer never loads it
  // The test plays the other party that loads the module; both commands then turn on without a new
  // frame.
  HMODULE data = LoadLibraryA((hbtest::out_dir() + "/hb_data.dll").c_str());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(state(ID_REPAIR_DB), 1);
  EXPECT_EQ(state(ID_CLEANER_OPTIONS), 1);
  // Gives back the test's own reference, so that the module does not stay loaded for later tests
  // on its account.
  FreeLibrary(data);
}

}  // namespace
}  // namespace viewertest
