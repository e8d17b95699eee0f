// The port choosers as the host runs them: one page as a dialog of its own
// and the TCP and UDP pages in a sheet, driven as a person would (double
// clicks on names, typed texts, OK and Cancel).
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ctrls_fixture.h"
#include "hb_input.h"
#include "hb_recording.h"
#include "res/resource_ids.h"

namespace ctrlstest {
namespace {

// Answers a message box with IDOK at once, so that an error box raised inside a modal dialog does
// not wait for a person. The texts are not kept here; the tests compare them through boxes().
int answer_ok(void*, HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

// Runs each test with the shipped module installed and message boxes answered by answer_ok. The
// helpers are static and take their window as an argument, so a script's lambda can call them on
// the dialog, the sheet or a page.
class PortChooser : public CtrlsModule {
 protected:
  void SetUp() override {
    install_shipped();
    HbSetMessageBoxHandler(answer_ok, nullptr);
  }
  // Undoes SetUp in reverse order: the handler goes first, then the base fixture tears down.
  void TearDown() override {
    HbSetMessageBoxHandler(nullptr, nullptr);
    CtrlsModule::TearDown();
  }
  static std::string text_of(HWND window, int id) {
    return hbtest::text_of(GetDlgItem(window, id));
  }
  // Reads the first column, as iSubItem stays 0, in row order, so an index in the result is also
  // the row's index in the list. The buffer is new for each row and holds 63 characters and the
  // final zero; a longer name would be cut.
  static std::vector<std::string> names_of(HWND list) {
    std::vector<std::string> names;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      char name[64] = {};
      LVITEMA item{};
      item.pszText = name;
      item.cchTextMax = sizeof name;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
      names.emplace_back(name);
    }
    return names;
  }
  // Double-clicks the row of a name, on its first column.
  static void double_click_name(HWND dialog, const std::string& name) {
    HWND list = GetDlgItem(dialog, IDC_PORT_LIST);
    const std::vector<std::string> names = names_of(list);
    int row = 0;
    while (row < static_cast<int>(names.size()) && names[static_cast<size_t>(row)] != name) ++row;
    // ASSERT_LT leaves only this helper when the name is missing. The script that called it goes
    // on to its next step, and the test fails without a click being made.
    ASSERT_LT(row, static_cast<int>(names.size())) << name;
    // The row has to be scrolled into view before its rectangle is asked for: the click goes to a
    // point on the screen, and a row out of view has none inside the list.
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT box{};
    // LVM_GETITEMRECT reads from the left field which part of the row is wanted and then
    // overwrites the whole rectangle.
    box.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box));
    // Twenty pixels in from the left edge lands in the name column, and the mean of top and bottom
    // is the middle of the row.
    const POINT at = hbtest::screen_point(list, POINT{box.left + 20, (box.top + box.bottom) / 2});
    HbInputDoubleClick(VK_LBUTTON, at.x, at.y);
  }
  // Start and end are equal when nothing is selected, so a pair such as {5, 5} is a bare caret
  // before the character at offset 5.
  static std::pair<int, int> selection_of(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }
  // Clicks the button with the mouse instead of sending its command, so the press takes the way a
  // person's click would.
  static void press_button(HWND dialog, int id) {
    HbInputClickWindow(GetDlgItem(dialog, id), VK_LBUTTON);
  }
};

