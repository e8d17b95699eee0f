// The view control as the viewer makes it (a child window, then
// create_view): which view a section gets, its windows, texts, ids, styles
// and places, the view query, and the start page's links through the brand
// library's stand-in down to the node's select_child.
#include <gtest/gtest.h>

#include <hb_input.h>
#include <hb_testing.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hb_pictures.h"
#include "grid/host_link.h"
#include "grid/tests/fake_host.h"
#include "hb_test.h"
#include "interfaces/engine_commands.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/field_types.h"
#include "interfaces/view_parts.h"
#include "log_fixture.h"
#include "module/engine_binding.h"
#include "view/ax_ctrl.h"

namespace logtest {
namespace {

// A node that writes down the children it is asked to select.
class recording_node : public INodeItem {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_INodeItem || iid == IID_IUnknown) {
      *out = static_cast<INodeItem*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Never deletes, because the node is a member of the fixture and outlives the control that is
  // released in TearDown.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  int STDMETHODCALLTYPE add_child(BSTR) override { return 0; }
  int STDMETHODCALLTYPE rename(BSTR) override { return 0; }
  int STDMETHODCALLTYPE remove() override { return 0; }
  int STDMETHODCALLTYPE select_child(int index) override {
    // Keeps the indexes in the order of the calls, so a test can compare a whole series of clicks
    // at once.
    selected.push_back(index);
    return 0;
  }
  int STDMETHODCALLTYPE set_description(BSTR texts, HICON) override {
    // Notes just whether a text came. The start page passes null when it is created.
    descriptions.push_back(texts ? "text" : "null");
    return 0;
  }
  int STDMETHODCALLTYPE get_parent_section(BSTR*) override { return 1; }

