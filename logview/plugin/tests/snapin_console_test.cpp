// hb_log in the console stand-in: its tree as scope items, each node's view
// in the result pane, in script mode (a second process) and in a session of
// this process, with a picture of the console showing a log.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "console_session.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "interfaces/harbelt_ids.h"
#include "snapin_fixture.h"

namespace snapintest {
namespace {

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(SnapIn, TheConsoleShowsTheTreeAndEachNodesView) {
  load_and_register();
  int code = -1;
  const std::vector<std::string> out = run_console(
      {"tree", "expand", "/", "expand", "/More logs", "tree", "select", "/Connections", "pane", "select", "/More logs",
       "pane"},
      &code);
  EXPECT_EQ(code, 0);
  ASSERT_GE(out.size(), 6u);
  // Display names come back by callback; images are places in the strips,
  // which begin with the filter's two and hold every icon the file names
  // (the root's two, then the log's two, then the folder's); the root
  // wears the about object's folder images, which follow them, and a node
  // without an image of its own the console's, after those; a node
  // without an open image keeps its closed one.
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 5),
            (std::vector<std::string>{"Firewall Logs [7,8]", "Firewall Logs [7,8]", "  Connections [4,5]",
                                      "  More logs [5,5]", "    Connections again [9,9]"}))
      << ::testing::PrintToString(out);
  // The log shows its grid, the folder its start page.
  auto first_folder = std::find(out.begin(), out.end(), "pane: hb_log_inet_view");
  auto grid = std::find(out.begin(), out.end(), "pane: hb_log_data_grid");
  EXPECT_NE(grid, out.end()) << ::testing::PrintToString(out);
  EXPECT_NE(first_folder, out.end()) << ::testing::PrintToString(out);
  EXPECT_LT(grid, first_folder);
  const std::vector<std::string> calls = lines_of(hbtest::read_file(hbtest::root_dir() + "/hbconsole.log"));
  EXPECT_TRUE(has(calls, "InsertItem 2 under 1 \"Connections\"")) << ::testing::PrintToString(calls);
  EXPECT_TRUE(has(calls, "InsertItem 4 under 3 \"Connections again\"")) << ::testing::PrintToString(calls);
}

