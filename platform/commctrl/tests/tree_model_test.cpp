// The tree view's items through its messages: inserting in every place,
// the walks, deleting with descendants, reading and changing items, sorting
// one level, expanding and the caret, with the notifications they send.
#include <gtest/gtest.h>

#include "tree_test_util.h"

using namespace tvtest;

namespace {

// Gives the tests one small tree of six items in three levels, nothing selected or expanded, and a
// recording that starts empty. Tests may change the tree freely, since gtest builds a new fixture
// object and runs SetUp again for the next one.
class TreeModel : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = make_parent();
    tree = make_tree(parent, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    // A { A1, A2 { A21 } }, B, C
    a = insert(tree, TVI_ROOT, "A");
    a1 = insert(tree, a, "A1");
    a2 = insert(tree, a, "A2");
    a21 = insert(tree, a2, "A21");
    b = insert(tree, TVI_ROOT, "B");
    // A null parent means the top level just as TVI_ROOT does; C has to come out as the sibling
    // after B.
    c = insert(tree, nullptr, "C");
    // Pump first, then clear: messages still waiting from the creation and the inserts are handled
    // before the recording is emptied, so the notice counts in the tests start at zero.
    HbPumpMessages();
    recording().clear();
  }
  // Destroying the parent destroys the tree with it, as a child window.
  void TearDown() override { DestroyWindow(parent); }
  HWND parent = nullptr, tree = nullptr;
  HTREEITEM a{}, a1{}, a2{}, a21{}, b{}, c{};
};

// Steps through the fixed tree one relation at a time. The table covers the ends too: no next
// sibling after A2 or C, no parent above A, no child below B, and no caret because nothing was
// selected yet. A null start and TVI_ROOT both lead to the first top-level item.
TEST_F(TreeModel, WalksFollowTheTree) {
  struct walk {
    HTREEITEM from;
    UINT code;
    HTREEITEM want;
  };
  const walk walks[] = {
      {nullptr, TVGN_ROOT, a},  {a, TVGN_CHILD, a1},   {a1, TVGN_NEXT, a2},     {a2, TVGN_NEXT, nullptr},
      {a21, TVGN_PARENT, a2},   {a, TVGN_PARENT, nullptr}, {c, TVGN_NEXT, nullptr}, {b, TVGN_PREVIOUS, a},
      {nullptr, TVGN_CHILD, a}, {TVI_ROOT, TVGN_CHILD, a}, {b, TVGN_CHILD, nullptr}, {nullptr, TVGN_CARET, nullptr},
  };
  // Compares labels, not handles, so a failure prints names; that works because the six labels
  // differ from one another.
  for (const auto& w : walks) EXPECT_EQ(label(tree, next(tree, w.from, w.code)), label(tree, w.want)) << label(tree, w.from) << " code " << w.code;
  // The count takes in items under collapsed parents: three at the top, A1 and A2, and A21.
  EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(children(tree, nullptr), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TreeModel, InsertsGoWhereTheyAreAsked) {
  HTREEITEM p = insert(tree, TVI_ROOT, "P");
  insert(tree, p, "m");
  struct place {
    HTREEITEM after;
    const char* text;
  };
  // The handle of "m" is fetched before the table is built, because one row uses it as the place
  // to insert after.
  HTREEITEM m = next(tree, p, TVGN_CHILD);
  // The rows build on one another. From "m" the list grows to first, m; then first, m, last; then
  // first, m, mm, last. "k" passes "first" and stops before "m", although "last" further on shows
  // that the list is not sorted as a whole.
  const place places[] = {{TVI_FIRST, "first"}, {TVI_LAST, "last"}, {m, "mm"}, {TVI_SORT, "k"}, {a, "foreign"}};
  for (const auto& pl : places) ASSERT_TRUE(insert(tree, p, pl.text, pl.after)) << pl.text;
  // TVI_SORT goes before the first greater label; an item of another
  // parent as the place puts it at the end.
  EXPECT_EQ(children(tree, p), (std::vector<std::string>{"first", "k", "m", "mm", "last", "foreign"}));
  // A parent handle that the tree never gave out is refused with a null result.
  EXPECT_FALSE(insert(tree, reinterpret_cast<HTREEITEM>(0x1234), "nowhere"));
}

TEST_F(TreeModel, DeletingTakesTheDescendantsAndRootEmptiesTheTree) {
  ASSERT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a2)));
  // Six items less A2 and its child A21 leave four.
  EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(label(tree, a21), "<invalid>");
  // A1 was followed by A2, so its next link has to end in null once A2 is gone.
  EXPECT_EQ(next(tree, a1, TVGN_NEXT), nullptr);
  EXPECT_FALSE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a2)));  // gone already
  // TVI_ROOT as the item to delete means the whole content. The insert at the end shows that the
  // emptied tree can still be filled.
  ASSERT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(next(tree, nullptr, TVGN_ROOT), nullptr);
  EXPECT_TRUE(insert(tree, TVI_ROOT, "again"));
}