  std::vector<int> selected;
  std::vector<std::string> descriptions;
  ULONG refs = 1;
};

// Widens the text character by character, which is right for plain ASCII names only. The caller
// owns the result and frees it with SysFreeString.
BSTR wide(const std::string& text) {
  std::wstring w(text.begin(), text.end());
  // The copy into OLECHAR keeps this independent of the width of wchar_t. SysAllocString reads up
  // to a zero, so the next line has to add one.
  std::vector<OLECHAR> chars(w.begin(), w.end());
  chars.push_back(0);
  return SysAllocString(chars.data());
}

// Adds a table, a parent window and a recording node to the database fixture. A test writes its
// sections with node_keys, calls open, and looks at the control that results.
class ViewControl : public LogDatabase {
 protected:
  void SetUp() override {
    LogDatabase::SetUp();
    // The table that the tests' sections name as their DataTable.
    create_table(engine, "conns", {{"Id", 1, field_type::key}, {"Text", 2, field_type::string}});
    // As large as the rectangle open gives the control, so the expected places can be read
    // straight from 480 by 300.
    parent = CreateWindowExA(0, "STATIC", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 480, 300, nullptr, nullptr, nullptr,
                             nullptr);
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    // The brand library's calls of this test only.
    std::remove((hbtest::root_dir() + "/brandres.log").c_str());
  }
  void TearDown() override {
    // The control goes first, while its parent window, the node and the database still exist. It
    // is null if the test has released it already.
    if (control) control->com_unknown::release();
    control = nullptr;
    DestroyWindow(parent);
    LogDatabase::TearDown();
  }
  void node_keys(const char* section, std::vector<std::pair<const char*, const char*>> keys) {
    // Sections must be written before open, because the view is chosen from these keys while
    // create_view runs.
    for (auto& [key, value] : keys) WritePrivateProfileStringA(section, key, value, ini_path().c_str());
  }
  // The viewer's way: the window first, then the view for the section.
  int open(const std::string& section) {
    // Overwrites the member without releasing it. A test that opens more than once releases the
    // control in between.
    control = static_cast<ax_ctrl*>(create_ax_ctrl());
    // Must come before create_view: the start page asks the node for INodeItem while its window is
    // being created.
    control->set_node(&node);
    control->create_ex(0x50000400, RECT{0, 0, 480, 300}, nullptr, parent, reinterpret_cast<HMENU>(intptr_t{-1}),
                       nullptr, WS_EX_CONTROLPARENT);
    BSTR name = wide(section);
    const int result = control->create_view(name);
    SysFreeString(name);
    // Lets posted messages run, so that the tests look at a settled window.
    hbtest::pump();
    return result;
  }
  static std::string text_of(HWND w) {
    char text[256] = {};
    GetWindowTextA(w, text, sizeof text);
    return text;
  }
  // The window's rectangle in the client coordinates of its parent, which is how the control lays
  // its children out.
  static RECT place_of(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  std::vector<std::string> brandres_calls() {
    // One line per call into the library. SetUp has removed the file, so the first lines come from
    // this test's first page.
    std::istringstream text(hbtest::read_file(hbtest::root_dir() + "/brandres.log"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(text, line);) calls.push_back(line);
    return calls;
  }

  HWND parent = nullptr;
  ax_ctrl* control = nullptr;
  recording_node node;
};

// RECT has no comparison of its own.
bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Main and a section without a DataTable that has children get the start page; the others get the
// grid. Main has a table here too, so its name decides, and the case "main" shows that upper and
// lower case do not matter. Both has a table and children and gets the grid. Nothing has no keys
// at all: it still gets a grid, but create_view answers 1.
TEST_F(ViewControl, EachSectionGetsItsView) {
  node_keys("Main", {{"DataTable", "conns"}, {"Childs", "Conns"}});
  node_keys("Folder", {{"Childs", "Conns,Both"}});
  node_keys("Conns", {{"DataTable", "conns"}, {"Childs", "Filters,Mine"}});
  node_keys("Both", {{"DataTable", "conns"}, {"Childs", "Conns"}});
  node_keys("Filters", {{"DataTable", "conns"}, {"CanAddFilter", "yes"}, {"IsFilter", "yes"}});
  node_keys("Mine", {{"DataTable", "conns"}, {"IsFilter", "1"}});
  // kind is compared for grid views only; the start page rows carry a 0 that is not looked at.
  struct view_case {
    const char* section;
    bool grid;
    int result;
    int kind;
  };
  const view_case cases[] = {
      {"main", false, 0, 0},     {"Folder", false, 0, 0},   {"Conns", true, 0, header_kind::plain},
      {"Nothing", true, 1, header_kind::plain}, {"Both", true, 0, header_kind::plain},
      {"Filters", true, 0, header_kind::may_filter}, {"Mine", true, 0, header_kind::user_filter},
  };
  for (const view_case& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(open(c.section), c.result);
    EXPECT_EQ(text_of(control->window), "hb_log_ax_view");
    // Both views give their first window this identifier: it is the header over a grid, or the
    // start page itself.
    HWND first = GetDlgItem(control->window, 1001);
    ASSERT_NE(first, nullptr);
    if (c.grid) {
      EXPECT_EQ(first, control->header().window);
      EXPECT_EQ(control->header().kind(), c.kind);
      EXPECT_TRUE(GetWindowLongA(first, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
      HWND list = GetDlgItem(control->window, 1002);
      ASSERT_EQ(list, control->grid().window);
      EXPECT_EQ(text_of(list), "hb_log_data_grid");
      char cls[64] = {};
      GetClassNameA(list, cls, sizeof cls);
      EXPECT_STREQ(cls, "SysListView32");
      // The sort header bit is taken out of the comparison, so the list may have it or not. The
      // remaining bits must match exactly.
      EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE)) & ~DWORD{LVS_NOSORTHEADER}, 0x56011009u);
      // The bar's height is asked for rather than written down. The list must begin exactly where
      // the bar ends and fill the rest of the 300.
      const int bar = control->header().get_bar_size().cy;
      EXPECT_TRUE(same(place_of(first), RECT{0, 0, 480, bar}));
      EXPECT_TRUE(same(place_of(list), RECT{0, bar, 480, 300}));
      // The view that was not chosen exists as an object but has no window.
      EXPECT_EQ(control->start_page().window, nullptr);
    } else {
      EXPECT_EQ(first, control->start_page().window);
      EXPECT_EQ(text_of(first), "hb_log_inet_view");
      EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(first, GWL_STYLE)), 0x50000000u);
      EXPECT_TRUE(same(place_of(first), RECT{0, 0, 480, 300}));
      EXPECT_EQ(control->grid().window, nullptr);
    }
    // Makes room for the next round's control. If an ASSERT leaves the loop early, TearDown
    // releases this one instead.
    control->com_unknown::release();
    control = nullptr;
  }
}

// Resizing the control's window must be enough to move the children: the header takes the new
// width of 300 and the list the space from the bar down to 200.
TEST_F(ViewControl, ASizeChangeLaysTheViewOutAgain) {
  node_keys("Conns", {{"DataTable", "conns"}});
  open("Conns");
  MoveWindow(control->window, 0, 0, 300, 200, TRUE);
  const int bar = control->header().get_bar_size().cy;
  EXPECT_TRUE(same(place_of(control->header().window), RECT{0, 0, 300, bar}));
  EXPECT_TRUE(same(place_of(control->grid().window), RECT{0, bar, 300, 200}));
}

// The limit is 255 characters: 256 are refused and not shortened. The control has no window here,
// so the name check does not depend on one.
TEST_F(ViewControl, SectionNamesThatDoNotFitAreRefused) {
  control = static_cast<ax_ctrl*>(create_ax_ctrl());
  EXPECT_EQ(control->create_view(nullptr), E_POINTER);
  BSTR longest = wide(std::string(255, 'n'));
  BSTR too_long = wide(std::string(256, 'n'));
  EXPECT_EQ(control->create_view(too_long), E_INVALIDARG);
  // Looked at before the accepted name is set, as this shows that a refused name leaves nothing
  // behind.
  EXPECT_STREQ(control->section_name(), "");
  // The answer is 1 and not 0, yet the name is stored in full.
  EXPECT_EQ(control->create_view(longest), 1);
  EXPECT_EQ(std::string(control->section_name()), std::string(255, 'n'));
  SysFreeString(longest);
  SysFreeString(too_long);
}

// The window message carries a pointer to the interface identifier and a pointer to the result,
// and answers 1 or 0. It is asked once with a grid showing and once with the start page.
TEST_F(ViewControl, TheViewQueryAnswersTheGridsPartsOnEitherView) {
  node_keys("Conns", {{"DataTable", "conns"}});
  for (const char* section : {"Conns", "Main"}) {
    SCOPED_TRACE(section);
    open(section);
    void* part = nullptr;
    EXPECT_EQ(SendMessageA(control->window, view_query_message, reinterpret_cast<WPARAM>(&IID_command_site),
                           reinterpret_cast<LPARAM>(&part)),
              1);
    // The same object is expected for Main, where the grid has no window: the answer does not
    // depend on the view shown.
    EXPECT_EQ(part, static_cast<command_site*>(&control->grid()));
    // Any value but null will do. It shows that a refused query clears the result and does not
    // merely leave it alone.
    part = &part;
    EXPECT_EQ(SendMessageA(control->window, view_query_message, reinterpret_cast<WPARAM>(&IID_INodeItem),
                           reinterpret_cast<LPARAM>(&part)),
              0);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(SendMessageA(control->window, WM_WININICHANGE, 0, 0), 1);
    control->com_unknown::release();
    control = nullptr;
  }
}

TEST_F(ViewControl, TheStartPageLinksSelectTheNodesChildren) {
  // The empty piece between the two commas is no child, so there are three and C has index 2, not
  // 3.
  node_keys("Folder", {{"Childs", "A,B,,C"}});
  node_keys("A", {{"DisplayName", "Alpha"}});
  node_keys("B", {{"DisplayName", "Beta"}});
  node_keys("C", {{"DisplayName", "Gamma"}});
  ASSERT_EQ(open("Folder"), 0);
  // The page clears the node's description once, by passing null, while its window is being
  // created.
  EXPECT_EQ(node.descriptions, (std::vector<std::string>{"null"}));
  ASSERT_NE(control->start_page().renderer(), nullptr);
  EXPECT_FALSE(control->start_page().is_root());
  const std::vector<std::string> calls = brandres_calls();
  // The calls in the order start_renderer makes them. The property carries 4 bytes with the repair
  // command 1426, and the menu has three items, one per child. Menu and property come before
  // attach.
  const std::vector<std::string> expected = {"create_render 3", "set_property 1 4 1426", "set_menu 3",
                                             "set_notify_window", "attach"};
  // Later calls in the file are not compared. The minimum keeps the range inside the list when
  // fewer calls were made, so the test fails with a readable difference.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + std::min(calls.size(), expected.size())),
            expected);
  HWND page = control->start_page().window;
  hbtest::repaint(page);
  EXPECT_TRUE(hbtest::matches_reference(control->window, "start_page_folder"));
  // A click on each child's link reaches the node as that child.
  for (int i = 0; i < 3; ++i) {
    RECT link{};
    ASSERT_TRUE(control->start_page().renderer()->get_link_rect(i, &link));
    // The renderer gives the link in coordinates of the page, but the click is made in screen
    // coordinates, so the middle of the link is converted first.
    POINT at{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
    ClientToScreen(page, &at);
    HbInputClick(0, at.x, at.y);
    hbtest::pump();
  }
  // A link stands for the child's position in Childs, counted from 0, and not for its name.
  EXPECT_EQ(node.selected, (std::vector<int>{0, 1, 2}));
}

// Sits over the renderer's procedure on the page's window: whether the
// brand library is still loaded when WM_DESTROY comes back to that procedure.
WNDPROC g_renderer_proc = nullptr;
bool g_library_loaded_after_destroy = false;
LRESULT CALLBACK watch_destroy(HWND w, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The renderer's procedure runs to its end first. The look at the library then falls between
  // WM_DESTROY and WM_NCDESTROY, which is when the page lets go of it.
  const LRESULT result = CallWindowProcA(g_renderer_proc, w, msg, wparam, lparam);
  if (msg == WM_DESTROY) g_library_loaded_after_destroy = GetModuleHandleA(brandres_module_name) != nullptr;
  return result;
}

TEST_F(ViewControl, TheBrandLibraryStaysLoadedWhileItsProcedureHandlesTheDestroy) {
  node_keys("Folder", {{"Childs", "A"}});
  ASSERT_EQ(open("Folder"), 0);
  ASSERT_NE(control->start_page().renderer(), nullptr);
  HWND page = control->start_page().window;
  g_renderer_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watch_destroy)));
  // Cleared just before the window goes, so that a true afterwards can come only from this
  // WM_DESTROY.
  g_library_loaded_after_destroy = false;
  // Destroys the page alone. The control and its window stay for TearDown.
  DestroyWindow(page);
  EXPECT_TRUE(g_library_loaded_after_destroy);
}

