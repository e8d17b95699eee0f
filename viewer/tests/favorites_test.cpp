// Favorites: "favorites.ini" read and written, the menu's numbering, moves and removals in the
// tree, the frame's commands with their dialogs scripted, and the removal of a node's favorites.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "dialogs/favorites_dialogs.h"
#include "favorites/favorites_commands.h"
#include "favorites/favorites_ctrl.h"
#include "frame_fixture.h"
#include "hb_input.h"
#include "hb_test.h"
#include "interfaces/log_nodes.h"

namespace viewertest {
namespace {

using Favorites = FrameTest;

// "caption[F|L][+|-]{link}(children)" depth first; the root's id is left out.
std::string dump(const favorite_item& item) {
  // The parts run together without a separator: "ALL+{\Rec\x}" is the caption "AL", then L for a
  // link, then + for expanded. An item with an empty caption shows as just "L+".
  std::string text = item.caption + (item.folder ? "F" : "L") + (item.expand ? "+" : "-");
  if (!item.link_path.empty()) text += "{" + item.link_path + "}";
  if (!item.children.empty()) {
    text += "(";
    for (size_t i = 0; i < item.children.size(); ++i)
      text += (i ? " " : "") + dump(*item.children[i]);
    text += ")";
  }
  return text;
}

// Walks depth first and puts a space after each id, the last one included, so a tree of a (holding
// a1), b and l gives "a a1 b l ".
std::string ids_of(const favorite_item& item) {
  std::string text;
  for (const auto& child : item.children) text += child->id + " " + ids_of(*child);
  return text;
}

HTREEITEM tree_child(HWND tree, HTREEITEM at, int index) {
  HTREEITEM child = TreeView_GetChild(tree, at);
  while (child && index-- > 0) child = TreeView_GetNextSibling(tree, child);
  return child;
}

// Each row goes through a new model, so nothing one file left in memory can show in the next
// result. In the cycle row, b lists A, favorites and c: the first two are already in the tree,
// whatever their case, so only C is added below B and the reading ends.
TEST_F(Favorites, FileCasesReadAsTheirTree) {
  struct row {
    const char* name;
    const char* file;
    const char* tree;
  } rows[] = {
      {"missing file", nullptr, "FavoritesF+"},
      {"root caption and folder ignored", "[Favorites]\nCaption=Mine\nFolder=0\n", "FavoritesF+"},
      {"folder only for exactly 1, expand default 1, expand yes collapsed",
       "[Favorites]\nChilds=a,b,c\n[a]\nCaption=A\nFolder=yes\n[b]\nCaption=B\nFolder=1\n"
       "Expand=yes\n[c]\nCaption=C\nFolder=1\nExpand=0\nLinkPath=\\x\\y\n",
       "FavoritesF+(AL+ BF- CF-{\\x\\y})"},
      {"blank entries skipped, order kept", "[Favorites]\nChilds= b ,   , a\n[a]\nCaption=A\n"
       "[b]\nCaption=B\n", "FavoritesF+(BL+ AL+)"},
      {"a child without section is an empty link", "[Favorites]\nChilds=gone\n", "FavoritesF+(L+)"},
      {"a cycle ends", "[Favorites]\nChilds=a\n[a]\nCaption=A\nFolder=1\nChilds=b\n"
       "[b]\nCaption=B\nFolder=1\nChilds=A, favorites, c\n[c]\nCaption=C\n",
       "FavoritesF+(AF+(BF+(CL+)))"},
  };
  for (const row& r : rows) {
    std::remove((folder + "favorites.ini").c_str());
    if (r.file) {
      ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", r.file));
    }
    favorites_model model;
    model.create();
    EXPECT_EQ(dump(*model.root()), r.tree) << r.name;
  }
}

// A file that nests folders far deeper than anyone would, each listed once:
// the tree stops at the deepest level read, and reading, saving and
// freeing it stay within the stack and quick.
TEST_F(Favorites, FoldersNestedWithoutEndAreReadToTheDeepestLevel) {
  constexpr int levels = 100000;
  std::string file = "[Favorites]\nChilds=f0\n";
  for (int i = 0; i < levels; ++i)
    file += "[f" + std::to_string(i) + "]\nFolder=1\nChilds=f" + std::to_string(i + 1) + "\n";
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", file));
  favorites_model model;
  model.create();
  int depth = 0;
  // Follows the first child in a loop rather than by recursion, so the check itself needs no stack
  // for the depth. depth counts the levels below the root: f0 is 1, and fN is N + 1.
  for (const favorite_item* item = model.root(); !item->children.empty(); item = item->children[0].get()) {
    ASSERT_EQ(item->children.size(), 1u);
    ++depth;
  }
  EXPECT_EQ(depth, favorites_model::max_depth);
  // With f0 at depth 1, finding f255 and not f256 puts the deepest level at 256, the value
  // max_depth must have for this test to pass. The capital F also shows that the lookup ignores
  // case.
  EXPECT_NE(model.find_by_id("F255"), nullptr);
  EXPECT_EQ(model.find_by_id("f256"), nullptr);
  EXPECT_TRUE(model.save(true));
}

TEST_F(Favorites, SaveWritesChildrenBeforeTheirParentAndEraseRemovesEverySection) {
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini",
                                 "[Favorites]\nChilds=f\n[f]\nCaption=Logs\nFolder=1\nExpand=0\n"
                                 "Childs=l\n[l]\nCaption=Rules\nFolder=0\nLinkPath=\\a\\b\n"));
  favorites_model model;
  model.create();
  std::remove((folder + "favorites.ini").c_str());
  ASSERT_TRUE(model.save(true));
  // The order is depth first with the parent last: l, then f, then Favorites. Values the input
  // left out are written with their defaults, such as Expand=1 for Rules, while LinkPath and
  // Childs appear only where the item has a link or children.
  EXPECT_EQ(hbtest::read_file(folder + "favorites.ini"),
            "[l]\nCaption=Rules\nFolder=0\nLinkPath=\\a\\b\nExpand=1\n"
            "[f]\nCaption=Logs\nFolder=1\nExpand=0\nChilds=l\n"
            "[Favorites]\nCaption=Favorites\nFolder=1\nExpand=1\nChilds=f\n");
  // erase empties the file but leaves the tree in memory, so the save after it can write
  // everything again.
  ASSERT_TRUE(model.erase());
  EXPECT_EQ(hbtest::read_file(folder + "favorites.ini"), "");
  // Without expand states every folder reads back expanded.
  ASSERT_TRUE(model.save(false));
  favorites_model again;
  again.create();
  EXPECT_EQ(dump(*again.root()), "FavoritesF+(LogsF+(RulesL+{\\a\\b}))");
}

