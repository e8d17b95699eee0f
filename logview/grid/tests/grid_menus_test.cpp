// What the grid tells a frame: menu names, items merged into the frame's
// menus, accelerators, the ready and busy states, hints of highlighted
// items and help; and cells shortened with a path ellipsis.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "grid_fixture.h"
#include "hb_input.h"

namespace gridtest {
namespace {

// The frame's services: menu ids from 63534 on, and a frame window that
// counts the deferred-menu message.
class test_frame : public server_ui {
 public:
  test_frame() {
    window = CreateWindowExA(0, "STATIC", "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~test_frame() { DestroyWindow(window); }
  int alloc_command_id(int value, int temporary) override {
    values.push_back(value);
    EXPECT_EQ(temporary, 0);
    return 63534 + static_cast<int>(values.size()) - 1;
  }
  bool free_command_id(int) override { return true; }
  int find_command_value(int) override { return -1; }
  HWND get_frame_value() override { return window; }
  std::vector<int> values;
  HWND window = nullptr;
};

class GridMenus : public GridTest {
 protected:
  void TearDown() override {
    HbSetMessageBoxHandler(nullptr, nullptr);
    GridTest::TearDown();
  }
};

std::vector<std::string> items_of(HMENU menu) {
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT id = GetMenuItemID(menu, i);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    if (info.fType & MFT_SEPARATOR)
      items.push_back("-");
    else
      items.push_back(std::string(text) + (id == static_cast<UINT>(-1) ? "" : " " + std::to_string(id)));
  }
  return items;
}

HMENU tagged_popup(HMENU bar, const char* title, ULONG_PTR tag, std::vector<std::pair<const char*, UINT>> items) {
  HMENU popup = CreatePopupMenu();
  for (auto& [text, id] : items)
    AppendMenuA(popup, text ? MF_STRING : MF_SEPARATOR, id, text);
  AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), title);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  info.dwItemData = tag;
  SetMenuItemInfoA(bar, static_cast<UINT>(GetMenuItemCount(bar) - 1), TRUE, &info);
  return popup;
}

// A copy of the viewer's main menu: File, View, Favorites and Help with their tags.
HMENU viewer_menu() {
  HMENU bar = CreateMenu();
  tagged_popup(bar, "&File", 100,
               {{"&Repair log database...", 32801}, {"&Log cleanup settings...", 32802}, {nullptr, 0}, {"E&xit", 32803}});
  tagged_popup(bar, "&View", 101,
               {{"Lay&out...", 32804}, {"&Show Harbelt", 32805}, {nullptr, 0}, {"Auto Refresh", 32806}});
  tagged_popup(bar, "Fav&orites", 102, {{"&Add to Favorites...", 32807}});
  tagged_popup(bar, "&Help", 103, {{"Contents and Index", 32808}});
  return bar;
}

TEST_F(GridMenus, CommandsAreMergedIntoTheFramesMainMenu) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  test_frame frame;
  HMENU bar = viewer_menu();
  EXPECT_FALSE(v.grid.merge_menu(bar, 1));  // no frame lent yet
  EXPECT_TRUE(v.grid.attach(&frame));
  EXPECT_FALSE(v.grid.merge_menu(bar, 2));
  EXPECT_EQ(GetMenuItemCount(bar), 4);
  EXPECT_TRUE(v.grid.merge_menu(bar, 1));
  ASSERT_EQ(GetMenuItemCount(bar), 5);
  EXPECT_EQ(items_of(bar), (std::vector<std::string>{"&File", "Action", "&View", "Fav&orites", "&Help"}));
  EXPECT_EQ(items_of(GetSubMenu(bar, 0)),
            (std::vector<std::string>{"&Export ... 63534", "-", "&Repair log database... 32801",
                                      "&Log cleanup settings... 32802", "-", "E&xit 32803"}));
  EXPECT_EQ(items_of(GetSubMenu(bar, 1)),
            (std::vector<std::string>{"&Add filter... 63535", "&Edit filter... 63536", "&Remove filter 63537", "-",
                                      "Clear &Log... 63538", "-", "Ex&port Selected Records... 63539",
                                      "Cop&y All Records 63540", "Copy &Selected Records 63541"}));
  EXPECT_EQ(items_of(GetSubMenu(bar, 2)),
            (std::vector<std::string>{"Re&fresh 63542", "-", "Add/Remove Columns... 63543", "Lay&out... 32804", "-",
                                      "Customi&ze... 63544", "&Show Harbelt 32805", "-", "Auto Refresh 32806"}));
  EXPECT_EQ(frame.values, (std::vector<int>{10014, 31000, 31001, 31002, 10008, 10009, 10011, 10007, 10021, 40002,
                                            10019}));
  DestroyMenu(bar);
}