// Uses four children more than the limit of 201, so a page that stops too late or too early gives
// another item count.
TEST_F(ViewControl, OnlyTheFirst201ChildrenGetLinks) {
  std::string childs;
  // Builds N0,N1 and so on up to N204, with a comma before every name but the first.
  for (int i = 0; i < 205; ++i) childs += (i ? "," : "") + std::string("N") + std::to_string(i);
  node_keys("Main", {{"Childs", childs.c_str()}});
  ASSERT_EQ(open("Main"), 0);
  EXPECT_TRUE(control->start_page().is_root());
  const std::vector<std::string> calls = brandres_calls();
  // The list is indexed directly below, so the test must stop here if it is too short.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "create_render 2");
  // The menu is the third call, after the creation and the repair property.
  EXPECT_EQ(calls[2], "set_menu 201");
  // The last child with a link selects child 200; the ids past it are the
  // control's own.
  SendMessageA(control->window, WM_COMMAND, 1424, 0);
  hbtest::pump();
  // Command numbers are a base plus the position: 1424 - 200 = 1224 is child 0. The next one,
  // 1425, would already be a number the control uses itself, as 1426 is.
  EXPECT_EQ(node.selected, (std::vector<int>{200}));
}

// The start page's repair link: this process lets go of its connection and
// the engine runs its repair under its own progress dialog.
TEST_F(ViewControl, TheRepairLinkRunsTheEnginesRepair) {
  node_keys("Main", {{"Childs", "A"}});
  ASSERT_EQ(open("Main"), 0);
  RECT link{};
  // The one child has link 0, so the repair's link follows it as link 1.
  ASSERT_TRUE(control->start_page().renderer()->get_link_rect(1, &link));
  POINT at{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
  ClientToScreen(control->start_page().window, &at);
  HbInputClick(0, at.x, at.y);
  hbtest::pump();
  // The repair's dialog has done its work: it clears the engine's request
  // for a repair at start-up.
  char flag[32] = {};
  GetPrivateProfileStringA("Repair", "RepairOnStartup", "<none>", flag, sizeof flag, (folder + "hb_data.ini").c_str());
  // Reading gives the default when the key is missing. Any other text, even an empty one, shows
  // that the key was written.
  EXPECT_STRNE(flag, "<none>");
  // Starts at 1, so a call that left it alone would not pass for a closed connection.
  int open_now = 1;
  EXPECT_EQ(engine->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 0);
}

// No set_node here, so the page has no description to clear either. The selection message for
// child 0 must still be answered with 1 although nobody can be told.
TEST_F(ViewControl, WithoutANodeTheSelectionIsAnsweredAndDropped) {
  node_keys("Folder", {{"Childs", "A"}});
  control = static_cast<ax_ctrl*>(create_ax_ctrl());
  control->create_ex(0x50000400, RECT{0, 0, 200, 100}, nullptr, parent, reinterpret_cast<HMENU>(intptr_t{-1}), nullptr,
                     WS_EX_CONTROLPARENT);
  BSTR name = wide("Folder");
  // The page is created as usual; only the step that needs the node is left out.
  EXPECT_EQ(control->create_view(name), 0);
  SysFreeString(name);
  EXPECT_EQ(SendMessageA(control->window, 1425, 0, 0), 1);
}

// The start page under a host: the host's window and the engine's numbers
// in this process, the host clock on virtual time.
class StartPageHost : public ViewControl {
 protected:
  void SetUp() override {
    ViewControl::SetUp();
    HbClockSetVirtual(TRUE);
    // The host clock is shared by the whole process. Its state from real time would make the first
    // check on virtual time come at the wrong moment.
    reset_grid_clocks();
    node_keys("Folder", {{"Childs", "A"}});
  }
  void TearDown() override {
    // The control's windows and timers go while the host and the virtual clock are still there.
    // Real time comes back last.
    ViewControl::TearDown();
    host.reset();
    HbClockSetVirtual(FALSE);
  }
  // Moves the virtual clock in steps of the start page's timer.
  void advance(DWORD ms) {
    // Pumping after each 500 ms lets the 1000 ms timer fire in every period; one long leap would
    // bring a single tick. A time that is no multiple of 500 is rounded up.
    for (DWORD done = 0; done < ms; done += 500) {
      HbClockAdvance(500);
      hbtest::pump();
    }
  }
  // This process's connection to the bound engine, opened as the grids open it.
  void connect_engine() {
    // Getting the database opens the connection. Releasing it gives back the reference but leaves
    // the connection open, which is what the tests need.
    harbelt_data2* bound = get_log_database();
    release_log_database(bound);
  }
  bool engine_open() {
    // If the call fails the value stays -1 and counts as not open.
    int open_now = -1;
    engine->is_open(&open_now);
    return open_now == 1;
  }

  // Empty until a test makes a host. The pointer lets a test add one after the page is open, or
  // take it away.
  std::unique_ptr<gridtest::fake_host> host;
};

TEST_F(StartPageHost, TheEnginesCloseLogsMessageClosesTheConnection) {
  // The host exists before the control is made, because the page reads the message number when it
  // is constructed. No timer tick is needed here.
  host = std::make_unique<gridtest::fake_host>();
  ASSERT_EQ(open("Folder"), 0);
  const inet_view& page = control->start_page();
  ASSERT_EQ(page.close_message(), host->close_logs);
  connect_engine();
  ASSERT_TRUE(engine_open());
  // Other messages of the page are not taken for it.
  EXPECT_EQ(SendMessageA(page.window, host->open_logs, 0, 0), 0);
  EXPECT_TRUE(engine_open());
  EXPECT_EQ(SendMessageA(page.window, host->close_logs, 0, 0), 1);
  EXPECT_FALSE(engine_open());
}

// Follows one page through three states: no host, a host that appears later, and a host that is
// gone again. The page must pick up the new number each time without being reopened.
TEST_F(StartPageHost, TheHostCheckFollowsTheHostAwayAndBack) {
  ASSERT_EQ(open("Folder"), 0);
  const inet_view& page = control->start_page();
  // 0xFFFFFFFF stands for no number. The page must never take a message for the close message
  // while it has this value.
  EXPECT_EQ(page.close_message(), 0xFFFFFFFFu);
  advance(1000);  // the page's first tick starts the host clock
  host = std::make_unique<gridtest::fake_host>();
  advance(2000);
  EXPECT_EQ(page.last_host_window(), nullptr);  // not more than 2000 ms yet
  // The clock started at 1000 ms. At 3000 exactly 2000 have passed, which is not yet enough; the
  // tick at 4000 makes it 3000 and the check runs.
  advance(1000);
  EXPECT_EQ(page.last_host_window(), host->window);
  EXPECT_EQ(page.close_message(), host->close_logs);
  // The number read with the host answers the engine's message.
  connect_engine();
  EXPECT_EQ(SendMessageA(page.window, host->close_logs, 0, 0), 1);
  EXPECT_FALSE(engine_open());
  host.reset();
  // Longer than the 2000 ms between two checks plus one timer tick, so one check is certain to see
  // that the host is gone.
  advance(3000);
  EXPECT_EQ(page.last_host_window(), nullptr);
  EXPECT_EQ(page.close_message(), 0xFFFFFFFFu);
}

// What the host's window received while the repair ran, with whether this
// process's connection was open then.
struct host_call {
  std::string name;
  bool engine_open;
  // Lets the tests compare whole lists of calls, name and state together.
  bool operator==(const host_call&) const = default;
};
// Null turns the recording off. It points to a list on a test's stack, so the test must clear it
// before it ends.
std::vector<host_call>* host_calls = nullptr;
WNDPROC host_procedure = nullptr;
UINT close_viewer_number = 0, open_viewer_number = 0;
harbelt_data2* watched_engine = nullptr;

LRESULT CALLBACK recording_host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Compares with numbers that are known at run time only, so no switch can be used.
  if (host_calls && (message == close_viewer_number || message == open_viewer_number)) {
    int open_now = -1;
    // Asked at the moment the message arrives, since the state before or after the repair would
    // not show the order of the steps.
    watched_engine->is_open(&open_now);
    host_calls->push_back({message == close_viewer_number ? "close logs viewer" : "open logs viewer", open_now == 1});
    // The two recorded messages are answered here and do not reach the host's own procedure.
    // Everything else does.
    return 1;
  }
  return CallWindowProcA(host_procedure, window, message, wparam, lparam);
}