// As an installation registers it: hbreg runs the module's registration,
// and a path from the root's own text reaches the log.
TEST_F(SnapIn, RegisteredByTheInstallationTheLogIsReachedByItsPath) {
  hbtest::program_result registered = hbtest::run_program(
      {hbtest::out_dir() + "/hbreg", "register", folder + "hb_log.dll"}, hbtest::this_environment());
  ASSERT_EQ(registered.code, 0) << registered.output;
  int code = -1;
  const std::vector<std::string> out =
      run_console({"select", "/Firewall Logs/Connections", "pane", "status"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(has(out, "pane: hb_log_data_grid")) << ::testing::PrintToString(out);
  // The script goes on once the log is open: its status says so.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().rfind("status: Open successful | Record ", 0), 0u) << out.back();
}

namespace {
RECT label_rect(HWND tree, HTREEITEM item) {
  RECT r{};
  std::memcpy(&r, &item, sizeof item);  // the message takes the item in the rectangle
  SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  return r;
}

HTREEITEM tree_item(HWND tree, HTREEITEM from, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
}

std::string item_text(HWND tree, HTREEITEM item) {
  char text[128] = {};
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_TEXT;
  it.hItem = item;
  it.pszText = text;
  it.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  return text;
}
}  // namespace

// In a console that has just opened, the root shows its button and, once
// picked, its open image; a double click, Right or the keypad's + opens it,
// and the keyboard goes on to the log.
TEST_F(SnapIn, TheLogIsReachedByMouseAndKeys) {
  load_and_register();
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  const struct {
    const char* way;
    std::function<void(HWND tree, HTREEITEM root)> open;
  } ways[] = {
      {"double click", [](HWND tree, HTREEITEM root) {
         RECT r = label_rect(tree, root);
         hbtest::double_click(tree, POINT{r.left + 4, (r.top + r.bottom) / 2});
       }},
      {"Right", [](HWND, HTREEITEM) { hbtest::press(VK_RIGHT); }},
      {"keypad +", [](HWND, HTREEITEM) { hbtest::press(VK_ADD); }},
  };
  bool pictured = false;
  for (const auto& w : ways) {
    hb::host::console_session session;
    ASSERT_TRUE(session.open(CLSID_log_snapin));
    session.resize(480, 300);
    HWND tree = session.tree();
    HTREEITEM root = tree_item(tree, nullptr, TVGN_ROOT);
    RECT r = label_rect(tree, root);
    hbtest::click(tree, POINT{r.left + 4, (r.top + r.bottom) / 2});
    EXPECT_NE(find_text(session.frame(), "hb_log_inet_view"), nullptr) << w.way;  // the root's start page
    if (!pictured) {
      EXPECT_TRUE(hbtest::matches_reference(tree, "console_tree_root_picked"));
    }
    w.open(tree, root);
    HTREEITEM first = tree_item(tree, root, TVGN_CHILD);
    EXPECT_EQ(item_text(tree, first), "Connections") << w.way;
    EXPECT_EQ(item_text(tree, tree_item(tree, first, TVGN_NEXT)), "More logs") << w.way;
    hbtest::press(VK_DOWN);
    EXPECT_NE(find_text(session.frame(), "hb_log_data_grid"), nullptr) << w.way;
    if (!pictured) {
      EXPECT_TRUE(hbtest::matches_reference(tree, "console_tree_log_picked"));
    }
    pictured = true;
    session.close();
  }
  OleUninitialize();
}

class SnapInSession : public SnapIn {
 protected:
  void SetUp() override {
    SnapIn::SetUp();
    load_and_register();
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    session = std::make_unique<hb::host::console_session>();
    ASSERT_TRUE(session->open(CLSID_log_snapin));
    session->resize(640, 400);
    ASSERT_EQ(session->expand(session->root()), S_OK);
  }
  void TearDown() override {
    if (session) session->close();
    session.reset();
    OleUninitialize();
    SnapIn::TearDown();
  }
  std::unique_ptr<hb::host::console_session> session;
};

TEST_F(SnapInSession, ALogShowsItsRecordsAndItsStatusInTheConsole) {
  ASSERT_EQ(session->select(session->find("/Connections")), S_OK);
  HWND grid = find_text(session->frame(), "hb_log_data_grid");
  ASSERT_NE(grid, nullptr) << ::testing::PrintToString(session->pane_texts());
  // The grid's status texts reach the console's status bar once it has read the log.
  ASSERT_TRUE(hbtest::pump_until(
      [&] {
        return SendMessageA(grid, LVM_GETITEMCOUNT, 0, 0) == 2 &&
               session->status_text().find("Opening") == std::string::npos;
      },
      hbtest::kWaitMs, "two rows open"));
  EXPECT_EQ(session->status_text(), "|Open successful|Record 0 of 2");
  EXPECT_TRUE(hbtest::matches_reference(session->frame(), "console_with_log"));
  ASSERT_EQ(session->select(session->find("/More logs")), S_OK);
  EXPECT_EQ(find_text(session->frame(), "hb_log_data_grid"), nullptr);
  EXPECT_NE(find_text(session->frame(), "hb_log_inet_view"), nullptr);
}

// The start page's links select the folder's children through the console,
// once the console knows their scope items.
TEST_F(SnapInSession, AStartPageSelectsAChildOnceTheFolderIsOpen) {
  constexpr UINT select_child_message = 1425;  // the start page's request of its control
  ASSERT_EQ(session->select(session->find("/More logs")), S_OK);
  SendMessageA(find_text(session->frame(), "hb_log_ax_view"), select_child_message, 0, 0);
  EXPECT_NE(find_text(session->frame(), "hb_log_inet_view"), nullptr);
  ASSERT_EQ(session->expand(session->find("/More logs")), S_OK);
  SendMessageA(find_text(session->frame(), "hb_log_ax_view"), select_child_message, 0, 0);
  EXPECT_EQ(find_text(session->frame(), "hb_log_inet_view"), nullptr);
  EXPECT_NE(find_text(session->frame(), "hb_log_data_grid"), nullptr);
}

}  // namespace
}  // namespace snapintest