// Each case opens the dialog with the initial text and double-clicks one name. A comma already at
// the end is not doubled: "80", "80," and "80, " all become "80, smtp", and blanks alone count as
// empty. With "25" the text stays, because smtp is port 25 and so already there; with "1-" the
// unfinished range is reported and the name is not added.
TEST_F(PortChooser, DoubleClickedNamesJoinTheText) {
  struct click_case {
    const char* initial;
    const char* name;
    std::string after;
    std::vector<std::string> messages;
  } const cases[] = {
      {"80", "smtp", "80, smtp", {}},
      {"80,", "smtp", "80, smtp", {}},
      {"80, ", "smtp", "80, smtp", {}},
      {"8", "smtp", "8, smtp", {}},
      {"", "smtp", "smtp", {}},
      {"   ", "smtp", "smtp", {}},
      {"25", "smtp", "25", {"This port has already been specified."}},
      {"80-90", "smtp", "80-90, smtp", {}},
      {"1-", "smtp", "1-", {"The port number or range was not specified."}},
  };
  auto choose = export_of<choose_port_fn>("ChoosePort");
  auto close = export_of<choose_port_fn>("ChoosePortClose");
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.initial);
    std::string shown;
    {
      // The script gets the dialog and a step number from 0, and returns true while it wants
      // another step. The text is read one step after the double click, which gives the dialog a
      // turn to handle the input. The enclosing block ends the script's life before the next case
      // makes its own.
      hbtest::modal_script script([&](HWND d, int step) {
        if (step == 0) {
          double_click_name(d, c.name);
          return true;
        }
        shown = text_of(d, IDC_PORT_EDIT);
        press_button(d, IDCANCEL);
        return false;
      });
      CHOOSE_PORT block{};
      block.cbSize = sizeof block;
      block.pszPorts = c.initial;
      // Cancel answers 2 and leaves no result, yet pPage is set by then, so a Close is due after
      // Cancel as well as after OK.
      EXPECT_EQ(choose(&block), 2);
      EXPECT_EQ(block.pszResult, nullptr);
      EXPECT_NE(block.pPage, nullptr);
      EXPECT_EQ(close(&block), 0);
    }
    EXPECT_EQ(shown, c.after);
    // The messages are compared per case, so boxes() has to hand over only those that came since
    // its last call: the case after "25" expects none.
    EXPECT_EQ(boxes(), c.messages);
  }
}

// Presses OK twice on one dialog: the first text is refused and the dialog stays open, the second
// is accepted and comes back just as typed.
TEST_F(PortChooser, OkChecksTheTextAndPutsTheCaretAtTheError) {
  std::string caption, fixed_before;
  std::pair<int, int> caret{-1, -1};
  bool focus_on_edit = false;
  std::vector<std::string> names;
  hbtest::modal_script script([&](HWND d, int step) {
    HWND edit = GetDlgItem(d, IDC_PORT_EDIT);
    switch (step) {
      case 0:
        caption = hbtest::text_of(d);
        names = names_of(GetDlgItem(d, IDC_PORT_LIST));
        SetWindowTextA(edit, "10,20,x");
        press_button(d, IDOK);
        return true;
      case 1:
        // This step is reached only if the refused OK left the dialog open. Caret and focus are
        // read before the text is replaced, as SetWindowTextA moves the caret.
        caret = selection_of(edit);
        focus_on_edit = GetFocus() == edit;
        SetWindowTextA(edit, "10, 20-30");
        press_button(d, IDOK);
        return true;
      default: return false;
    }
  });
  CHOOSE_PORT block{};
  block.cbSize = sizeof block;
  block.bUdp = 1;
  block.pszPorts = "10";
  block.pszCaption = "Local ports of the rule";
  ASSERT_EQ(export_of<choose_port_fn>("ChoosePort")(&block), 1);
  EXPECT_EQ(caption, "Local ports of the rule");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Specified port alias not found: \"x\"."});
  // In "10,20,x" offset 5 is the second comma, right after 20; the x itself is at offset 6.
  EXPECT_EQ(caret, (std::pair<int, int>{5, 5}));
  EXPECT_TRUE(focus_on_edit);
  ASSERT_NE(block.pszResult, nullptr);
  EXPECT_STREQ(block.pszResult, "10, 20-30");
  // The UDP section of the list file.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "echo");
  // "echo" alone would not tell the lists apart, since the TCP list starts with Echo on port 7 as
  // well. "bootps" present and "smtp" absent do.
  EXPECT_NE(std::find(names.begin(), names.end(), "bootps"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "smtp"), names.end());

  auto close = export_of<choose_port_fn>("ChoosePortClose");
  EXPECT_EQ(close(&block), 0);
  EXPECT_EQ(block.pPage, nullptr);
  EXPECT_EQ(close(&block), 0);  // a second Close does nothing
}

