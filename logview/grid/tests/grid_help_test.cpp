// F1 in the grid: the help file's information panel through HtmlHelpA, the
// help id box that the trace setting asks for, the two error boxes; and the
// history shortcut Ctrl+Shift+H.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <htmlhelp.h>

#include <string>
#include <vector>

#include "base/trace_log.h"
#include "grid/grid_menus_help.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_test.h"

namespace gridtest {
namespace {

// Drives the grid with injected keys and checks what comes out: calls counted by the help module,
// texts handed to message boxes and captions of dialogs that open. The fixture swaps in a message
// box recorder and remembers the trace flags and the help function, so a test can overwrite both
// and have them put back. The F1 test runs a table of flag and function pairs through one open
// view, and the shortcut test compares held modifiers with the dialogs shown.
HWND WINAPI failing_help(HWND, LPCSTR, UINT, DWORD_PTR) { return nullptr; }

// GetModuleHandleA finds a module without loading it, so before the help control is in the
// process, or if the export is absent, the count is 0.
int help_calls() {
  HMODULE help = GetModuleHandleA("hhctrl.ocx");
  auto count =
      help ? reinterpret_cast<HB_HTMLHELPCOUNT>(reinterpret_cast<void*>(GetProcAddress(help, "HbHtmlHelpCount")))
           : nullptr;
  return count ? count() : 0;
}

// Calls are indexed from 0, so the newest is count - 1. With no calls so far the returned struct
// stays zeroed.
HB_HTMLHELP_CALL last_help_call() {
  HB_HTMLHELP_CALL call{};
  HMODULE help = GetModuleHandleA("hhctrl.ocx");
  auto get = reinterpret_cast<HB_HTMLHELPGET>(reinterpret_cast<void*>(GetProcAddress(help, "HbHtmlHelpGet")));
  if (get && help_calls() > 0) get(help_calls() - 1, &call);
  return call;
}

// The record pointer is the fixture's vector, passed in SetUp. A null text is stored as an empty
// string, because building a std::string from null is undefined.
int CALLBACK record_box(void* record, HWND, LPCSTR text, LPCSTR, UINT) {
  static_cast<std::vector<std::string>*>(record)->push_back(text ? text : "");
  return IDOK;
}

class GridHelp : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    HbSetMessageBoxHandler(record_box, &boxes);
    flags = trace_log::flags();
    html_help = grid_html_help();
  }
  // The handler holds a pointer to boxes, a member of this fixture, so it must be cleared before
  // the fixture goes away.
  void TearDown() override {
    grid_html_help() = html_help;
    trace_log::set_flags(flags);
    HbSetMessageBoxHandler(nullptr, nullptr);
    grid_dialogs() = grid_dialog_set{};
    GridTest::TearDown();
  }
  // F1 in the list, as a person presses it.
  static void press_f1(test_view& v) {
    // Key input goes to the window with the focus, so the list must have it first.
    SetFocus(v.list);
    HbInputKey(VK_F1, TRUE);
    HbInputKey(VK_F1, FALSE);
    hbtest::pump();
  }

  std::vector<std::string> boxes;
  DWORD flags = 0;
  html_help_fn html_help = nullptr;
};

TEST_F(GridHelp, F1OpensTheInformationPanelOrSaysWhyNot) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_NE(html_help, nullptr);  // the stand-in lies beside the program
  struct help_case {
    const char* what;
    DWORD trace_flags;
    html_help_fn help;
    bool opens;  // HtmlHelpA is asked for the topic
    std::vector<std::string> boxes;  // "<topic>" stands for the help file's topic
  };
  // The order matters: the first case is the one that opens help and fills topic, which the second
  // needs to build its expected box text.
  const help_case cases[] = {
      {"help ids off", trace_log::default_flags, html_help, true, {}},
      {"help ids on", trace_log::flag_help_ids | trace_log::flag_short_time, html_help, false, {"File:<topic>"}},
      {"no HtmlHelpA", 0, nullptr, false, {"Can't load library or get proc address", "Can't display help"}},
      {"HtmlHelpA fails", 0, failing_help, false, {"Can't display help"}},
  };
  std::string topic;
  for (const help_case& c : cases) {
    SCOPED_TRACE(c.what);
    trace_log::set_flags(c.trace_flags);
    grid_html_help() = c.help;
    boxes.clear();
    // The count runs on across cases, so each one compares with the value read just before its key
    // press.
    const int calls = help_calls();
    press_f1(v);
    EXPECT_EQ(help_calls(), calls + (c.opens ? 1 : 0));
    if (c.opens) {
      const HB_HTMLHELP_CALL call = last_help_call();
      EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TOPIC));
      EXPECT_EQ(call.caller, v.list);
      topic = call.file;
    }
    std::vector<std::string> expected = c.boxes;
    for (std::string& box : expected)
      if (box == "File:<topic>") box = "File:" + topic;
    EXPECT_EQ(boxes, expected);
  }
  const std::string panel = ".chm::/information_panel.htm>newwindow";
  // Guards the subtraction below: with a topic shorter than the suffix the unsigned difference
  // would wrap.
  ASSERT_GT(topic.size(), panel.size());
  EXPECT_EQ(topic.substr(topic.size() - panel.size()), panel);
  // The key is handled in every case.
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = v.list;
  // WM_HELP is sent directly here because an injected key gives no return value to check.
  grid_html_help() = nullptr;
  EXPECT_EQ(SendMessageA(v.list, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 1);
}

// Ctrl+Shift+H opens the Log History dialog over the grid; Ctrl+H alone does not.
TEST_F(GridHelp, CtrlShiftHOpensTheLogHistory) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  std::vector<std::string> shown;
  hbtest::modal_script script([&](HWND dialog, int) {
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    shown.push_back(caption);
    // Posted, so the dialog handles IDOK after this callback has returned.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return false;
  });
  struct key_case {
    std::vector<int> held;
    size_t dialogs;
  };
  const key_case cases[] = {{{VK_CONTROL}, 0}, {{VK_CONTROL, VK_SHIFT}, 1}};
  for (const key_case& c : cases) {
    shown.clear();
    SetFocus(v.list);
    for (int key : c.held) HbInputKey(key, TRUE);
    HbInputKey('H', TRUE);
    // The H message is handled while the modifiers are still down; releasing them first would
    // change the key state the grid sees.
    hbtest::pump();
    HbInputKey('H', FALSE);
    for (int key : c.held) HbInputKey(key, FALSE);
    hbtest::pump();
    // For a count of 0 the expected vector is empty, so Ctrl+H alone must show no dialog.
    EXPECT_EQ(shown, std::vector<std::string>(c.dialogs, "Log History")) << c.held.size();
  }
}

}  // namespace
}  // namespace gridtest
