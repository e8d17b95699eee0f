// Command updating: CCmdUI::DoUpdate through a menu, with and without
// handlers, against a target of the test and against a module's application
// object (as plug-in modules bring their menus up to date).
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>

#include "hb_test.h"
#include "module_ids.h"

namespace {

// Brings menu items up to date through CCmdUI and compares the check, radio, gray and text state
// they end up with against tables. The first test plays the part of the framework: it fills a
// CCmdUI with the menu, index and id of an item, then calls DoUpdate against a CUpdateTarget whose
// message map answers four ids. The second test hands a whole menu with a submenu to a function of
// a loaded module, once per disabling mode. Both read the outcome back by position through
// state_of.
#define ID_CHECK 301
#define ID_UNCHECK 302
#define ID_RADIO 303
#define ID_CONTINUE 304

class CUpdateTarget : public CCmdTarget {
 protected:
  afx_msg void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(1); }
  afx_msg void OnUpdateUncheck(CCmdUI* ui) { ui->SetCheck(0); }
  afx_msg void OnUpdateRadio(CCmdUI* ui) { ui->SetRadio(TRUE); }
  // The handler runs but asks for the search to go on, so DoUpdate reports the item as not handled
  // and the table expects FALSE.
  afx_msg void OnUpdateContinue(CCmdUI* ui) { ui->m_bContinueRouting = TRUE; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdateTarget, CCmdTarget)
  ON_UPDATE_COMMAND_UI(ID_CHECK, OnUpdateCheck)
  ON_UPDATE_COMMAND_UI(ID_UNCHECK, OnUpdateUncheck)
  ON_UPDATE_COMMAND_UI(ID_RADIO, OnUpdateRadio)
  ON_UPDATE_COMMAND_UI(ID_CONTINUE, OnUpdateContinue)
END_MESSAGE_MAP()

struct item_state {
  bool grayed;
  bool checked;
  bool radio;
  std::string text;
};

item_state state_of(HMENU menu, UINT position) {
  // For an item that opens a submenu, the high byte of this value is the submenu's item count, so
  // flags are tested bit by bit and the value is not compared as a whole.
  UINT state = GetMenuState(menu, position, MF_BYPOSITION);
  char text[64] = {};
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  // GetMenuState does not tell a radio bullet from a check mark, so the item type is fetched
  // separately. cbSize has to be set before the call, and fMask names the one field wanted.
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  GetMenuItemInfoA(menu, position, TRUE, &info);
  return {(state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0, (info.fType & MFT_RADIOCHECK) != 0, text};
}

TEST(CommandUpdates, HandlersOfATargetSetTheItems) {
  struct update_case {
    UINT id;
    UINT initial_flags;
    BOOL expected_handled;
    bool checked;
    bool radio;
  };
  // Initial flags are chosen so that a handler that did nothing would show: ID_CHECK starts
  // unchecked and ID_UNCHECK starts checked. The last two start checked and must stay so.
  const update_case cases[] = {
      {ID_CHECK, MF_UNCHECKED, TRUE, true, false},
      {ID_UNCHECK, MF_CHECKED, TRUE, false, false},
      {ID_RADIO, MF_UNCHECKED, TRUE, true, true},
      {ID_CONTINUE, MF_CHECKED, FALSE, true, false},  // asks for routing to go on
      {ID_UNHANDLED, MF_CHECKED, FALSE, true, false},
  };
  HMENU menu = CreatePopupMenu();
  for (const auto& c : cases) AppendMenuA(menu, MF_STRING | c.initial_flags, c.id, "item");
  CUpdateTarget target;
  CCmdUI ui;
  ui.m_pMenu = CMenu::FromHandle(menu);
  ui.m_nIndexMax = ui.m_pMenu->GetMenuItemCount();
  // The menu was filled in table order, so m_nIndex serves both as menu position and as table
  // index.
  for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
    const update_case& c = cases[ui.m_nIndex];
    ui.m_nID = ui.m_pMenu->GetMenuItemID(static_cast<int>(ui.m_nIndex));
    EXPECT_EQ(ui.DoUpdate(&target, FALSE), c.expected_handled) << c.id;
    item_state s = state_of(menu, ui.m_nIndex);
    EXPECT_EQ(s.checked, c.checked) << c.id;
    EXPECT_EQ(s.radio, c.radio) << c.id;
    EXPECT_FALSE(s.grayed) << c.id;
  }
  DestroyMenu(menu);
}

// The test module's application: ID_ENABLE enables and checks, ID_DISABLE
// disables, ID_RENAME renames; ID_COMMAND_ONLY has only a command handler.
TEST(CommandUpdates, ModuleApplicationHandlersWithAndWithoutDisablingUnhandledItems) {
  HMODULE module = LoadLibraryA((hbtest::test_dir() + "/mfc_modules/mfc_module_a.dll").c_str());
  ASSERT_NE(module, nullptr);
  auto update = reinterpret_cast<void (*)(HMENU, BOOL)>(
      reinterpret_cast<void*>(GetProcAddress(module, "module_update_menu")));
  struct expected_item {
    bool grayed;
    bool checked;
    const char* text;
  };
  struct mode_case {
    BOOL disable_if_no_handler;
    expected_item items[6];  // enable, disable, rename, command only, unhandled, unhandled in the submenu
  };
  // The modes differ where no handler settles the enabled state. "Renamed" changes its text but
  // goes gray under TRUE, while "Command" starts gray and is enabled there because a command
  // handler exists.
  const mode_case cases[] = {
      {FALSE,
       {{false, true, "Enable"}, {true, false, "Disable"}, {false, false, "Renamed"}, {true, false, "Command"},
        {false, false, "Nothing"}, {false, false, "Inner"}}},
      {TRUE,
       {{false, true, "Enable"}, {true, false, "Disable"}, {true, false, "Renamed"}, {false, false, "Command"},
        {true, false, "Nothing"}, {true, false, "Inner"}}},
  };
  for (const auto& c : cases) {
    HMENU menu = CreatePopupMenu(), inner = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | MF_GRAYED, ID_ENABLE, "Enable");
    AppendMenuA(menu, MF_STRING, ID_DISABLE, "Disable");
    AppendMenuA(menu, MF_STRING, ID_RENAME, "Old name");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, ID_COMMAND_ONLY, "Command");
    AppendMenuA(menu, MF_STRING, ID_UNHANDLED, "Nothing");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(inner, MF_STRING, ID_POPUP_ITEM, "Inner");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Submenu");
    update(menu, c.disable_if_no_handler);
    // Position 5 of the menu is the separator, so the sixth expectation is read from the submenu's
    // first item instead.
    for (int i = 0; i < 6; ++i) {
      item_state s = i < 5 ? state_of(menu, i) : state_of(inner, 0);
      SCOPED_TRACE(std::string(c.items[i].text) + (c.disable_if_no_handler ? " (disabling)" : ""));
      EXPECT_EQ(s.grayed, c.items[i].grayed);
      EXPECT_EQ(s.checked, c.items[i].checked);
      EXPECT_EQ(s.text, c.items[i].text);
    }
    EXPECT_FALSE(state_of(menu, 6).grayed);  // the popup item itself is left alone
    // Destroys the submenu as well, since a popup appended to a menu belongs to it.
    DestroyMenu(menu);
  }
  FreeLibrary(module);
}

}  // namespace
