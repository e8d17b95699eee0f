// The frame's menus: states, accelerator texts and hints of open menus, tool tips, toolbar
// states, and the tree context menus built from "menu.ini", held back while a view loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "favorites/favorites_ctrl.h"
#include "hb_input.h"
#include "res/resource_ids.h"

namespace viewertest {
namespace {

using Menus = CommandFrameTest;

std::string text_of(HMENU menu, int position) {
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// "text id flags" per item, "-" for a separator; view ids (63534 on) shown as "view".
std::vector<std::string> items_of(HMENU menu) {
  std::vector<std::string> out;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out.push_back("-");
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    std::string line = text_of(menu, i) + " " +
                       (id >= 63534 && id <= 64534 ? std::string("view") : std::to_string(id));
    if (state & MF_GRAYED) line += " grayed";
    if (state & MF_CHECKED) line += " checked";
    out.push_back(line);
  }
  return out;
}

using lines = std::vector<std::string>;

TEST_F(Menus, OpenMenusShowStatesAcceleratorsAndHints) {
  create_with_view();
  open("Child");
  set_state("log_live_log", 2);
  HMENU bar = GetMenu(frame->window);
  HMENU file = GetSubMenu(bar, 0), view = GetSubMenu(bar, 1);
  lines file_items, view_items;
  std::string hint;
  hbtest::menu_script script([&](HWND owner, int step) {
    if (step == 0) {
      POINT p = hbtest::menu_item_point(owner, file, 3);
      HbInputMouseMove(p.x, p.y);
      return true;
    }
    if (step == 1) {
      file_items = items_of(file);
      hint = frame->status_texts()[0];
      HbOpenMenuBarPopup(owner, 1);
      return true;
    }
    view_items = items_of(view);
    return false;
  });
  ASSERT_TRUE(HbOpenMenuBarPopup(frame->window, 0));
  hbtest::pump();
  EXPECT_EQ(file_items, (lines{"&Repair log database... 32798 grayed",
                               "&Log cleanup settings... 32802 grayed", "-",
                               "E&xit\tAlt+X 105"}));
  EXPECT_EQ(hint, "Quits the program");
  ASSERT_EQ(view_items.size(), 6u) << ::testing::PrintToString(view_items);
  EXPECT_EQ(view_items[0], "Lay&out... 32785");
  EXPECT_NE(view_items[1].find("\tF7 32800"), std::string::npos) << view_items[1];
  EXPECT_EQ(view_items[3], "Auto Refresh 32795 checked");
  EXPECT_EQ(view_items[5], "Reset Filters 32799");
  EXPECT_EQ(frame->status_texts()[0], "");  // cleared when the menu closed
}

TEST_F(Menus, MenuSelectionsSetHintsStatesOrRefillTheFavorites) {
  create_with_view();
  HMENU bar = GetMenu(frame->window);
  auto select = [this](UINT item, UINT flags, HMENU menu) {
    return SendMessageA(frame->window, WM_MENUSELECT, MAKEWPARAM(item, flags),
                        reinterpret_cast<LPARAM>(menu));
  };
  EXPECT_EQ(select(ID_LAYOUT, MF_STRING, GetSubMenu(bar, 1)), 0);
  EXPECT_EQ(frame->status_texts()[0], "Layout");
  // The Favorites popup (tag 102) is refilled, not given states.
  EXPECT_EQ(select(2, MF_POPUP, bar), 1);
  EXPECT_EQ(items_of(GetSubMenu(bar, 2))[1], "Organize Favorites... 32776");
  EXPECT_EQ(select(0, MF_POPUP, bar), 0);
  EXPECT_EQ(items_of(GetSubMenu(bar, 0)),
            (lines{"&Repair log database... 32798 grayed", "&Log cleanup settings... 32802 grayed",
                   "-", "E&xit\tAlt+X 105"}));
  EXPECT_EQ(select(ID_LAYOUT, MF_STRING, GetSubMenu(bar, 1)), 0);
  EXPECT_EQ(select(0, 0xFFFF, nullptr), 0);
  EXPECT_EQ(frame->status_texts()[0], "");
}

struct accel_case {
  ACCEL entry;
  const char* expected;
};

TEST(AcceleratorTexts, ModifiersInOrderAndTheNamedKeys) {
  const accel_case cases[] = {
      {{FVIRTKEY | FCONTROL | FALT | FSHIFT, 'Q', 1}, "Ctrl+Alt+Shift+Q"},
      {{FVIRTKEY, '7', 1}, "7"},
      {{FVIRTKEY | FSHIFT, VK_F1, 1}, "Shift+F1"},
      {{FVIRTKEY, VK_F1 + 23, 1}, "F24"},
      {{FVIRTKEY, VK_RETURN, 1}, "Enter"},
      {{FVIRTKEY, VK_ESCAPE, 1}, "Esc"},
      {{FVIRTKEY | FALT, VK_SPACE, 1}, "Alt+Space"},
      {{FVIRTKEY, VK_HOME, 1}, "Home"},
      {{FVIRTKEY, VK_INSERT, 1}, "Insert"},
      {{FVIRTKEY, VK_DELETE, 1}, "Delete"},
      {{FCONTROL, 'k', 1}, "Ctrl+k"},            // not a virtual key: the character
      {{FVIRTKEY | FCONTROL, VK_BACK, 1}, "Ctrl+"},  // no name: modifiers only
  };
  for (const accel_case& c : cases) EXPECT_EQ(accelerator_key_text(c.entry), c.expected);
}

TEST(AcceleratorTexts, AddedOnceKeepingFlagsAndCutAgain) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | MF_GRAYED | MF_CHECKED, 10, "&Open");
  AppendMenuA(menu, MF_STRING, 11, "Has\tAlready");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 12, "Plain");
  ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 10}, {FVIRTKEY, VK_F2, 11}, {FVIRTKEY, VK_F3, 10}};
  HACCEL table = CreateAcceleratorTableA(entries, 3);
  EXPECT_TRUE(add_accelerator_texts(menu, table, true, nullptr, nullptr));
  EXPECT_TRUE(add_accelerator_texts(menu, table, true, nullptr, nullptr));
  EXPECT_EQ(items_of(menu), (lines{"&Open\tCtrl+O 10 grayed checked", "Has\tAlready 11", "-",
                                   "Plain 12"}));
  EXPECT_TRUE(add_accelerator_texts(menu, table, false, nullptr, nullptr));
  EXPECT_EQ(items_of(menu), (lines{"&Open 10 grayed checked", "Has 11", "-", "Plain 12"}));
  HMENU empty = CreatePopupMenu();
  EXPECT_FALSE(add_accelerator_texts(empty, table, true, nullptr, nullptr));
  EXPECT_FALSE(add_accelerator_texts(menu, nullptr, true, nullptr, nullptr));
  DestroyAcceleratorTable(table);
  DestroyMenu(menu);
  DestroyMenu(empty);
}

