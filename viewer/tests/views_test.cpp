// Node views and plug-in services: the delayed open, merged menus, command ids, notifications and
// their forwarding, label edits, the hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "frame/hand_over.h"
#include "frame_fixture.h"
#include "hb_input.h"
#include "hb_recording.h"
#include "hb_test.h"
#include "interfaces/log_nodes.h"

namespace viewertest {
namespace {

using Views = FrameTest;

// Drives a frame inside the test's own process against the recording plug-in, which logs the calls
// it receives. A test selects a node or sends a message, then compares the log, the tree, the
// menus and the window texts; clear_calls() cuts off what earlier steps logged. Timers follow the
// test clock, so a delay passes with HbClockAdvance and a pump instead of a wait, while
// open_view() opens the selected node's view without the delay.
std::string menu_text(HMENU menu, int position) {
  // Zeroed, so a position without an item gives an empty string.
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(Views, SelectionOpensTheViewAfterHalfASecondOnTheTimer) {
  use_recording();
  create_frame();
  HbClockAdvance(1000);  // the restored first node opens
  hbtest::pump();
  // A client rectangle starts at 0,0, so right and bottom are the width and height expected in the
  // call.
  RECT host{};
  GetClientRect(frame->data_view_window(), &host);
  EXPECT_TRUE(called("create_window RecMain size " +
                     std::to_string(sizeof(plugin_window_create_info)) + " rect " +
                     std::to_string(host.right) + "x" + std::to_string(host.bottom)));
  clear_calls();
  select(item("Connections"));
  // At 400 ms the half second has not passed: no call was made and the old view is still there.
  HbClockAdvance(400);
  hbtest::pump();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(frame->view_window(),
            FindWindowExA(frame->data_view_window(), nullptr, "recording_view", "RecMain"));
  // 400 + 200 = 600 ms, past the delay.
  HbClockAdvance(200);
  hbtest::pump();
  ASSERT_NE(frame->view_window(), nullptr);
  char title[64] = {};
  GetWindowTextA(frame->view_window(), title, sizeof title);
  EXPECT_STREQ(title, "RecConnections");
  std::vector<std::string> log = calls();
  ASSERT_GE(log.size(), 2u);
  // The old view must be gone before any call is made for the new one.
  EXPECT_EQ(log[0], "destroy_window RecMain");
  char description[64] = {};
  GetWindowTextA(frame->description(), description, sizeof description);
  EXPECT_STREQ(description, "Connections");
  // A node without a view closes the open one and shows none.
  select(item("Old alerts"));
  HbClockAdvance(600);
  hbtest::pump();
  EXPECT_EQ(frame->view_window(), nullptr);
  EXPECT_EQ(frame->open_item(), item("Old alerts"));
}

TEST_F(Views, OpenViewMergesItsItemsIntoAFreshMenuAndClosingGivesTheBaseBack) {
  use_recording();
  create_frame();
  SendMessageA(frame->window, frame_message::show_menu_bar, 0, 0);
  EXPECT_EQ(GetMenu(frame->window), nullptr);
  select(item("Connections"));
  frame->open_view();
  HMENU merged = frame->merged_menu();
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(GetMenu(frame->window), merged);  // shown again although the menu bar was hidden
  HMENU view_popup = GetSubMenu(merged, 1);
  // The view adds one item, so its index in the merged popup equals the item count of the
  // untouched base popup: with 5 base items, last is 5 in a popup of 6.
  const int last = GetMenuItemCount(view_popup) - 1;
  EXPECT_EQ(menu_text(view_popup, last), "Recorded RecConnections");
  EXPECT_EQ(GetMenuItemID(view_popup, last), 63534u);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(frame->base_menu(), 1)), last);
  ASSERT_EQ(frame->command_ids().size(), 1u);
  // The menu carries an id that the frame handed out; the plug-in's own value for the item is 7.
  EXPECT_EQ(frame->find_command_value(63534), 7);
  EXPECT_EQ(frame->map_menu_id(63534), 7);
  clear_calls();
  // The frame takes its own id and passes the plug-in's value on, so the view is asked to execute
  // 7, not 63534.
  SendMessageA(frame->window, WM_COMMAND, 63534, 0);
  EXPECT_TRUE(called("execute 7 on RecConnections"));
  EXPECT_TRUE(frame->close_view());
  EXPECT_EQ(GetMenu(frame->window), frame->base_menu());
  EXPECT_EQ(frame->merged_menu(), nullptr);
  // Nothing is open any more, so a second close reports false.
  EXPECT_FALSE(frame->close_view());
}

TEST_F(Views, OpenViewFillsTheDataViewAndHearsOfMetricsChanges) {
  use_recording();
  create_frame();
  select(item("Alerts"));
  frame->open_view();
  // Resized after the view has opened, so the view has to follow its host.
  MoveWindow(frame->window, 0, 0, 900, 700, TRUE);
  hbtest::pump();
  RECT host{}, view{};
  GetClientRect(frame->data_view_window(), &host);
  GetWindowRect(frame->view_window(), &view);
  // The view's rectangle is in screen coordinates and the host's is not, so only widths and
  // heights can be compared.
  EXPECT_EQ(view.right - view.left, host.right);
  EXPECT_EQ(view.bottom - view.top, host.bottom);
  clear_calls();
  EXPECT_EQ(
      SendMessageA(frame->window, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("windowmetrics")),
      1);
  EXPECT_TRUE(called("setting change windowmetrics"));
}

TEST_F(Views, CommandIdsAreNeverHandedOutTwiceNorPastTheRange) {
  // Handing out ids needs no window, so a bare frame serves here.
  main_frame ids;
  EXPECT_EQ(ids.alloc_command_id(1, 0), 63534);
  EXPECT_EQ(ids.alloc_command_id(2, 1), 63535);
  EXPECT_EQ(ids.alloc_command_id(3, 0), 63536);
  EXPECT_TRUE(ids.free_command_id(63534));
  EXPECT_FALSE(ids.free_command_id(63534));
  // The count points at 63536, still held: the free 63534 is taken instead.
  EXPECT_EQ(ids.alloc_command_id(4, 0), 63534);
  EXPECT_EQ(ids.find_command_value(63536), 3);
  EXPECT_EQ(ids.find_command_value(63534), 4);
  EXPECT_EQ(ids.find_command_value(60000), -1);
  // With true, only 63535 goes, the one id allocated with a nonzero second argument; the other two
  // stay.
  ids.free_command_ids(true);
  EXPECT_EQ(ids.find_command_value(63535), -1);
  EXPECT_EQ(ids.command_ids().size(), 2u);
  ids.free_command_ids(false);
  // The range is 1001 ids, 63534 to 64534. That the first one comes back as 63534 also shows that
  // the call above released the two left over.
  for (int i = 0; i <= 1000; ++i) ASSERT_EQ(ids.alloc_command_id(i, 0), 63534 + i);
  EXPECT_EQ(ids.alloc_command_id(9, 0), -1);
}

TEST_F(Views, NotificationsChangeTheTreeAndReachTheSender) {
  use_recording();
  create_frame();
  // The functions are looked up by name, so the compiler cannot check these types: they must match
  // the plug-in's own.
  auto notify = door<void (*)(int, const char*)>("recording_notify");
  auto add_node = door<void (*)(const char*, const char*, const char*)>("recording_add_node");
  auto set_name = door<void (*)(const char*, const char*)>("recording_set_name");
  ASSERT_TRUE(notify && add_node && set_name);
  clear_calls();
  add_node("RecConnections", "RecNew", "A new view");
  // The plug-in's list has changed already; this message is what brings the node into the tree.
  notify(node_notify::add, "RecNew");
  HTREEITEM added = item("A new view");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(TreeView_GetParent(frame->console_tree(), added), item("Connections"));
  EXPECT_TRUE(called("command 48 type 12"));  // forwarded to the sender too
  set_name("RecNew", "Renamed view");
  notify(node_notify::refresh_text, "RecNew");
  EXPECT_EQ(frame->node_label(added), "Renamed view");
  char description[64] = {};
  GetWindowTextA(frame->description(), description, sizeof description);
  EXPECT_STREQ(description, "Renamed view");
  notify(node_notify::select, "RecNew");
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), added);
  select(item("Alerts"));
  frame->open_view();
  ASSERT_NE(frame->view_window(), nullptr);
  // Removing a node whose view is not open still closes the open view.
  notify(node_notify::remove, "RecNew");
  EXPECT_EQ(item("Renamed view"), nullptr);
  EXPECT_EQ(frame->view_window(), nullptr);
  EXPECT_TRUE(called("destroy_window RecAlerts"));
  // A node the viewer does not know is only forwarded.
  clear_calls();
  notify(node_notify::select, "NoSuchNode");
  // The exact list shows that nothing but the forwarding happened: no view was closed or opened.
  EXPECT_EQ(calls(), (std::vector<std::string>{"command 51 type 12"}));
}

