// The console stand-in running the test snap-in: script mode from start to
// end, a picture of the console with a tree, a hosted control and a status
// text, and the snap-in's About box driven as a modal dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "about_box.h"
#include "console_session.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "hb_test.h"
#include "test_snapin_ids.h"

namespace {

// A braced GUID has 38 characters, and the 39th place is for the null. They are all ASCII, so
// narrowing each one loses nothing.
std::string braced(REFCLSID clsid) {
  OLECHAR wide[39];
  StringFromGUID2(clsid, wide, 39);
  std::string text;
  for (int i = 0; wide[i]; ++i) text += char(wide[i]);
  return text;
}

// A null name writes the key's default value, and the size counts the terminating null as REG_SZ
// expects. A failed ASSERT here leaves only this helper: the calling test runs on, already marked
// as failed.
void set_string(HKEY root, const std::string& path, const char* name, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(root, path.c_str(), &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD(value.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// A final newline adds no empty last line, and empty text gives no lines, so a silent run compares
// equal to an empty list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Registers the test snap-in, its about object and its control in the root.
class Console : public ::testing::Test {
 protected:
  // Two sets of keys are needed: the InprocServer32 entries let COM load the module for the three
  // classes, while NameString and About under the SnapIns key are what find_snapin reads to get
  // from the name to the classes.
  void SetUp() override {
    std::string module = hbtest::test_dir() + "/" + hbtest::kTestSnapinModule;
    for (const CLSID* clsid :
         {&hbtest::CLSID_TestSnapin, &hbtest::CLSID_TestSnapinAbout, &hbtest::CLSID_TestSnapinControl})
      set_string(HKEY_CLASSES_ROOT, "CLSID\\" + braced(*clsid) + "\\InprocServer32", nullptr, module);
    std::string key = "SOFTWARE\\Microsoft\\MMC\\SnapIns\\" + braced(hbtest::CLSID_TestSnapin);
    set_string(HKEY_LOCAL_MACHINE, key, "NameString", hbtest::kTestSnapinName);
    set_string(HKEY_LOCAL_MACHINE, key, "About", braced(hbtest::CLSID_TestSnapinAbout));
    set_string(HKEY_LOCAL_MACHINE, key + "\\StandAlone", nullptr, "");
  }

  // Runs hbconsole with the arguments; its standard output.
  std::string run(const std::string& args, int* code) {
    // The arguments go to a shell as they stand, so each caller does its own quoting. What comes
    // back is standard output alone; a test that wants the error messages adds 2>&1 itself.
    const hbtest::program_result ran = hbtest::run_shell("\"" + hbtest::out_dir() + "/hbconsole\" " + args);
    *code = ran.code;
    return ran.output;
  }

  // The log is the snap-in's own account of the calls it got. It is read the same way whether
  // hbconsole loaded the module or the test hosted a session in its own process.
  std::vector<std::string> snapin_log() {
    return lines_of(hbtest::read_file(hbtest::root_dir() + "/" + hbtest::kTestSnapinLog));
  }
};

TEST_F(Console, ScriptModeBrowsesTheSnapinAndReportsWhatItShows) {
  int code = -1;
  // The first tree comes before any expand and so prints the root alone; the second shows what the
  // two expands added. The commands expand and select print nothing themselves, which is why the
  // output goes straight from the tree to the pane.
  std::string out = run("\"Test Snap-in\" tree expand / expand /Alpha expand /Alpha tree select /Alpha pane status "
                        "select /Beta pane status about",
                        &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lines_of(out), (std::vector<std::string>{
                               "Test Root [4,5]",
                               "Test Root [4,5]",
                               "  Alpha [0,1]",
                               "    Alpha One [2,3]",
                               "  Beta [2,3]",
                               "pane: view of Alpha",
                               "status: Showing Alpha",
                               "pane: view of Beta",
                               "status: Showing Beta",
                               "description: Console test snap-in",
                               "provider: Harbelt tests",
                               "version: ver 1.0",
                               "images: icon no small 16x16 open 16x16 large 32x32 mask 808000",
                           }));
  // The whole log is compared, so an extra, missing or reordered call fails. For each selected
  // item the control is created, sited, activated and sized before INITOCX and SHOW 1; on leaving,
  // it is closed, loses its site and is destroyed before SHOW 0. The extent 11853x9604 is a pane
  // of 448 by 363 pixels in HIMETRIC: 448 * 2540 / 96 and 363 * 2540 / 96, rounded.
  EXPECT_EQ(snapin_log(), (std::vector<std::string>{
                              "IComponentData::Initialize",
                              "CreateComponent",
                              "IComponent::Initialize",
                              "GetDisplayInfo Test Root",
                              "IComponentData::Notify EXPAND 1 Test Root with its id",
                              "GetDisplayInfo Alpha",
                              "GetDisplayInfo Beta",
                              "IComponentData::Notify EXPAND 1 Alpha with its id",
                              "GetDisplayInfo Alpha One",
                              "IComponent::Notify ADD_IMAGES Alpha",
                              "GetResultViewType Alpha",
                              "control created",
                              "SetClientSite site",
                              "DoVerb -5",
                              "SetExtent 11853x9604",
                              "IComponent::Notify INITOCX Alpha",
                              "SetHostNames view of Alpha",
                              "IComponent::Notify SHOW 1 Alpha",
                              "CompareObjects Alpha Beta",
                              "Close",
                              "SetClientSite null",
                              "destroyed view of Alpha",
                              "IComponent::Notify SHOW 0 Alpha",
                              "GetResultViewType Beta",
                              "control created",
                              "SetClientSite site",
                              "DoVerb -5",
                              "SetExtent 11853x9604",
                              "IComponent::Notify INITOCX Beta",
                              "SetHostNames view of Beta",
                              "IComponent::Notify SHOW 1 Beta",
                              "Close",
                              "SetClientSite null",
                              "destroyed view of Beta",
                              "IComponent::Notify SHOW 0 Beta",
                              "IComponent::Destroy",
                              "IComponentData::Destroy",
                          }));
}

TEST_F(Console, UnknownSnapinsAndPathsFail) {
  // Code 1 means that a well-formed request found nothing: no such snap-in, no such item, or no
  // such child below an item that exists. Code 2 means that the command line itself is wrong, as
  // with no arguments or an unknown option.
  const struct {
    const char* args;
    int code;
  } cases[] = {
      {"\"No Such Snap-in\" tree", 1},
      {"\"Test Snap-in\" select /Nowhere", 1},
      {"\"Test Snap-in\" select /Alpha/Nowhere", 1},
      {"", 2},
      {"--frobnicate", 2},
  };
  for (const auto& c : cases) {
    // The start value is no exit code used here, so a code left unset cannot pass for a result.
    int code = -1;
    run(c.args, &code);
    EXPECT_EQ(code, c.code) << c.args;
  }
}

// A script that cannot run as given ends with 2 before the snap-in opens,
// whatever commands come before the wrong one.
TEST_F(Console, AWrongCommandIsRefusedBeforeTheSnapinOpens) {
  // The cases cover an unknown command alone and after good ones, a missing operand, an empty one,
  // and sizes that are incomplete, below 1 or not a whole number. With the unregistered snap-in
  // the answer is still 2, not 1, which shows that the script is checked before the lookup.
  for (const char* args : {"\"Test Snap-in\" frobnicate", "\"Test Snap-in\" tree status frobnicate",
                           "\"No Such Snap-in\" frobnicate", "\"Test Snap-in\" tree select",
                           "\"Test Snap-in\" picture \"\"", "\"Test Snap-in\" size 480",
                           "\"Test Snap-in\" size 0 300", "\"Test Snap-in\" size 480 3x"}) {
    int code = -1;
    // The output stays empty even where tree and status precede the wrong command: the check
    // covers the whole script before its first command runs.
    EXPECT_EQ(run(args, &code), "") << args;
    EXPECT_EQ(code, 2) << args;
  }
  EXPECT_EQ(snapin_log(), std::vector<std::string>{});
}

// What the console echoes of its arguments is escaped as every program
// here echoes outside text: a terminal's commands (in C0 or C1) and bytes of
// no character never reach the terminal raw.
TEST_F(Console, EchoedArgumentsAreEscaped) {
  // The backslashes are doubled for C++, so the shell's printf gets the octal escapes and makes
  // the bytes. \055 is the '-' that turns the first argument into an option, \033 is ESC, \302\233
  // is the UTF-8 form of the C1 control U+009B, and \377 can occur in no UTF-8 text. The four
  // cases reach four different messages: option, command, snap-in and scope item.
  const struct {
    const char* args;  // for /bin/sh: printf makes the bytes
    const char* echoed;
  } cases[] = {
      {"\"$(printf '\\055x\\033[2J')\"", "hbconsole: unknown option '-x\\x1B[2J'"},
      {"\"Test Snap-in\" \"$(printf 'frob\\033[2J\\302\\233\\377')\"",
       "hbconsole: unknown command frob\\x1B[2J\\xC2\\x9B\\xFF (hbconsole"},
      {"\"$(printf 'No\\033]0;t\\007\\377')\" tree",
       "hbconsole: no snap-in No\\x1B]0;t\\x07\\xFF is registered"},
      {"\"Test Snap-in\" select \"$(printf '/Now\\033[2Jhere')\"",
       "hbconsole: no scope item /Now\\x1B[2Jhere\n"},
  };
  for (const auto& c : cases) {
    int code = -1;
    // The messages go to standard error, which run leaves out unless the shell joins it to the
    // output.
    const std::string out = run(std::string(c.args) + " 2>&1", &code);
    EXPECT_NE(out.find(c.echoed), std::string::npos) << out;
    // Finding the escaped form is not enough, as the raw byte could be there as well; so ESC must
    // be absent from the whole output.
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << c.args;
    EXPECT_NE(code, 0);
  }
}

TEST_F(Console, HelpNamesTheCommands) {
  int code = -1;
  std::string out = run("--help", &code);
  EXPECT_EQ(code, 0);
  // A find at position 0 alone: the usage line must open the output, not just occur in it.
  EXPECT_EQ(out.rfind("usage: hbconsole <snap-in name or {class}> [command...]\n", 0), 0u) << out;
  // The search puts a newline before each entry, so a command counts only where it starts a help
  // line. The blank after "  about " keeps about-box from standing in for it.
  for (const char* command : {"  tree ", "  expand <path>", "  select <path>", "  pane ", "  status ", "  about ",
                              "  about-box ", "  about-picture <file>", "  size <w> <h>", "  picture <file>"})
    EXPECT_NE(out.find(std::string("\n") + command), std::string::npos) << command << "\n" << out;
}

// A path opens the items on its way, and may name the root by its text.
TEST_F(Console, ScriptModeReachesAnItemByItsPath) {
  // The first two paths lead to the same item with and without the root's text, and the last two
  // to the root itself. None is expanded beforehand, so select has to open the way.
  const struct {
    const char* path;
    const char* status;
  } cases[] = {
      {"/Test Root/Alpha/Alpha One", "status: Showing Alpha One"},
      {"/Alpha/Alpha One", "status: Showing Alpha One"},
      {"/Test Root", "status: Showing Test Root"},
      {"/", "status: Showing Test Root"},
  };
  for (const auto& c : cases) {
    int code = -1;
    std::string out = run(std::string("\"Test Snap-in\" select \"") + c.path + "\" status", &code);
    EXPECT_EQ(code, 0) << c.path;
    // Since select is silent, the status line must be the only output.
    EXPECT_EQ(lines_of(out), std::vector<std::string>{c.status}) << c.path;
  }
}

// The script's picture is the console as the session in process shows it.
TEST_F(Console, ScriptModeSavesAPaintedPicture) {
  // The picture goes to a fresh directory, so no file of an earlier run can be taken for it.
  const std::string file = hbtest::make_temp_dir("pictures") + "/console.png";
  int code = -1;
  run("\"Test Snap-in\" size 480 300 select \"/Alpha/Alpha One\" picture " + file, &code);
  EXPECT_EQ(code, 0);
  // PictureWithTreeControlAndStatus compares against the same "console" reference, which ties the
  // program's picture to that of a session in process; a changed reference affects both tests.
  EXPECT_TRUE(hbtest::picture_matches_reference(hbtest::picture::load(file), "console"));
}

// A view that opens as the queue runs: the script goes on once it is
// ready, the status shows the snap-in's parts, and an item the snap-in
// gives no images wears the console's own; the picture shows the parts in
// their places of the bar.
TEST_F(Console, SelectGoesOnOnceTheViewIsReady) {
  const std::string file = hbtest::make_temp_dir("pictures") + "/console_parts.png";
  int code = -1;
  const std::string out =
      run("\"Test Snap-in\" size 480 300 select /Beta/Gamma status tree picture " + file, &code);
  EXPECT_EQ(code, 0) << out;
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_FALSE(lines.empty()) << out;
  // The snap-in's status parts are joined with " | ". A script that went on too early would show a
  // status that still tells of work going on.
  EXPECT_EQ(lines.front(), "status: Gamma | Open | Record 1 of 2");
  const std::vector<std::string> log = snapin_log();
  // The entry is looked for anywhere in the log, so the test does not depend on its place among
  // the other calls.
  EXPECT_NE(std::find(log.begin(), log.end(), "view of Gamma open"), log.end());
  // Gamma's images are the console's own, after the snap-in's four and the
  // root's two.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    Gamma [6,6]"), lines.end()) << out;
  EXPECT_TRUE(hbtest::picture_matches_reference(hbtest::picture::load(file), "console_parts"));
}

namespace {
// TRUE asks for the rectangle of the item's text only, not of the whole row. The callers rely on
// that: left of it lie the button and the image.
RECT label_rect(HWND tree, HTREEITEM item) {
  RECT r{};
  std::memcpy(&r, &item, sizeof item);  // the message takes the item in the rectangle
  SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  return r;
}

// There is no message that asks for a button, so this probes for one: it hit-tests each pixel at
// the row's middle height, from the tree's left edge up to the label, and stops at the first that
// reports this item's button.
bool shows_button(HWND tree, HTREEITEM item) {
  RECT r = label_rect(tree, item);
  for (int x = 0; x < r.left; ++x) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, (r.top + r.bottom) / 2};
    SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.hItem == item && hit.flags == TVHT_ONITEMBUTTON) return true;
  }
  return false;
}

// Null means that there is no such item, such as the child of an item that has none. TVGN_ROOT
// needs no starting item.
HTREEITEM tree_item(HWND tree, HTREEITEM from, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
}
}  // namespace

// The mouse and the keyboard open and select items as the script does:
// the root shows a button before it has opened, a double click, Right and
// the keypad's + open items, and the snap-in hears of each once.
TEST_F(Console, MouseAndKeysOpenAndSelectItems) {
  // The session creates COM objects in this thread, so OLE is started first. The inner block ends
  // the session's life before OleUninitialize.
  ASSERT_EQ(OleInitialize(nullptr), S_OK);
  {
    hb::host::console_session session;
    ASSERT_TRUE(session.open(hbtest::CLSID_TestSnapin));
    session.resize(480, 300);
    HWND tree = session.tree();
    HTREEITEM root = tree_item(tree, nullptr, TVGN_ROOT);
    EXPECT_TRUE(shows_button(tree, root));
    // Four pixels into the label is on the text, clear of the button, so it is the double click
    // that opens the root and not a press on its button.
    hbtest::double_click(tree, POINT{label_rect(tree, root).left + 4, label_rect(tree, root).top + 4});
    EXPECT_EQ(session.status_text(), "Showing Test Root");
    // The root's children are there only because the double click opened it; the checks below
    // build on that.
    HTREEITEM alpha = tree_item(tree, root, TVGN_CHILD);
    ASSERT_NE(alpha, nullptr);
    HTREEITEM beta = tree_item(tree, alpha, TVGN_NEXT);
    EXPECT_TRUE(shows_button(tree, alpha));
    EXPECT_TRUE(shows_button(tree, beta));  // the snap-in said it has one
    // Each step starts from the state the one before it left, so their order matters. Down goes
    // from the root to Alpha, and + opens Alpha without moving the selection. Right on an open
    // item goes to its first child, and Left goes back to the parent. Left on the open Alpha then
    // closes it, and Right opens it again.
    struct step {
      const char* what;
      UINT key;
      const char* status;
      bool alpha_open;
    } const steps[] = {
        {"Down", VK_DOWN, "Showing Alpha", false},
        {"keypad +", VK_ADD, "Showing Alpha", true},
        {"Right", VK_RIGHT, "Showing Alpha One", true},
        {"Left", VK_LEFT, "Showing Alpha", true},
        {"Left again", VK_LEFT, "Showing Alpha", false},
        {"Right again", VK_RIGHT, "Showing Alpha", true},
    };
    for (const step& s : steps) {
      hbtest::press(s.key);
      EXPECT_EQ(session.status_text(), s.status) << s.what;
      TVITEMA item{};
      item.mask = TVIF_HANDLE | TVIF_STATE;
      item.hItem = alpha;
      // Only the state bits named in the mask are asked for; the test below reads just this one.
      item.stateMask = TVIS_EXPANDED;
      SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ((item.state & TVIS_EXPANDED) != 0, s.alpha_open) << s.what;
    }
    HTREEITEM alpha_one = tree_item(tree, alpha, TVGN_CHILD);
    ASSERT_NE(alpha_one, nullptr);
    EXPECT_FALSE(shows_button(tree, alpha_one));  // the snap-in said it has no children
    session.close();
  }
  OleUninitialize();
  // Lines with "expanded twice" are gathered too, so that one would break the comparison. Alpha
  // was opened twice, by + and by the last Right, yet only its first opening may reach the
  // snap-in.
  std::vector<std::string> expansions;
  for (const std::string& line : snapin_log())
    if (line.find("EXPAND") != std::string::npos || line.find("expanded twice") != std::string::npos)
      expansions.push_back(line);
  EXPECT_EQ(expansions, (std::vector<std::string>{"IComponentData::Notify EXPAND 1 Test Root with its id",
                                                  "IComponentData::Notify EXPAND 1 Alpha with its id"}));
}

TEST_F(Console, PictureWithTreeControlAndStatus) {
  ASSERT_EQ(OleInitialize(nullptr), S_OK);
  {
    hb::host::console_session session;
    ASSERT_TRUE(session.open(hbtest::CLSID_TestSnapin));
    session.resize(480, 300);
    // Each parent is expanded before its child is looked up, one level at a time, where the
    // script's select opens the way by itself.
    ASSERT_EQ(session.expand(session.root()), S_OK);
    ASSERT_EQ(session.expand(session.find("/Alpha")), S_OK);
    ASSERT_EQ(session.select(session.find("/Alpha/Alpha One")), S_OK);
    EXPECT_EQ(session.status_text(), "Showing Alpha One");
    // The comparison needs the window while it is still alive, so it comes before close.
    EXPECT_TRUE(hbtest::matches_reference(session.frame(), "console"));
    session.close();
  }
  OleUninitialize();
}

TEST_F(Console, AboutBoxShowsTheSnapinsTextsAndImages) {
  ASSERT_EQ(OleInitialize(nullptr), S_OK);
  {
    auto about = hb::host::snapin_about::create(hbtest::CLSID_TestSnapinAbout);
    ASSERT_TRUE(about);
    HWND owner = hbtest::make_parent();
    std::vector<std::string> texts;
    // Each flag starts at the value that fails its check: the images at false, the icon at true.
    // If the script never ran, the test could not pass by accident.
    bool large = false, small = false, small_open = false, icon = true;
    // The box is modal, so show_about_box returns only once it is closed; everything to be seen in
    // it has to be gathered in this callback. It acts on its first step and declines any later
    // one.
    hbtest::modal_script script([&](HWND box, int step) {
      if (step > 0) return false;
      // The box itself comes first, so its title heads the texts compared below.
      for (HWND h : {box, GetDlgItem(box, hb::host::kAboutDescription), GetDlgItem(box, hb::host::kAboutProvider),
                     GetDlgItem(box, hb::host::kAboutVersion)})
        texts.push_back(hbtest::text_of(h));
      // STM_GETIMAGE answers with the control's bitmap handle, which is zero when no image is set.
      auto shows_image = [box](int id) { return SendDlgItemMessageA(box, id, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0; };
      large = shows_image(hb::host::kAboutLarge);
      small = shows_image(hb::host::kAboutSmall);
      small_open = shows_image(hb::host::kAboutSmallOpen);
      icon = GetDlgItem(box, hb::host::kAboutIcon) != nullptr;  // the test snap-in gives none
      EXPECT_TRUE(hbtest::matches_reference(box, "about_box"));
      // Return comes last, since it closes the box: the texts, images and picture must be taken by
      // then. It also accounts for the IDOK expected from the call.
      HbInputKeyPress(VK_RETURN);
      return true;
    });
    EXPECT_EQ(hb::host::show_about_box(owner, hbtest::kTestSnapinName, *about), IDOK);
    EXPECT_EQ(texts, (std::vector<std::string>{"About Test Snap-in", "Console test snap-in", "Harbelt tests",
                                               "ver 1.0"}));
    EXPECT_TRUE(large && small && small_open);
    EXPECT_FALSE(icon);
    // The owner must outlive the modal call, so it is destroyed only here.
    DestroyWindow(owner);
  }
  OleUninitialize();
}

TEST_F(Console, ScriptModeShowsTheAboutBox) {
  int code = -1;
  std::string out = run("\"Test Snap-in\" about-box about", &code);
  EXPECT_EQ(code, 0);
  // The box prints nothing, so all four lines come from about: description, provider, version and
  // images.
  EXPECT_EQ(lines_of(out).size(), 4u);
  // The about data needs no snap-in: none was created.
  EXPECT_EQ(snapin_log(), std::vector<std::string>{});
}

}  // namespace