TEST_F(StartPageHost, TheRepairClosesTheHostsLogsAroundIt) {
  host = std::make_unique<gridtest::fake_host>();
  // The engine publishes the viewer's two messages as well.
  close_viewer_number = RegisterWindowMessageA("viewtest close logs viewer");
  open_viewer_number = RegisterWindowMessageA("viewtest open logs viewer");
  // These sections hold the numbers the repair will look up. They have to stay open until it has
  // run.
  gridtest::owned_section close_viewer, open_viewer;
  ASSERT_TRUE(close_viewer.create(published_names::close_logs_viewer, number_layout::size));
  ASSERT_TRUE(open_viewer.create(published_names::open_logs_viewer, number_layout::size));
  // Writes the four bytes of the number at its fixed place in the published layout, from where a
  // reader in this process picks it up.
  std::memcpy(close_viewer.view + number_layout::number, &close_viewer_number, 4);
  std::memcpy(open_viewer.view + number_layout::number, &open_viewer_number, 4);
  std::vector<host_call> calls;
  host_calls = &calls;
  // Set before the window procedure is replaced, because the procedure uses this pointer without a
  // check.
  watched_engine = engine;
  host_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(host->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recording_host_procedure)));
  ASSERT_EQ(open("Folder"), 0);
  // The connection must be open at the start, or the first recorded state could not differ from
  // the second.
  connect_engine();
  // Sends the command that the repair link stands for, so this test does not depend on where the
  // link is drawn.
  SendMessageA(control->window, WM_COMMAND, 1426, 0);
  hbtest::pump();
  // Puts the host's own procedure back and ends the recording before the local list goes. The
  // fixture destroys the host window only later, in TearDown.
  SetWindowLongPtrA(host->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(host_procedure));
  host_calls = nullptr;
  close_viewer.close();
  open_viewer.close();
  // The host lets go first; the repair runs on a closed connection; the
  // host opens its logs after it.
  const std::vector<host_call> expected = {{"close logs viewer", true}, {"open logs viewer", false}};
  EXPECT_EQ(calls, expected);
  char flag[32] = {};
  GetPrivateProfileStringA("Repair", "RepairOnStartup", "<none>", flag, sizeof flag, (folder + "hb_data.ini").c_str());
  EXPECT_STRNE(flag, "<none>");
}

// The same set-up as the test before, but without the two published sections. The repair must then
// send the host neither message, although both numbers are registered in the system.
TEST_F(StartPageHost, WithoutTheViewersNumbersTheHostIsNotDisturbed) {
  host = std::make_unique<gridtest::fake_host>();
  // The numbers exist, but the engine has not published them.
  close_viewer_number = RegisterWindowMessageA("viewtest close logs viewer");
  open_viewer_number = RegisterWindowMessageA("viewtest open logs viewer");
  std::vector<host_call> calls;
  host_calls = &calls;
  watched_engine = engine;
  host_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(host->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recording_host_procedure)));
  ASSERT_EQ(open("Folder"), 0);
  connect_engine();
  // Makes sure that the closed connection at the end is the work of the repair.
  ASSERT_TRUE(engine_open());
  SendMessageA(control->window, WM_COMMAND, 1426, 0);
  hbtest::pump();
  SetWindowLongPtrA(host->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(host_procedure));
  host_calls = nullptr;
  // The replaced procedure would have noted either message, so an empty list means that none
  // arrived.
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(engine_open());  // the repair itself still ran
}

}  // namespace
}  // namespace logtest