TEST_F(Favorites, NewItemsGetBracedGuidIds) {
  favorite_item one, two;
  // A braced GUID has 32 hex digits, 4 dashes and 2 braces, 38 characters in all. The opening
  // brace shifts the dashes of the 8-4-4-4-12 groups by one, to 9, 14, 19 and 24.
  ASSERT_EQ(one.id.size(), 38u);
  EXPECT_EQ(one.id.front(), '{');
  EXPECT_EQ(one.id.back(), '}');
  for (size_t at : {9u, 14u, 19u, 24u}) EXPECT_EQ(one.id[at], '-');
  EXPECT_EQ(one.id.find_first_not_of("{}-0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(one.id, two.id);
  EXPECT_EQ(one.menu_id, -1);
}

std::string menu_text(HMENU menu, int position) {
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// Builds the fixed part, two commands and a separator, and behind it one entry as if left from an
// earlier filling. clear_menu_tail has to drop that entry and keep the first three. The caller
// destroys the menu.
HMENU fixed_menu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 32775, "&Add to Favorites...");
  AppendMenuA(menu, MF_STRING, 32776, "Organize Favorites...");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 99, "old tail");
  return menu;
}

TEST_F(Favorites, MenuNumbersDepthFirstCountingFolders) {
  favorites_model model;
  model.create();
  HMENU menu = fixed_menu();
  // No favorites file exists yet, so the model is just the root. Clearing leaves three entries and
  // filling adds the grey "(Empty)", four in all. Its id 64535 lies just below 64536, the first
  // number a favorite can get, so the two can't be confused.
  ASSERT_TRUE(model.clear_menu_tail(menu));
  ASSERT_TRUE(model.fill_menu(menu));
  ASSERT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(menu_text(menu, 3), "(Empty)");
  EXPECT_EQ(GetMenuItemID(menu, 3), 64535u);
  EXPECT_TRUE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_GRAYED);

  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini",
                                 "[Favorites]\nChilds=f, z\n[f]\nCaption=Folder\nFolder=1\n"
                                 "Childs=l\n[l]\nCaption=Link\n[z]\nCaption=Last\n"));
  // create on a model in use replaces its tree, and clear_menu_tail then takes "(Empty)" away as
  // it did the old tail. The numbers become f 64536, l 64537, z 64538: the folder uses one up
  // although Windows reports no command id for a popup entry.
  model.create();
  ASSERT_TRUE(model.clear_menu_tail(menu));
  ASSERT_TRUE(model.fill_menu(menu));
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  HMENU sub = GetSubMenu(menu, 3);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(menu_text(menu, 3), "Folder");
  EXPECT_EQ(GetMenuItemID(sub, 0), 64537u);
  EXPECT_EQ(menu_text(sub, 0), "Link");
  EXPECT_EQ(GetMenuItemID(menu, 4), 64538u);
  EXPECT_EQ(model.find_by_menu_id(64536)->caption, "Folder");
  EXPECT_EQ(model.find_by_menu_id(64538)->caption, "Last");
  EXPECT_EQ(model.find_by_id("F")->caption, "Folder");  // ids without regard to case
  // A menu without a separator keeps everything.
  HMENU plain = CreatePopupMenu();
  AppendMenuA(plain, MF_STRING, 5, "x");
  EXPECT_FALSE(model.clear_menu_tail(plain));
  EXPECT_EQ(GetMenuItemCount(plain), 1);
  DestroyMenu(plain);
  DestroyMenu(menu);
}