TEST_F(TreeModel, ItemsReadBackWhatWasSet) {
  TVITEMA set{};
  set.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  set.hItem = a1;
  set.pszText = const_cast<LPSTR>("renamed");
  set.lParam = 77;
  set.iImage = 3;
  set.iSelectedImage = 4;
  set.state = TVIS_BOLD;
  // The mask limits the change to the bold bit; state bits outside it keep their values.
  set.stateMask = TVIS_BOLD;
  ASSERT_TRUE(SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
  // Room for three characters and the terminator, shorter than "renamed" on purpose.
  char buf[4] = {};
  TVITEMA got{};
  got.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN;
  got.hItem = a1;
  got.pszText = buf;
  got.cchTextMax = sizeof buf;
  // Asks for the low sixteen state bits, so the comparison with TVIS_BOLD below also proves that
  // A1 is neither selected nor expanded.
  got.stateMask = 0xFFFF;
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_STREQ(buf, "ren");  // cut to the buffer, terminated
  EXPECT_EQ(got.lParam, 77);
  EXPECT_EQ(got.iImage, 3);
  EXPECT_EQ(got.iSelectedImage, 4);
  EXPECT_EQ(got.state, static_cast<UINT>(TVIS_BOLD));
  EXPECT_EQ(got.cChildren, 0);
  // The expanded bit set through TVM_SETITEMA opens the item without a word.
  set.mask = TVIF_HANDLE | TVIF_STATE;
  set.hItem = a2;
  set.state = TVIS_EXPANDED;
  set.stateMask = TVIS_EXPANDED;
  SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
  EXPECT_TRUE(expanded(tree, a2));
  EXPECT_TRUE(recording().notifications(TVN_ITEMEXPANDEDA).empty());
  TVITEMA bad{};
  bad.mask = TVIF_TEXT;
  bad.hItem = reinterpret_cast<HTREEITEM>(0x42);
  EXPECT_FALSE(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&bad)));
}