TEST_F(Menus, ViewAcceleratorsAndHintsGoThroughTheMappedIds) {
  create_with_view();
  command_door<void (*)(BOOL)>("command_use_accelerators")(TRUE);
  const int copy = frame->alloc_command_id(5, 1);
  const int exporting = frame->alloc_command_id(1, 1);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(exporting), "Export");
  AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(copy), "Copy");
  AppendMenuA(menu, MF_STRING, 64000, "Unknown");
  AppendMenuA(menu, MF_STRING, 64600, "A favorite");
  AppendMenuA(menu, MF_STRING, ID_BACK, "Back");
  set_state("log_copy", 2);
  EXPECT_TRUE(frame->update_menu_states(menu));
  EXPECT_EQ(items_of(menu), (lines{"Export\tCtrl+Shift+E view", "Copy view checked",
                                   "Unknown view grayed", "A favorite 64600", "Back 32778 grayed"}));
  EXPECT_EQ(frame->command_hint(copy), "Copies the selected records");
  EXPECT_EQ(frame->command_hint(64000), "");
  EXPECT_EQ(frame->command_hint(ID_SHOW_CONSOLE), "Show/Hide Console Tree");
  command_door<void (*)(BOOL)>("command_use_accelerators")(FALSE);
  DestroyMenu(menu);
}