TEST_F(Favorites, OnlyTheFirstThousandFavoritesGetMenuIds) {
  // Ten folders of a hundred favorites each: 1,010 items, the last ten without ids.
  std::string file = "[Favorites]\nChilds=f0";
  for (int f = 1; f < 10; ++f) file += ", f" + std::to_string(f);
  file += "\n";
  for (int f = 0; f < 10; ++f) {
    file += "[f" + std::to_string(f) + "]\nFolder=1\nChilds=";
    for (int i = 0; i < 100; ++i) file += (i ? ", " : "") + std::to_string(f * 100 + i);
    file += "\n";
  }
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", file));
  favorites_model model;
  model.create();
  ASSERT_EQ(model.root()->children.size(), 10u);
  HMENU menu = fixed_menu();
  model.clear_menu_tail(menu);
  ASSERT_TRUE(model.fill_menu(menu));
  ASSERT_EQ(GetMenuItemCount(menu), 3 + 10);
  HMENU last = GetSubMenu(menu, 3 + 9);
  // Each folder uses 101 numbers, its own and its hundred children's, so f9 gets 64536 + 909 =
  // 65445. Its children start at 65446, and up to 65535, the highest 16-bit id, there is room for
  // 90 of them, at positions 0 to 89.
  EXPECT_EQ(model.root()->children[9]->menu_id, 64536 + 9 * 101);
  ASSERT_EQ(GetMenuItemCount(last), 90);
  EXPECT_EQ(GetMenuItemID(last, 89), 65535u);
  EXPECT_EQ(model.root()->children[9]->children[90]->menu_id, -1);
  EXPECT_EQ(model.find_by_menu_id(65535)->id, "989");
  DestroyMenu(menu);
}