TEST_F(TreeModel, SortingOrdersOneLevelByLabel) {
  HTREEITEM p = insert(tree, TVI_ROOT, "P");
  // The order given tells the rules apart: by byte value "Gamma" would come before "beta" and
  // "Alpha" before "alpha". The children go in as z, y, so a sort reaching down a level would
  // show.
  for (const char* t : {"beta", "Gamma", "alpha", "Alpha"}) {
    HTREEITEM k = insert(tree, p, t);
    insert(tree, k, "z");
    insert(tree, k, "y");
  }
  // The sort is asked for with TRUE in wParam, and the grandchildren must still keep their order.
  ASSERT_TRUE(SendMessageA(tree, TVM_SORTCHILDREN, TRUE, reinterpret_cast<LPARAM>(p)));
  // Without regard to case, equal labels keep their order; the level below stays.
  EXPECT_EQ(children(tree, p), (std::vector<std::string>{"alpha", "Alpha", "beta", "Gamma"}));
  EXPECT_EQ(children(tree, next(tree, p, TVGN_CHILD)), (std::vector<std::string>{"z", "y"}));
  // Added after P, "0" has to move from the end to the front when the top level is sorted.
  insert(tree, TVI_ROOT, "0");
  SendMessageA(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(children(tree, nullptr), (std::vector<std::string>{"0", "A", "B", "C", "P"}));
}

TEST_F(TreeModel, SortingLabelsThatShareALongBeginningOrdersThemAsWholeLabels) {
  // Labels alike for more than eight bytes past their common beginning,
  // ending inside it, differing only in case, and equal.
  const std::vector<std::string> given = {
      "Rule for host 10.0.0.1 port 80", "rule for host 10.0.0.1 port 8",   "rule for host 10.0.0.1 port 443",
      "rule for host 10.0.0.1",         "RULE FOR HOST 10.0.0.1 PORT 80", "rule for host 10.0.0.1 port 80",
      "rule for host 10.0.0.12",        "rule for host 10.0.0.1 port 80 udp", "rule for host 9"};
  HTREEITEM p = insert(tree, TVI_ROOT, "P");
  for (const auto& t : given) insert(tree, p, t.c_str());
  ASSERT_TRUE(SendMessageA(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(p)));
  EXPECT_EQ(children(tree, p), (std::vector<std::string>{
                                   "rule for host 10.0.0.1", "rule for host 10.0.0.1 port 443",
                                   "rule for host 10.0.0.1 port 8", "Rule for host 10.0.0.1 port 80",
                                   "RULE FOR HOST 10.0.0.1 PORT 80", "rule for host 10.0.0.1 port 80",
                                   "rule for host 10.0.0.1 port 80 udp", "rule for host 10.0.0.12",
                                   "rule for host 9"}));
}

TEST_F(TreeModel, ExpandingByMessageTellsTheParentEachTime) {
  struct step {
    HTREEITEM item;
    UINT code;
    bool result;
    bool open_after;
    int notices;  // TVN_ITEMEXPANDEDA so far
  };
  // The steps share one tree, so each starts from the state the last one left. Expanding an open
  // item succeeds but adds no notice, hence 1 twice; B has nothing to open, so it fails and the
  // count stays at 5.
  const step steps[] = {
      {a, TVE_EXPAND, true, true, 1},   {a, TVE_EXPAND, true, true, 1},     {a, TVE_COLLAPSE, true, false, 2},
      {a, TVE_TOGGLE, true, true, 3},   {a, TVE_TOGGLE, true, false, 4},    {a, TVE_EXPAND, true, true, 5},
      {b, TVE_EXPAND, false, false, 5},  // no children
  };
  for (const auto& s : steps) {
    EXPECT_EQ(expand(tree, s.item, s.code), s.result) << label(tree, s.item) << " " << s.code;
    EXPECT_EQ(expanded(tree, s.item), s.open_after);
    EXPECT_EQ(recording().notifications(TVN_ITEMEXPANDEDA).size(), static_cast<size_t>(s.notices));
  }
  auto notes = recording().notifications(TVN_ITEMEXPANDEDA);
  std::vector<UINT> actions;
  for (const auto& n : notes) actions.push_back(n.as<NMTREEVIEWA>().action);
  // A toggle is reported as what it did, TVE_EXPAND or TVE_COLLAPSE, never as TVE_TOGGLE.
  EXPECT_EQ(actions, (std::vector<UINT>{TVE_EXPAND, TVE_COLLAPSE, TVE_EXPAND, TVE_COLLAPSE, TVE_EXPAND}));
  auto last = notes.back().as<NMTREEVIEWA>();
  EXPECT_EQ(last.itemNew.hItem, a);
  EXPECT_TRUE(last.itemNew.state & TVIS_EXPANDED);
}

TEST_F(TreeModel, SelectingOpensTheWayAndTellsOldAndNew) {
  select(tree, a21);
  EXPECT_EQ(caret(tree), a21);
  EXPECT_TRUE(expanded(tree, a) && expanded(tree, a2));
  // The ancestors open from the outside in, A before A2.
  EXPECT_EQ(new_items_of(tree, TVN_ITEMEXPANDEDA), (std::vector<std::string>{"A", "A2"}));
  select(tree, a21);  // no change, no notice
  select(tree, b);
  auto notes = recording().notifications(TVN_SELCHANGEDA);
  ASSERT_EQ(notes.size(), 2u);
  auto second = notes[1].as<NMTREEVIEWA>();
  // TVC_UNKNOWN marks a change made by message, not by the mouse or a key.
  EXPECT_EQ(second.action, static_cast<UINT>(TVC_UNKNOWN));
  EXPECT_EQ(second.itemOld.hItem, a21);
  EXPECT_EQ(second.itemNew.hItem, b);
  EXPECT_TRUE(state_of(tree, b, TVIS_SELECTED) & TVIS_SELECTED);
  EXPECT_FALSE(state_of(tree, a21, TVIS_SELECTED) & TVIS_SELECTED);
}

TEST_F(TreeModel, TheCaretMovesOutOfWhatCloseOrGoes) {
  struct step {
    const char* what;
    HTREEITEM selected;
    HTREEITEM collapse;  // or null
    HTREEITEM removed;   // or null
    HTREEITEM caret_after;
  };
  // The order of the rows matters, since deletions last: A1 goes in the second and A21 in the
  // third. The caret passes to the next sibling if there is one, else to the parent; when A goes
  // with A2 inside it, the caret lands on B, the next sibling of A.
  const step steps[] = {
      {"collapse above the caret", a21, a, nullptr, a},
      {"delete the caret with a next sibling", a1, nullptr, a1, a2},
      {"delete the last child", a21, nullptr, a21, a2},
      {"delete the caret's ancestor", a2, nullptr, a, b},
  };
  for (const auto& s : steps) {
    select(tree, s.selected);
    // Cleared after selecting, so the check at the end of the step sees just the notice for the
    // forced move, and exactly one of them.
    recording().clear();
    if (s.collapse) expand(tree, s.collapse, TVE_COLLAPSE);
    if (s.removed) SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(s.removed));
    EXPECT_EQ(caret(tree), s.caret_after) << s.what;
    EXPECT_EQ(new_items_of(tree, TVN_SELCHANGEDA), std::vector<std::string>{label(tree, s.caret_after)}) << s.what;
  }
}

}  // namespace