// bUdp stays 0 in the zeroed block, which selects the TCP list. Everything is read in one step,
// before Cancel destroys the list.
TEST_F(PortChooser, TheTcpListShowsNamesPortsAndDescriptions) {
  std::vector<std::string> columns;
  std::string first_port, first_description;
  hbtest::modal_script script([&](HWND d, int) {
    HWND list = GetDlgItem(d, IDC_PORT_LIST);
    for (int i = 0; i < 3; ++i) {
      char text[64] = {};
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT;
      column.pszText = text;
      column.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
      columns.emplace_back(text);
    }
    char text[64] = {};
    LVITEMA item{};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    item.iSubItem = 1;
    SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
    // Copied at once, because the next LVM_GETITEMTEXTA writes into the same buffer.
    first_port = text;
    item.iSubItem = 2;
    SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
    first_description = text;
    press_button(d, IDCANCEL);
    return false;
  });
  CHOOSE_PORT block{};
  block.cbSize = 4;  // not read: a short block serves as well
  EXPECT_EQ(export_of<choose_port_fn>("ChoosePort")(&block), 2);
  EXPECT_EQ(columns, (std::vector<std::string>{"Name", "Port", "Description"}));
  EXPECT_EQ(first_port, "7");
  EXPECT_EQ(first_description, "Echo");
  export_of<choose_port_fn>("ChoosePortClose")(&block);
}