// The tree that several tests share: A with the folder A1 and the link AL, then the empty folder
// B, then the link L. The paths of AL and L differ only in case, which shows whether paths are
// compared exactly.
constexpr char kTreeFile[] =
    "[Favorites]\nChilds=a, b, l\n[a]\nCaption=A\nFolder=1\nChilds=a1, al\n"
    "[a1]\nCaption=A1\nFolder=1\n[al]\nCaption=AL\nLinkPath=\\Rec\\x\n"
    "[b]\nCaption=B\nFolder=1\n[l]\nCaption=L\nLinkPath=\\REC\\X\n";

TEST_F(Favorites, MovesStayOutsideTheMovedItemAndNeedAFolder) {
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", kTreeFile));
  use_recording();
  create_frame();
  favorites_ctrl& tree = *frame->favorites();
  HWND w = tree.window;
  HTREEITEM root = TreeView_GetRoot(w);
  HTREEITEM a = tree_child(w, root, 0);
  ASSERT_TRUE(tree.select(a));
  struct row {
    const char* destination;
    bool moves;
  } rows[] = {{"a1", false}, {"a", false}, {"l", false}, {"nothing", false}, {"B", false}};
  // Each of these is refused: a1 lies inside A, a is A itself, l is a link and "nothing" doesn't
  // exist. "B" fails too, because the destination id must match in case here, unlike in
  // find_by_id.
  for (const row& r : rows) EXPECT_EQ(tree.move_caret_to(r.destination), r.moves) << r.destination;
  ASSERT_TRUE(tree.select(a));
  ASSERT_TRUE(tree.move_caret_to("b"));
  EXPECT_EQ(dump(*tree.model()->root()),
            "FavoritesF+(BF+(AF+(A1F+ ALL+{\\Rec\\x})) LL+{\\REC\\X})");
  // B is now the root's first child. That A, below it, still has a child of its own shows that the
  // tree control's items moved with their whole subtree, not just the model's.
  HTREEITEM b = tree_child(w, root, 0);
  EXPECT_EQ(TreeView_GetChild(w, TreeView_GetChild(w, b)) != nullptr, true);
  // The root stays where it is.
  ASSERT_TRUE(tree.select(root));
  EXPECT_FALSE(tree.move_caret_to("b"));
  EXPECT_FALSE(tree.delete_caret());
  EXPECT_FALSE(tree.is_caret_below_root());
  EXPECT_EQ(tree.caret_description(), "Favorites Folder");
}

TEST_F(Favorites, RemovedNodeTakesExactlyItsFavoritesWithIt) {
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", kTreeFile));
  use_recording();
  create_frame();
  favorites_ctrl& tree = *frame->favorites();
  // An empty path must not match the folders, whose link_path is empty too.
  EXPECT_FALSE(tree.remove_links_to(""));
  ASSERT_TRUE(tree.remove_links_to("\\Rec\\x"));
  // Items without children can't be expanded: they store collapsed.
  EXPECT_EQ(dump(*tree.model()->root()), "FavoritesF+(AF+(A1F-) BF- LL-{\\REC\\X})");
  EXPECT_EQ(ids_of(*tree.model()->root()), "a a1 b l ");
  favorites_model reread;
  reread.create();
  EXPECT_EQ(dump(*reread.root()), dump(*tree.model()->root()));
  char section[64] = {};
  GetPrivateProfileStringA("al", "Caption", "<none>", section, sizeof section,
                           (folder + "favorites.ini").c_str());
  EXPECT_STREQ(section, "<none>");
}

std::string title_of(HWND w) {
  char text[128] = {};
  GetWindowTextA(w, text, sizeof text);
  return text;
}