TEST_F(Menus, ToolTipsCarryHintsUnderEightyCharacters) {
  create_with_view();
  static const std::string long_hint = "Copy\n" + std::string(80, 'h');
  command_door<void (*)(const char*, const char*)>("command_set_text")("log_copy",
                                                                       long_hint.c_str());
  auto tip = [this](int id, std::string* text) {
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = frame->toolbar();
    info.hdr.idFrom = static_cast<UINT_PTR>(id);
    info.hdr.code = static_cast<UINT>(TTN_GETDISPINFOA);
    LRESULT result = SendMessageA(frame->window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    *text = info.szText;
    return result;
  };
  std::string text;
  EXPECT_EQ(tip(ID_SHOW_CONSOLE, &text), 1);
  EXPECT_EQ(text, "Show/Hide Console Tree");
  EXPECT_EQ(tip(frame->alloc_command_id(1, 1), &text), 1);
  EXPECT_EQ(text, "Writes the log to a file");
  EXPECT_EQ(tip(frame->alloc_command_id(5, 1), &text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(Menus, ToolbarButtonsFollowHistoryAndTheViewsCommands) {
  create_with_view();
  auto button = [this](int id) {
    return static_cast<int>(SendMessageA(frame->toolbar(), TB_GETSTATE, static_cast<WPARAM>(id), 0));
  };
  const int on = TBSTATE_ENABLED, pressed = TBSTATE_ENABLED | TBSTATE_PRESSED;
  struct row {
    const char* setup;
    int write_all, live, back, exporting, live_log;
  } rows[] = {
      {"first view", 1, 1, 0, on, on},
      {"second view, live pressed", 1, 2, on, on, pressed},
      {"nothing available", 0, 0, on, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.setup);
    if (r.back) open("Child");
    set_state("log_write_all_records", r.write_all);
    set_state("log_live_log", r.live);
    HbClockAdvance(100);
    hbtest::pump();
    EXPECT_EQ(button(ID_BACK) & on, r.back);
    EXPECT_EQ(button(ID_FORWARD) & on, 0);
    EXPECT_EQ(button(ID_EXPORT) & pressed, r.exporting);
    EXPECT_EQ(button(ID_LIVE_LOG) & pressed, r.live_log);
  }
}

struct ini_case {
  const char* section;
  bool skip_add_to;
  lines expected;
};

TEST_F(Menus, MenuIniSectionsBuildPopups) {
  ASSERT_TRUE(hbtest::write_file(folder + "menu.ini",
                                 "[Lead]\n----------\nviewer_exit\n"
                                 "[Double]\nviewer_back\n----------\n--------------\nviewer_forward\n"
                                 "[Unknown]\nnothing_here\nviewer_repair_db\n"
                                 "[View]\nlog_copy\n----------\nviewer_favorites_add_to\n"));
  create_with_view();
  const ini_case cases[] = {
      {"Lead", false, {"-", "Exit 105"}},
      {"Double", false, {"Back 32778", "-", "Forward 32779"}},
      {"Unknown", false, {"Repair database 32798"}},
      {"View", false, {"&Copy view", "-", "Add to Favorites... 32775"}},
      {"View", true, {"&Copy view", "-"}},
      {"Missing", false, {}},
  };
  for (const ini_case& c : cases) {
    HMENU menu = frame->build_menu_from_ini(c.section, c.skip_add_to);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(items_of(menu), c.expected) << c.section;
    DestroyMenu(menu);
  }
  const size_t before = frame->command_ids().size();
  frame->free_command_ids(true);
  EXPECT_LT(frame->command_ids().size(), before);
}

struct shown_menus {
  std::vector<lines> menus;
  UINT choose = 0;
};

UINT CALLBACK record_popup(HMENU menu, UINT, int, int, HWND, LPVOID context) {
  auto* shown = static_cast<shown_menus*>(context);
  shown->menus.push_back(items_of(menu));
  return shown->choose ? GetMenuItemID(menu, 0) : 0;
}

TEST_F(Menus, TreeContextMenusWaitForABusyViewUntilItReports) {
  ASSERT_TRUE(hbtest::write_file(folder + "menu.ini",
                                 "[TreeMenu]\nlog_export\nviewer_collapse_all\n"));
  create_with_view();
  command_door<void (*)(const char*)>("command_set_menu_name")("TreeMenu");
  shown_menus shown;
  HbSetTrackPopupMenuHandler(record_popup, &shown);
  HWND tree = frame->console_tree();

  // The open view's own node: shown at once, with the view's additions.
  frame->show_tree_context_menu(tree, -1, -1);
  hbtest::pump();
  ASSERT_EQ(shown.menus.size(), 1u);
  EXPECT_EQ(shown.menus[0], (lines{"Export Log view", "Collapse All 32791"}));
  EXPECT_NE(plugin_log().find("merge_menu 2 on CmdMain"), std::string::npos);

  // Another node while its view is busy: held back until message 1624.
  command_door<void (*)(BOOL)>("command_set_busy")(TRUE);
  (void)TreeView_SelectItem(tree, item("Other"));  // selection only; its view is still pending
  frame->show_tree_context_menu(tree, -1, -1);
  hbtest::pump();
  EXPECT_EQ(shown.menus.size(), 1u);
  EXPECT_TRUE(frame->context_menu_deferred());
  EXPECT_EQ(frame->open_item(), item("Other"));
  shown.choose = 1;
  SendMessageA(frame->window, frame_message::deferred_menu, 0, 0);
  hbtest::pump();
  ASSERT_EQ(shown.menus.size(), 2u);
  EXPECT_FALSE(frame->context_menu_deferred());
  // The chosen view command reaches the view that the menu was built for.
  EXPECT_NE(plugin_log().find("execute log_export on CmdOther"), std::string::npos);
  SendMessageA(frame->window, frame_message::deferred_menu, 0, 0);
  hbtest::pump();
  EXPECT_EQ(shown.menus.size(), 2u);

  // A view that changed but is not busy: shown at once.
  command_door<void (*)(BOOL)>("command_set_busy")(FALSE);
  shown.choose = 0;
  (void)TreeView_SelectItem(tree, item("Child"));
  frame->show_tree_context_menu(tree, -1, -1);
  hbtest::pump();
  EXPECT_EQ(shown.menus.size(), 3u);
  HbSetTrackPopupMenuHandler(nullptr, nullptr);
}

TEST_F(Menus, FavoritesTreeMenusForFoldersAndLinks) {
  ASSERT_TRUE(hbtest::write_file(
      folder + "menu.ini",
      "[MenuFavoriteFolder]\nviewer_favorites_add_to\nviewer_favorites_rename\n"
      "[TreeMenu]\nlog_export\n----------\nviewer_favorites_add_to\n"));
  create_with_view();
  command_door<void (*)(const char*)>("command_set_menu_name")("TreeMenu");
  favorites_ctrl* favorites = frame->favorites();
  ASSERT_NE(favorites, nullptr);
  HTREEITEM group = favorites->add_folder("Group");
  ASSERT_NE(group, nullptr);
  HTREEITEM link = favorites->add_link("Child link", frame->node_path(item("Child")));
  ASSERT_NE(link, nullptr);
  shown_menus shown;
  HbSetTrackPopupMenuHandler(record_popup, &shown);
  run(ID_ACTIVATE_FAVORITES);

  favorites->select(group);
  hbtest::pump();
  frame->show_tree_context_menu(frame->favorites_tree(), -1, -1);
  hbtest::pump();
  ASSERT_EQ(shown.menus.size(), 1u);
  EXPECT_EQ(shown.menus[0], (lines{"Rename 32797"}));  // add-to-favorites skipped

  favorites->select(link);
  hbtest::pump();
  frame->show_tree_context_menu(frame->favorites_tree(), -1, -1);
  hbtest::pump();
  ASSERT_EQ(shown.menus.size(), 2u);
  EXPECT_EQ(shown.menus[1], (lines{"Export Log view", "-", "Remove 32793"}));
  EXPECT_EQ(frame->open_item(), item("Child"));
  HbSetTrackPopupMenuHandler(nullptr, nullptr);
}

}  // namespace
}  // namespace viewertest