TEST_F(Views, NotificationsAreForwardedToEveryPluginInListOrder) {
  // The same plug-in file is listed twice, so one notification must show up twice in the log.
  write_ini("[Plugins]\nContents=" + plugin_path() + "\nOther=" + plugin_path() +
            ",recording_entry\n");
  create_frame();
  clear_calls();
  const char texts[] = "first\0second\0third\0fourth\0";
  // sizeof counts all 27 bytes, including the terminator that the compiler adds and that ends the
  // list with two zeros. strlen would stop after "first".
  door<void (*)(const char*, size_t)>("recording_status")(texts, sizeof texts);
  EXPECT_EQ(calls(), (std::vector<std::string>{"command 64 type 9", "command 64 type 9"}));
  EXPECT_EQ(frame->status_texts()[0], "first");
  EXPECT_EQ(frame->status_texts()[2], "third");
  char part[64] = {};
  SendMessageA(frame->status_bar(), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(part));
  EXPECT_STREQ(part, "second");
}

TEST_F(Views, CoreAnswersOnlyTheFrameWindowQuery) {
  use_recording();
  create_frame();
  harbelt_core* core = frame.get();
  // A value that no branch writes by chance, so a changed one proves an answer.
  uint32_t out = 0xDEADBEEF;
  EXPECT_EQ(core->query(0x011E34A9, nullptr, 0, &out, 4), 1);
  // The answer is 4 bytes wide, so only the low 32 bits of the handle are compared.
  EXPECT_EQ(out, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame->window)));
  uint64_t wide = 7;
  // The same query with an 8-byte buffer is refused, and the buffer must stay as it was.
  EXPECT_EQ(core->query(0x011E34A9, nullptr, 0, &wide, 8), 0);
  EXPECT_EQ(wide, 7u);
  EXPECT_EQ(core->query(5, nullptr, 0, &out, 4), 0);
  EXPECT_EQ(core->get_plugin(GUID{}, GUID{}), nullptr);
  auto* unknown =
      reinterpret_cast<IUnknown*>(SendMessageA(frame->window, frame_message::get_unknown, 0, 0));
  ASSERT_NE(unknown, nullptr);
  // The message hands out a reference that the caller owns and has to give back.
  unknown->Release();
}