TEST_F(GridMenus, MenuNamesByNodeKind) {
  struct name_case {
    const char* keys[3][2];
    bool opened;
    const char* name;
  };
  const name_case cases[] = {
      {{{"TreeMenu", "MenuOwn"}, {"IsFilter", "yes"}, {"DataTable", "conns"}}, true, "MenuOwn"},
      {{{"TreeMenu", ""}, {"IsFilter", "yes"}, {"DataTable", "conns"}}, true, "MenuUserFilter"},
      {{{"TreeMenu", ""}, {"CanAddFilter", "1"}, {"DataTable", "conns"}}, true, "MenuPlugin"},
      {{{"TreeMenu", ""}, {"CanAddFilter", ""}, {"DataTable", "conns"}}, true, "MenuPreset"},
      {{{"TreeMenu", ""}, {"CanAddFilter", ""}, {"DataTable", "conns"}}, false, "MenuFolder"},
  };
  int n = 0;
  for (const name_case& c : cases) {
    const std::string section = "Node" + std::to_string(n++);
    for (const auto& key : c.keys) node(section.c_str(), {{key[0], key[1]}});
    char name[64] = {};
    if (c.opened) {
      test_view& v = open_view(section.c_str());
      EXPECT_FALSE(v.grid.get_menu_name(1, name, sizeof name));
      ASSERT_TRUE(v.grid.get_menu_name(2, name, sizeof name)) << section;
      EXPECT_STREQ(name, c.name);
      char small[4] = {};
      EXPECT_FALSE(v.grid.get_menu_name(2, small, sizeof small));
    } else {
      struct folder_owner : grid_owner {
        const char* section_name() override { return "Node4"; }
        IUnknown* node_unknown() override { return nullptr; }
        grid_header* header_bar() override { return nullptr; }
      } owner;
      grid_ctrl grid;
      grid.set_owner(&owner);
      ASSERT_TRUE(grid.get_menu_name(2, name, sizeof name));
      EXPECT_STREQ(name, c.name);
    }
  }
}

// The fetch tells the lent frame once it is ready; until then the grid is busy.
TEST_F(GridMenus, TheFrameHearsWhenTheFetchIsReady) {
  add_rows(3);
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  test_frame frame;
  int deferred = 0;
  v.grid.attach(&frame);
  struct counter : win_impl {
    int* count = nullptr;
    LRESULT process_message(UINT message, WPARAM w, LPARAM l) override {
      if (message == grid_msg::deferred_menu) ++*count;
      return win_impl::process_message(message, w, l);
    }
  } listen;
  listen.count = &deferred;
  listen.attach(frame.window, false);
  ASSERT_TRUE(v.grid.open_query(false));
  EXPECT_TRUE(v.grid.is_busy());
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  hbtest::pump();
  EXPECT_FALSE(v.grid.is_busy());
  EXPECT_EQ(deferred, 1);
  listen.detach();
}