std::string dialog_text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The person at the favorites dialogs: a script per dialog title, run at each idle step.
struct dialog_script {
  std::vector<std::string> seen;  // "title:step" of each call
  std::function<BOOL(HWND, int)> add_to, new_folder, organize, move;
  // Static because HbSetDialogHandler takes a plain function and a context pointer. The context is
  // the script itself, which must live until the handler is cleared. The scripts below return TRUE
  // to be called for another step and FALSE when they are done.
  static BOOL run(void* ctx, HWND dialog, int step) {
    auto* self = static_cast<dialog_script*>(ctx);
    const std::string title = title_of(dialog);
    self->seen.push_back(title + ":" + std::to_string(step));
    const auto& act = title == "Add to Favorites"         ? self->add_to
                      : title == "New Favorites Folder"   ? self->new_folder
                      : title == "Organize Favorites"     ? self->organize
                      : title == "Select Favorites Folder" ? self->move
                                                          : self->add_to;
    // A dialog without a script is cancelled: calling an empty std::function throws, and a modal
    // dialog left open would keep on_command from returning.
    if (!act) {
      EndDialog(dialog, IDCANCEL);
      return FALSE;
    }
    return act(dialog, step);
  }
};

// Posts the button's command instead of sending it, so the script's function returns before the
// dialog acts on it. That matters for buttons that open a further dialog, whose script would
// otherwise run inside this one.
void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

TEST_F(Favorites, AddToFavoritesWithANewFolderSavesAndReloadsTheTree) {
  use_recording();
  create_frame();
  select(item("Alerts"));
  frame->open_view();
  ASSERT_NE(frame->view_window(), nullptr);
  const std::string path = frame->node_path(frame->open_item());
  // With 0 as the second argument the command only tells whether it is available; with 1 it is
  // carried out.
  EXPECT_EQ(frame->on_command(32775, 0), 1);
  dialog_script script;
  std::string proposed;
  bool ok_enabled = false, folder_enabled = false;
  script.add_to = [&](HWND dialog, int step) -> BOOL {
    if (step == 0) {
      proposed = dialog_text(dialog, 1000);
      ok_enabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
      folder_enabled = IsWindowEnabled(GetDlgItem(dialog, 1003));
      press(dialog, 1003);
      return TRUE;
    }
    SetDlgItemTextA(dialog, 1000, "My alerts");
    press(dialog, IDOK);
    return FALSE;
  };
  script.new_folder = [&](HWND dialog, int) -> BOOL {
    EXPECT_EQ(dialog_text(dialog, 1004), "New Folder");
    SetDlgItemTextA(dialog, 1004, "Watch");
    press(dialog, IDOK);
    return FALSE;
  };
  // The handler stays set until it is cleared, and script is a local of this test, so it is
  // cleared as soon as the command returns. Both dialogs run inside the one on_command call.
  HbSetDialogHandler(&dialog_script::run, &script);
  EXPECT_EQ(frame->on_command(32775, 1), 1);
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_EQ(proposed, "Alerts");
  EXPECT_TRUE(ok_enabled);
  EXPECT_TRUE(folder_enabled);
  favorites_ctrl& tree = *frame->favorites();
  EXPECT_EQ(dump(*tree.model()->root()), "FavoritesF+(WatchF+(My alertsL+{" + path + "}))");
  // Every folder of the reloaded tree shows expanded.
  HTREEITEM watch = TreeView_GetChild(tree.window, TreeView_GetRoot(tree.window));
  TVITEMA state{};
  state.mask = TVIF_HANDLE | TVIF_STATE;
  state.hItem = watch;
  state.stateMask = TVIS_EXPANDED;
  ASSERT_TRUE(SendMessageA(tree.window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&state)));
  EXPECT_TRUE(state.state & TVIS_EXPANDED);
  // Without an open view the command is disabled.
  frame->close_view();
  EXPECT_EQ(frame->on_command(32775, 0), 0);
}