TEST_F(Views, StatusTextsSplitAtTheBarThenTheComma) {
  use_recording();
  create_frame();
  const WCHAR text[] = {'a', ' ', '1', '|', 'b', ',', 'c', '|', 'd', 0};
  EXPECT_EQ(frame->set_status_texts(text), S_OK);
  // "a 1|b,c|d" is cut at the first bar, which puts "a 1" in entry 1; the rest is cut at its
  // comma, which leaves "b" for entry 2.
  EXPECT_EQ(frame->status_texts()[1], "a 1");
  EXPECT_EQ(frame->status_texts()[2], "b");
  EXPECT_EQ(frame->set_status_texts(nullptr), E_INVALIDARG);
}

TEST_F(Views, LabelEditsAreAcceptedOnlyWhenTheViewRenames) {
  use_recording();
  create_frame();
  HWND tree = frame->console_tree();
  struct row {
    const char* label;
    const char* typed;
    const char* after;
  } rows[] = {
      {"Connections", "Live connections", "Live connections"},
      {"Live connections", "refused", "Live connections"},  // the view refuses the name
      {"Live connections", "", "Live connections"},         // an empty name is rejected
  };
  // The order matters: the first row renames the node, and the later rows find it by its new name.
  for (const row& r : rows) {
    HTREEITEM at = item(r.label);
    ASSERT_NE(at, nullptr) << r.label;
    select(at);
    HWND edit = TreeView_EditLabel(tree, at);
    ASSERT_NE(edit, nullptr) << r.label;
    EXPECT_TRUE(frame->tree().is_editing());
    SetWindowTextA(edit, r.typed);
    (void)TreeView_EndEditLabelNow(tree, FALSE);
    hbtest::pump();
    EXPECT_FALSE(frame->tree().is_editing());
    EXPECT_EQ(frame->node_label(at), r.after) << r.typed;
  }
  // Keys in the editor: Esc cancels, Return commits.
  for (UINT key : {VK_ESCAPE, VK_RETURN}) {
    HTREEITEM at = item("Live connections");
    HWND edit = TreeView_EditLabel(tree, at);
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "Typed");
    SetFocus(edit);
    hbtest::press(key);
    EXPECT_FALSE(frame->tree().is_editing());
    EXPECT_EQ(frame->node_label(at), key == VK_RETURN ? "Typed" : "Live connections");
  }
  // A node whose view may not be renamed: the edit is cancelled at once.
  select(item("Alerts"));
  EXPECT_EQ(TreeView_EditLabel(tree, item("Alerts")), nullptr);
  EXPECT_FALSE(frame->tree().is_editing());
}