// Help for a control without a topic of its own names the control's id.
TEST_F(PortChooser, HelpNamesTheTopicInTheModulesHelpFile) {
  // SetUp has already loaded the module. It is unloaded, the flag is written and the module is
  // loaded again, so that the flag is in place when the load runs.
  FreeLibrary(module);
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  const DWORD flags = 8;  // help addresses in a box instead of help
  RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                 sizeof flags);
  RegCloseKey(key);
  module = LoadLibraryA((folder + "hb_ctrls.dll").c_str());
  ASSERT_NE(module, nullptr);
  hbtest::modal_script script([&](HWND d, int) {
    // Two requests are sent but one box is expected: a control id of 0 brings up nothing.
    for (int control : {IDC_PORT_EDIT, 0}) {
      HELPINFO help{};
      help.cbSize = sizeof help;
      help.iContextType = HELPINFO_WINDOW;
      help.iCtrlId = control;
      SendMessageA(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    }
    press_button(d, IDCANCEL);
    return false;
  });
  CHOOSE_PORT block{};
  block.cbSize = sizeof block;
  export_of<choose_port_fn>("ChoosePort")(&block);
  export_of<choose_port_fn>("ChoosePortClose")(&block);
  const std::vector<std::string> shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The id stands there in hexadecimal and in decimal: 0x403 is 4 * 256 + 3 = 1027. The folder
  // between "File:" and the help file's name depends on the installation, so the start and the end
  // are checked apart.
  EXPECT_EQ(shown[0].rfind("ID=00000403 (1027), File:", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("\\hb_ctrls.chm::/Cshelp.txt"), std::string::npos) << shown[0];
}

// A page whose text fails keeps the sheet open on it; a page never shown
// gives back its text as it came.
TEST_F(PortChooser, TheSheetClosesOnlyWithValidPages) {
  std::vector<std::string> titles;
  std::pair<int, int> caret{-1, -1};
  std::string current_after_fail;
  hbtest::modal_script script([&](HWND d, int step) {
    // The edit belongs to the page and the OK and Cancel buttons to the sheet, so both windows are
    // needed. The current page is asked for anew in each step, since it can change in between.
    HWND page = reinterpret_cast<HWND>(SendMessageA(d, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND edit = GetDlgItem(page, IDC_PORT_EDIT);
    switch (step) {
      case 0: {
        HWND tab = reinterpret_cast<HWND>(SendMessageA(d, PSM_GETTABCONTROL, 0, 0));
        for (int i = 0; i < 2; ++i) {
          char text[32] = {};
          TCITEMA item{};
          item.mask = TCIF_TEXT;
          item.pszText = text;
          item.cchTextMax = sizeof text;
          SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
          titles.emplace_back(text);
        }
        // The sheet's caption goes in after the two tab titles, so one comparison covers all
        // three.
        titles.push_back(hbtest::text_of(d));
        EXPECT_EQ(GetDlgItem(d, IDD_PROPSHEET_APPLY), nullptr);
        SetWindowTextA(edit, "10,20,x");
        press_button(d, IDOK);
        return true;
      }
      case 1:
        caret = selection_of(edit);
        // The refused text must still be in the edit, for the person to correct.
        current_after_fail = text_of(page, IDC_PORT_EDIT);
        SetWindowTextA(edit, "10,20");
        press_button(d, IDOK);
        return true;
      default: return false;
    }
  });
  CHOOSE_PORT2 block{};
  block.cbSize = sizeof block;
  block.pszTcpPorts = "80";
  block.pszUdpPorts = "53";
  block.pszCaption = "Ports";
  ASSERT_EQ(export_of<choose_port2_fn>("ChoosePort2")(&block), 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"TCP Ports", "UDP Ports", "Ports"}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Specified port alias not found: \"x\"."});
  EXPECT_EQ(caret, (std::pair<int, int>{5, 5}));
  EXPECT_EQ(current_after_fail, "10,20,x");
  EXPECT_STREQ(block.pszTcpResult, "10,20");
  EXPECT_STREQ(block.pszUdpResult, "53");
  auto close = export_of<choose_port2_fn>("ChoosePort2Close");
  EXPECT_EQ(close(&block), 0);
  EXPECT_EQ(block.pSheet, nullptr);
  EXPECT_EQ(close(&block), 0);
}

// Step 0 shows the UDP page, step 1 spoils its text and goes back to TCP, step 2 presses OK there,
// and step 3 finds the UDP page current again and cancels.
TEST_F(PortChooser, AFailingHiddenPageBecomesCurrentAndCancelKeepsTheResults) {
  std::string current_title;
  hbtest::modal_script script([&](HWND d, int step) {
    HWND page = reinterpret_cast<HWND>(SendMessageA(d, PSM_GETCURRENTPAGEHWND, 0, 0));
    switch (step) {
      case 0:
        SendMessageA(d, PSM_SETCURSEL, 1, 0);  // the UDP page, then back to TCP
        return true;
      case 1:
        // The page was fetched at the start of this step, while UDP was current, so the text goes
        // there. Ports start at 1, which makes "0" a number out of range.
        SetWindowTextA(GetDlgItem(page, IDC_PORT_EDIT), "0");
        SendMessageA(d, PSM_SETCURSEL, 0, 0);
        return true;
      case 2: press_button(d, IDOK); return true;
      case 3:
        // The sixth name identifies the page now current; at() throws if the list is shorter
        // instead of reading past its end.
        current_title = names_of(GetDlgItem(page, IDC_PORT_LIST)).at(5);  // a UDP name
        press_button(d, IDCANCEL);
        return true;
      default: return false;
    }
  });
  CHOOSE_PORT2 block{};
  block.cbSize = sizeof block;
  block.pszTcpPorts = "80";
  block.pszUdpPorts = "53";
  EXPECT_EQ(export_of<choose_port2_fn>("ChoosePort2")(&block), 2);
  // One box is expected for leaving the page, OK and Cancel together.
  EXPECT_EQ(boxes(), std::vector<std::string>{"Port number must be in range from 1 to 65535."});
  EXPECT_EQ(current_title, "bootps");
  EXPECT_EQ(block.pszTcpResult, nullptr);
  EXPECT_EQ(block.pszUdpResult, nullptr);
  export_of<choose_port2_fn>("ChoosePort2Close")(&block);
}

}  // namespace
}  // namespace ctrlstest