TEST_F(Favorites, OrganizeMovesDeletesAndCancelKeepsTheFile) {
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", kTreeFile));
  use_recording();
  create_frame();
  dialog_script script;
  std::vector<std::string> states;
  script.organize = [&](HWND dialog, int step) -> BOOL {
    auto* dlg_tree = GetDlgItem(dialog, 1002);
    HTREEITEM root = TreeView_GetRoot(dlg_tree);
    auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) ? "1" : "0"; };
    // Takes down the caption field, the description field and one digit each for the controls
    // 1001, 1003, 1005 and 1006, 1 when enabled. "B||1111" is B with no description and all four
    // available.
    auto state = [&] {
      return dialog_text(dialog, 1008) + "|" + dialog_text(dialog, 1009) + "|" + enabled(1001) +
             enabled(1003) + enabled(1005) + enabled(1006);
    };
    // Step 0 selects the root's second child, B, then its first, A, and presses 1005, which opens
    // the folder dialog. By step 1 the move is done and the root holds B and L, so the second
    // child is now L, which 1006 deletes.
    switch (step) {
      case 0:
        states.push_back(state());
        (void)TreeView_SelectItem(dlg_tree, TreeView_GetNextSibling(dlg_tree, TreeView_GetChild(dlg_tree, root)));
        states.push_back(state());
        (void)TreeView_SelectItem(dlg_tree, TreeView_GetChild(dlg_tree, root));
        states.push_back(state());
        press(dialog, 1005);  // A into B
        return TRUE;
      case 1:
        // The link L, last under the root, goes at once.
        (void)TreeView_SelectItem(dlg_tree, TreeView_GetNextSibling(dlg_tree, TreeView_GetChild(dlg_tree, root)));
        states.push_back(state());
        press(dialog, 1006);
        return TRUE;
      default:
        press(dialog, IDOK);
        return FALSE;
    }
  };
  script.move = [&](HWND dialog, int) -> BOOL {
    auto* dlg_tree = GetDlgItem(dialog, 1002);
    HTREEITEM root = TreeView_GetRoot(dlg_tree);
    HTREEITEM a = TreeView_GetChild(dlg_tree, root);
    // Folders only: A (with A1) and B.
    EXPECT_EQ(TreeView_GetCount(dlg_tree), 4u);
    (void)TreeView_SelectItem(dlg_tree, TreeView_GetNextSibling(dlg_tree, a));
    press(dialog, IDOK);
    return FALSE;
  };
  HbSetDialogHandler(&dialog_script::run, &script);
  EXPECT_EQ(frame->on_command(32776, 1), 1);
  EXPECT_EQ(states, (std::vector<std::string>{"Favorites|Favorites Folder|1000", "B||1111",
                                              "A||1111", "L||0111"}));
  EXPECT_EQ(dump(*frame->favorites()->model()->root()),
            "FavoritesF+(BF+(AF+(A1F+ ALL+{\\Rec\\x})))");
  // Cancel discards the changes of the dialog (the frame's own save before it stays).
  script.organize = [&](HWND dialog, int) -> BOOL {
    press(dialog, 1006);
    press(dialog, IDCANCEL);
    return FALSE;
  };
  EXPECT_EQ(frame->on_command(32776, 1), 1);
  HbSetDialogHandler(nullptr, nullptr);
  // The file still holds B, A, A1 and AL. A1 and AL read as "-" here but "+" in the dump above,
  // because items without children are stored collapsed.
  favorites_model reread;
  reread.create();
  EXPECT_EQ(dump(*reread.root()), "FavoritesF+(BF+(AF+(A1F- ALL-{\\Rec\\x})))");
}