TEST_F(Views, CommandLineSelectsAndOpensTheNamedNode) {
  use_recording();
  create_frame();
  clear_calls();
  EXPECT_TRUE(frame->apply_command_line("/entry:\"RecAlerts\""));
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), item("Alerts"));
  EXPECT_TRUE(called("attach RecAlerts"));
  // The view's command 2 runs only when /newfilter is on the line, as in the next call, where the
  // unknown word between is skipped.
  EXPECT_FALSE(called("execute 2 on RecAlerts"));
  EXPECT_TRUE(frame->apply_command_line("/entry:\"RecConnections\" x /newfilter"));
  EXPECT_TRUE(called("execute 2 on RecConnections"));
  // A key no node has opens the first top-level node.
  EXPECT_TRUE(frame->apply_command_line("/entry:\"Nobody\""));
  EXPECT_EQ(frame->open_item(), TreeView_GetRoot(frame->console_tree()));
  // Without the closing quote no key can be read, and the line is refused.
  EXPECT_FALSE(frame->apply_command_line("/entry:\"Unclosed"));
}

TEST_F(Views, DeleteInTheTreeRunsTheViewsFilterDeleteAndSelectChildMovesDown) {
  use_recording();
  create_frame();
  select(item("Alerts"));
  // The key goes to the window with the focus, so the tree must have it. The view is not open yet,
  // because no time has passed since the selection.
  SetFocus(frame->console_tree());
  clear_calls();
  hbtest::press(VK_DELETE);
  // The pending open happens at once, then the view's command runs.
  EXPECT_TRUE(called("attach RecAlerts"));
  EXPECT_TRUE(called("execute 1 on RecAlerts"));
  // Both calls return 0, whether or not a child was found, so only the selection tells them apart.
  EXPECT_EQ(frame->select_child(0), 0);
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), item("Old alerts"));
  EXPECT_EQ(frame->select_child(5), 0);  // too few children: nothing selected
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), item("Old alerts"));
}

TEST_F(Views, HistoryKeepsEntriesAheadWhenANewNodeOpensAfterTheCurrent) {
  use_recording();
  create_frame();
  // Restoring the first node may have added entries already, so only the growth is checked.
  const size_t before = frame->history_size();
  for (const char* label : {"Connections", "Alerts", "Old alerts"}) {
    select(item(label));
    frame->open_view();
  }
  // Each of the three opens adds one entry, the last one for a node without a view.
  EXPECT_EQ(frame->history_size(), before + 3);
}

TEST_F(Views, HandOverOpensTheNodeUnlessADialogIsOpen) {
  use_recording();
  create_frame();
  clear_calls();
  // The node is checked right after the call with no pump between, so the hand-over has to be
  // finished when it returns.
  hand_over_command_line(frame->window, "/entry:\"RecAlerts\"");
  EXPECT_EQ(frame->open_item(), item("Alerts"));
  // A dialog of the frame's thread takes the hand-over's place.
  HWND dialog = CreateWindowExA(0, "#32770", "Busy", WS_POPUP, 0, 0, 100, 100, frame->window,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  hand_over_command_line(frame->window, "/entry:\"RecConnections\"");
  EXPECT_EQ(frame->open_item(), item("Alerts"));
  // The busy dialog is brought to the front instead, and the open node stays as it was.
  EXPECT_EQ(GetForegroundWindow(), dialog);
  DestroyWindow(dialog);
}

TEST(HandOverSend, EmptyCommandLineSendsNothing) {
  hbtest::recorder& log = hbtest::recording();
  log.reset();
  HWND target = hbtest::make_window();
  hand_over_command_line(target, "");
  EXPECT_EQ(log.count(frame_message::hand_over), 0u);
  hand_over_command_line(target, "/entry:\"a\"");
  ASSERT_EQ(log.count(frame_message::hand_over), 1u);
  const hbtest::message sent = log.received(frame_message::hand_over)[0];
  // The text has 10 characters, sent as two bytes each with a two-byte terminator: 2 * 10 + 2 = 22
  // bytes.
  EXPECT_EQ(sent.wparam, 2u * 10 + 2);
  DestroyWindow(target);
}

}  // namespace
}  // namespace viewertest