// F5 through the listener refreshes; a highlighted menu item's hint goes to
// the status line.
TEST_F(GridMenus, AcceleratorsAndMenuHints) {
  add_rows(2);
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_NE(v.grid.get_accelerators(), nullptr);
  const uint32_t opened = v.grid.query_generation();
  MSG key{v.list, WM_KEYDOWN, VK_F5, 0, 0, {}};
  EXPECT_EQ(v.grid.translate(&key), 1);
  hbtest::pump();
  EXPECT_EQ(v.grid.query_generation(), opened + 1);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  MSG other{v.list, WM_KEYDOWN, 'Q', 0, 0, {}};
  EXPECT_EQ(v.grid.translate(&other), 0);
  SendMessageA(v.list, LVM_SETSELECTIONMARK, 0, 1);
  EXPECT_EQ(SendMessageA(v.list, WM_MENUSELECT, MAKEWPARAM(10007, 0), 0), 1);
  EXPECT_EQ(v.node.texts.back(), "Copy Selected Records|Open successful|Record 2 of 2");
  // A popup's title gives no hint.
  const size_t before = v.node.texts.size();
  SendMessageA(v.list, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), 0);
  EXPECT_EQ(v.node.texts.size(), before);
}

HB_HTMLHELP_CALL last_help_call() {
  HB_HTMLHELP_CALL call{};
  HMODULE help = GetModuleHandleA("hhctrl.ocx");
  if (!help) return call;
  auto count = reinterpret_cast<HB_HTMLHELPCOUNT>(reinterpret_cast<void*>(GetProcAddress(help, "HbHtmlHelpCount")));
  auto get = reinterpret_cast<HB_HTMLHELPGET>(reinterpret_cast<void*>(GetProcAddress(help, "HbHtmlHelpGet")));
  if (count && get && count() > 0) get(count() - 1, &call);
  return call;
}

// F1 in the list opens the information panel; over a header-bar button it
// pops up the button's text by its command id.
TEST_F(GridMenus, HelpForTheGridAndItsHeaderBarButtons) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view("Conns", header_kind::may_filter);
  open_and_wait(v);
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = v.list;
  EXPECT_EQ(SendMessageA(v.list, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 1);
  HB_HTMLHELP_CALL call = last_help_call();
  EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  const std::string file = call.file;
  const std::string topic = ".chm::/information_panel.htm>newwindow";
  ASSERT_GT(file.size(), topic.size());
  EXPECT_EQ(file.substr(file.size() - topic.size()), topic);
  EXPECT_EQ(file, [&] {
    std::string lower = file;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }());
  RECT r{};
  SendMessageA(v.bar.toolbar(), TB_GETRECT, grid_cmd::requery, reinterpret_cast<LPARAM>(&r));
  info.hItemHandle = v.bar.toolbar();
  info.MousePos = hbtest::screen_point(v.bar.toolbar(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  SendMessageA(v.bar.toolbar(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  call = last_help_call();
  EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TEXT_POPUP));
  EXPECT_EQ(call.string_id, static_cast<UINT>(grid_cmd::requery));
}

// A file column's long path is shortened in the middle to fit its cell;
// a short one stays whole.
TEST_F(GridMenus, LongPathsGetAnEllipsisInTheMiddle) {
  add_rows(2);
  engine->execute_sql("update conns set fld_5_9 = 'C:\\Program Files\\A Vendor\\Some long folder\\bin\\tool.exe' "
                      "where fld_1_1 = 1",
                      0);
  engine->execute_sql("update conns set fld_5_9 = 'C:\\a.exe' where fld_1_1 = 2", 0);
  WritePrivateProfileStringA("Fields", "5", "\"Text\", VISIBLE, 120, TEXT_FILENAME", ini_path().c_str());
  set_setting("ShowShortFileName", "0");
  node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_1_1"}, {"AscSort", "1"}});
  test_view& v = open_view();
  open_and_wait(v);
  int text_column = -1;
  for (int c = 1; c < v.grid.get_header_count(); ++c)
    if (field_info* f = v.grid.find_column_by_view_column(c))
      if (f->get_field_id() == 5) text_column = c;
  ASSERT_GT(text_column, 0);
  const std::string shortened = cell(v, 0, text_column);
  EXPECT_NE(shortened.find("..."), std::string::npos) << shortened;
  EXPECT_EQ(shortened.substr(0, 3), "C:\\") << shortened;
  EXPECT_EQ(shortened.substr(shortened.size() - 9), "\\tool.exe") << shortened;
  EXPECT_EQ(cell(v, 1, text_column), "C:\\a.exe");
}

}  // namespace
}  // namespace gridtest