TEST_F(Favorites, RemoveAndRenameNeedTheFavoritesPageAndTheirCaret) {
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", kTreeFile));
  use_recording();
  create_frame();
  favorites_ctrl& tree = *frame->favorites();
  HTREEITEM root = TreeView_GetRoot(tree.window);
  HTREEITEM a = TreeView_GetChild(tree.window, root);
  tree.select(a);
  EXPECT_EQ(frame->on_command(32793, 0), 0);  // the tree page is current
  frame->tabs().select_page(1);
  hbtest::pump();
  EXPECT_EQ(frame->on_command(32793, 0), 1);
  EXPECT_EQ(frame->on_command(32797, 0), 1);
  tree.select(root);
  EXPECT_EQ(frame->on_command(32793, 0), 0);
  EXPECT_EQ(frame->on_command(32797, 0), 0);
  EXPECT_FALSE(tree.edit_caret_label() && tree.is_editing());  // the root's label is refused
  tree.select(TreeView_GetNextSibling(tree.window, TreeView_GetNextSibling(tree.window, a)));
  EXPECT_EQ(frame->on_command(32797, 0), 0);  // a link is no folder
  tree.select(a);
  EXPECT_EQ(frame->on_command(32793, 1), 1);
  favorites_model reread;
  reread.create();
  EXPECT_EQ(dump(*reread.root()), "FavoritesF+(BF- LL-{\\REC\\X})");
  char value[16] = {};
  // a1 was inside A, so its missing section shows that removing a folder also erases the sections
  // of what it held.
  GetPrivateProfileStringA("a1", "Caption", "<none>", value, sizeof value,
                           (folder + "favorites.ini").c_str());
  EXPECT_STREQ(value, "<none>");
}

TEST_F(Favorites, AFavoriteOpensItsNodeAndARemovedNodeTakesItsFavorites) {
  use_recording();
  create_frame();
  auto notify = door<void (*)(int, const char*)>("recording_notify");
  auto add_node = door<void (*)(const char*, const char*, const char*)>("recording_add_node");
  ASSERT_TRUE(notify && add_node);
  add_node("RecConnections", "RecNew", "A new view");
  notify(node_notify::add, "RecNew");
  HTREEITEM added = item("A new view");
  ASSERT_NE(added, nullptr);
  const std::string path = frame->node_path(added);
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  favorites_ctrl& tree = *frame->favorites();
  tree.select(TreeView_GetRoot(tree.window));
  HTREEITEM link = tree.add_link("New", path);
  tree.select(TreeView_GetRoot(tree.window));
  tree.add_link("Other case", upper);
  tree.add_link("Gone", "\\NoSuchNode");
  // Choosing the favorite selects its console node; one without a node does nothing.
  select(item("Alerts"));
  // The console tree was just put on Alerts, so a selection of the new node can only come from the
  // favorite.
  tree.select(link);
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), added);
  tree.select(TreeView_GetNextSibling(tree.window, TreeView_GetNextSibling(tree.window, link)));
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), added);
  notify(node_notify::remove, "RecNew");
  // Only "New" goes, its path being the node's exactly; the upper-case path doesn't match, and
  // "Gone" names another node.
  EXPECT_EQ(dump(*tree.model()->root()),
            "FavoritesF+(Other caseL-{" + upper + "} GoneL-{\\NoSuchNode})");
  favorites_model reread;
  reread.create();
  EXPECT_EQ(dump(*reread.root()), dump(*tree.model()->root()));
}

TEST_F(Favorites, TheFavoritesMenuIsRefilledAndItsIdsSelectTheirFavorite) {
  ASSERT_TRUE(hbtest::write_file(folder + "favorites.ini", kTreeFile));
  use_recording();
  create_frame();
  HMENU menu = fixed_menu();
  ASSERT_TRUE(favorites_refill_menu(*frame, menu));
  EXPECT_EQ(GetMenuItemCount(menu), 6);  // A, B and L after the separator
  EXPECT_EQ(menu_text(GetSubMenu(menu, 3), 1), "AL");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 3), 1), 64538u);
  // The refill above gave out the numbers a 64536, a1 64537 and al 64538, and this message relies
  // on them: the frame turns the id back into its favorite and selects it.
  SendMessageA(frame->window, WM_COMMAND, 64538, 0);
  favorites_ctrl& tree = *frame->favorites();
  EXPECT_EQ(tree.caret_caption(), "AL");
  DestroyMenu(menu);
}

}  // namespace
}  // namespace viewertest
