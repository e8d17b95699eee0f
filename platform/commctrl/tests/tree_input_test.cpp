// The tree view's geometry and input: text rectangles and hit tests, clicks,
// double clicks, buttons and keys that select, open and close, scrolling by
// the wheel, the keys and the bar, and the context menu by mouse and keys.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tree_test_util.h"

using namespace tvtest;

namespace {

// Builds a small tree: Alpha with the children One and Two, then Beta and Gamma, all closed. The
// tree gets the focus so that keys reach it, and the recording is cleared last so that tests count
// only what they cause themselves.
class TreeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    parent = make_parent();
    tree = make_tree(parent, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    a = insert(tree, TVI_ROOT, "Alpha");
    a1 = insert(tree, a, "One");
    a2 = insert(tree, a, "Two");
    b = insert(tree, TVI_ROOT, "Beta");
    c = insert(tree, TVI_ROOT, "Gamma");
    SetFocus(tree);
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  void click_at(POINT p) { hbtest::click(tree, p); }
  void press(UINT vk, unsigned mods = hbtest::no_modifiers) { hbtest::press(vk, mods); }
  // The tree answers a hit test twice, by its return value and in the record. Both must name the
  // same item, and the part that was hit comes back through flags.
  HTREEITEM hit(POINT p, UINT* flags) {
    TVHITTESTINFO hi{};
    hi.pt = p;
    auto h = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    EXPECT_EQ(h, hi.hItem);
    *flags = hi.flags;
    return h;
  }
  HWND parent = nullptr, tree = nullptr;
  HTREEITEM a{}, a1{}, a2{}, b{}, c{};
};

TEST_F(TreeInput, TextRectanglesFollowLevelsAndImages) {
  expand(tree, a, TVE_EXPAND);
  RECT ra = item_rect(tree, a), r1 = item_rect(tree, a1), r2 = item_rect(tree, a2);
  EXPECT_EQ(r1.left - ra.left, 19);  // one level in
  EXPECT_EQ(r1.top, ra.bottom);
  EXPECT_EQ(r2.top, r1.bottom);
  EXPECT_GT(ra.right - ra.left, 20);
  // FALSE asks for the whole row and not just the text, so it spans the tree's full width from 0.
  RECT row = item_rect(tree, a1, FALSE);
  EXPECT_EQ(row.left, 0);
  EXPECT_EQ(row.right, 300);
  EXPECT_EQ(row.top, r1.top);
  // A collapsed item's children have no row.
  expand(tree, a, TVE_COLLAPSE);
  EXPECT_EQ(item_rect(tree, a1).left, -1);
  // Images of the normal list take their width (and a gap) before the label.
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(il));
  // The label moves right by the image's 16 pixels and a gap of 3.
  EXPECT_EQ(item_rect(tree, a).left - ra.left, 19);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), il);
  // The list is detached before it is destroyed, so the tree is not left with a handle to a dead
  // list.
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(il);
}

TEST_F(TreeInput, HitTestsNameThePartsOfARow) {
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(il));
  // Measured after the image list is set, because the images push the labels to the right. Each
  // image column is 19 wide, so 10 left of the label is the image and 29 left, which is 19 + 10,
  // is the button's column.
  RECT ra = item_rect(tree, a), rb = item_rect(tree, b), rc = item_rect(tree, c);
  int mid = (ra.top + ra.bottom) / 2;
  struct probe {
    POINT pt;
    HTREEITEM item;
    UINT flags;
  };
  const probe probes[] = {
      {middle(ra), a, TVHT_ONITEMLABEL},
      {POINT{ra.right + 5, mid}, a, TVHT_ONITEMRIGHT},
      {POINT{ra.left - 10, mid}, a, TVHT_ONITEMICON},
      {POINT{ra.left - 29, mid}, a, TVHT_ONITEMBUTTON},  // the column left of the image
      {POINT{rb.left - 29, middle(rb).y}, b, TVHT_ONITEMINDENT},  // no children, no button
      {POINT{10, rc.bottom + 3}, nullptr, TVHT_NOWHERE},
      {POINT{-4, mid}, nullptr, TVHT_TOLEFT},
      {POINT{10, 400}, nullptr, TVHT_BELOW},
      {POINT{400, -3}, nullptr, TVHT_TORIGHT | TVHT_ABOVE},
  };
  for (const auto& p : probes) {
    UINT flags = 0;
    // Items are compared by their labels so that a failure prints names and not handles.
    EXPECT_EQ(label(tree, hit(p.pt, &flags)), label(tree, p.item)) << p.pt.x << "," << p.pt.y;
    EXPECT_EQ(flags, p.flags) << p.pt.x << "," << p.pt.y;
  }
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(il);
}

TEST_F(TreeInput, ClicksButtonsDoubleClicksAndArrowsOpenCloseAndMove) {
  RECT ra = item_rect(tree, a);
  // This tree has no images, so the button's column lies directly to the left of the label.
  POINT button{ra.left - 10, middle(ra).y};
  struct step {
    const char* what;
    std::function<void()> act;
    HTREEITEM caret_after;
    bool a_open_after;
  };
  const step steps[] = {
      {"button opens", [&] { click_at(button); }, nullptr, true},
      {"button closes", [&] { click_at(button); }, nullptr, false},
      {"click selects", [&] { click_at(middle(ra)); }, a, false},
      {"double click opens", [&] { hbtest::double_click(tree, middle(ra)); }, a, true},
      {"double click closes", [&] { hbtest::double_click(tree, middle(ra)); }, a, false},
      {"Right opens", [&] { press(VK_RIGHT); }, a, true},
      {"Right enters", [&] { press(VK_RIGHT); }, a1, true},
      {"Down", [&] { press(VK_DOWN); }, a2, true},
      {"Left climbs", [&] { press(VK_LEFT); }, a, true},
      {"Left closes", [&] { press(VK_LEFT); }, a, false},
      {"End", [&] { press(VK_END); }, c, false},
      {"Up", [&] { press(VK_UP); }, b, false},
      {"Home", [&] { press(VK_HOME); }, a, false},
      {"Page Down", [&] { press(VK_NEXT); }, c, false},
  };
  // Counts the times Alpha is expected to change between open and closed. The notifications must
  // match it after every step, so a key that only moves the caret may not send one.
  int expansions = 0;
  // Each step starts from where the one before it ended. Right first opens Alpha and only then
  // enters One, and Left first climbs from Two to Alpha and only then closes it. The steps cannot
  // be reordered or run alone.
  for (const auto& s : steps) {
    bool was_open = expanded(tree, a);
    s.act();
    EXPECT_EQ(label(tree, caret(tree)), label(tree, s.caret_after)) << s.what;
    EXPECT_EQ(expanded(tree, a), s.a_open_after) << s.what;
    if (was_open != s.a_open_after) ++expansions;
    EXPECT_EQ(recording().notifications(TVN_ITEMEXPANDEDA).size(), static_cast<size_t>(expansions)) << s.what;
  }
  auto changes = recording().notifications(TVN_SELCHANGEDA);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front().as<NMTREEVIEWA>().action, static_cast<UINT>(TVC_BYMOUSE));
  EXPECT_EQ(changes.back().as<NMTREEVIEWA>().action, static_cast<UINT>(TVC_BYKEYBOARD));
  auto keys = recording().notifications(TVN_KEYDOWN);
  // The steps from "Right opens" to "Page Down" press nine keys, and each press is reported once.
  ASSERT_EQ(keys.size(), 9u);
  EXPECT_EQ(keys.front().as<NMTVKEYDOWN>().wVKey, VK_RIGHT);
}

// Items that only say they have children show a button; the parent fills
// them as they open, by the button, a double click, Right or the keypad's +.
TEST_F(TreeInput, ItemsThatSayTheyHaveChildrenAreFilledAsTheyOpen) {
  // Sets only the count the item claims to have. No child is inserted, so the tree has to show a
  // button on the parent's word.
  auto says_children = [&](HTREEITEM item, int count) {
    TVITEMA it{};
    it.mask = TVIF_HANDLE | TVIF_CHILDREN;
    it.hItem = item;
    it.cChildren = count;
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  };
  // Decides by a hit test left of the label: the same spot reports the indent when the item has no
  // button.
  auto shows_button = [&](HTREEITEM item) {
    RECT r = item_rect(tree, item);
    UINT flags = 0;
    hit(POINT{r.left - 10, middle(r).y}, &flags);
    return flags == TVHT_ONITEMBUTTON;
  };
  std::vector<std::string> asked;
  recording().answer_notification(TVN_ITEMEXPANDINGA, [&](NMHDR* hdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
    asked.push_back(label(tree, nm->itemNew.hItem) + (nm->action == TVE_EXPAND ? " opens" : " closes"));
    // Beta gets a child as it first opens; Gamma gets none.
    if (nm->action == TVE_EXPAND && nm->itemNew.hItem == b && !next(tree, b, TVGN_CHILD)) insert(tree, b, "Beta One");
    *result = FALSE;
    // The FALSE in the result lets the item open or close, while this return value says that the
    // notification has been answered.
    return true;
  });
  says_children(b, 1);
  says_children(c, 1);
  EXPECT_TRUE(shows_button(b));
  EXPECT_TRUE(shows_button(c));
  struct step {
    const char* what;
    std::function<void()> act;
    bool b_open_after;
  };
  const step steps[] = {
      {"button", [&] { click_at(POINT{item_rect(tree, b).left - 10, middle(item_rect(tree, b)).y}); }, true},
      {"keypad -", [&] { select(tree, b), press(VK_SUBTRACT); }, false},
      {"double click", [&] { hbtest::double_click(tree, middle(item_rect(tree, b))); }, true},
      {"Left", [&] { press(VK_LEFT); }, false},
      {"Right", [&] { press(VK_RIGHT); }, true},
      {"keypad - again", [&] { press(VK_SUBTRACT); }, false},
      {"keypad +", [&] { press(VK_ADD); }, true},
  };
  // Each of the seven steps turns Beta's state around, so the parent is asked seven times. The
  // child is inserted only while there is none, so Beta still has exactly one after it has been
  // opened four times. The first keypad step selects Beta, since a click on the button does not
  // move the caret.
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(expanded(tree, b), s.b_open_after) << s.what;
    EXPECT_EQ(children(tree, b), std::vector<std::string>{"Beta One"}) << s.what;
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Beta opens", "Beta closes", "Beta opens", "Beta closes", "Beta opens",
                                             "Beta closes", "Beta opens"}));
  // Opening Gamma brings nothing: its button goes.
  select(tree, c);
  press(VK_RIGHT);
  EXPECT_FALSE(expanded(tree, c));
  EXPECT_FALSE(shows_button(c));
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_CHILDREN;
  it.hItem = c;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  // The claim itself is corrected: after an opening that brought no children, the count of 1 set
  // above reads 0.
  EXPECT_EQ(it.cChildren, 0);
  // A parent that refuses keeps the item closed.
  recording().answer_notification(TVN_ITEMEXPANDINGA, [](NMHDR*, LRESULT* result) { return *result = TRUE, true; });
  // Beta is still open from the last step, so Left asks to close it. The same notification covers
  // both directions, and a refusal leaves the item as it was.
  select(tree, b);
  press(VK_LEFT);
  EXPECT_TRUE(expanded(tree, b));
}

TEST_F(TreeInput, WheelKeysAndBarScrollByRows) {
  // Deleting TVI_ROOT empties the whole tree, so the 60 items added next are its only rows.
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 60; ++i) items.push_back(insert(tree, TVI_ROOT, ("item " + std::to_string(i)).c_str()));
  HbPumpMessages();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
  RECT cr{};
  GetClientRect(tree, &cr);
  // The division drops a partly visible last row: only whole rows count as a page.
  int rows = static_cast<int>(cr.bottom) / (item_rect(tree, items[0]).bottom - item_rect(tree, items[0]).top);
  // The bar counts rows from 0, so 60 items give a maximum of 59.
  EXPECT_EQ(si.nMax, 59);
  EXPECT_EQ(si.nPage, static_cast<UINT>(rows));
  auto first_visible = [&] { return next(tree, nullptr, TVGN_FIRSTVISIBLE); };
  struct step {
    const char* what;
    std::function<void()> act;
    int top_after;
  };
  const step steps[] = {
      {"wheel down", [&] { HbInputWheel(-WHEEL_DELTA, hbtest::screen_point(tree, {50, 50}).x, hbtest::screen_point(tree, {50, 50}).y); HbPumpMessages(); }, 3},
      {"line down", [&] { SendMessageA(tree, WM_VSCROLL, SB_LINEDOWN, 0); }, 4},
      {"page up", [&] { SendMessageA(tree, WM_VSCROLL, SB_PAGEUP, 0); }, 0},
      {"End", [&] { press(VK_END); }, 60 - rows},
      {"bar's up arrow", [&] { hbtest::click(tree, POINT{cr.right + 5, 3}); }, 59 - rows},
      {"Home", [&] { press(VK_HOME); }, 0},
      {"ensure visible", [&] { SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[30])); }, 31 - rows},
  };
  // The steps follow on from each other. One wheel notch moves 3 rows, a line makes 4, and a page
  // up stops at 0. If 15 rows fit, End puts item 45 on top and the arrow 44. Making item 30
  // visible from the top scrolls only until it is the last whole row, so item 16 comes first.
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(label(tree, first_visible()), label(tree, items[static_cast<size_t>(s.top_after)])) << s.what;
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), s.top_after) << s.what;
  }
}

TEST_F(TreeInput, ContextMenuByMouseAndByKeyboard) {
  select(tree, a);
  // Selecting Alpha caused notifications of its own, which would mix with those of the click.
  recording().clear();
  RECT rb = item_rect(tree, b);
  hbtest::click(tree, middle(rb), VK_RBUTTON);
  EXPECT_EQ(caret(tree), a);  // a right click leaves the caret
  ASSERT_EQ(recording().notifications(NM_RCLICK).size(), 1u);
  auto menus = recording().received(WM_CONTEXTMENU, parent);
  ASSERT_EQ(menus.size(), 1u);
  // WM_CONTEXTMENU carries screen coordinates, so the clicked point is converted before it is
  // compared.
  POINT at = hbtest::screen_point(tree, middle(rb));
  EXPECT_EQ(reinterpret_cast<HWND>(menus[0].wparam), tree);
  EXPECT_EQ(GET_X_LPARAM(menus[0].lparam), at.x);
  EXPECT_EQ(GET_Y_LPARAM(menus[0].lparam), at.y);
  // A parent that takes the click itself gets no menu request.
  recording().answer_notification(NM_RCLICK, [](NMHDR*, LRESULT* r) { return *r = 1, true; });
  // Clears the first click's menu request, so the count of 0 below speaks for the second click
  // alone.
  recording().clear();
  hbtest::click(tree, middle(rb), VK_RBUTTON);
  EXPECT_EQ(recording().count(WM_CONTEXTMENU, parent), 0u);
  // From the keyboard the place is -1, -1: at the caret.
  for (auto key : {std::pair<UINT, unsigned>{VK_F10, hbtest::with_shift}, {VK_APPS, hbtest::no_modifiers}}) {
    recording().clear();
    press(key.first, key.second);
    menus = recording().received(WM_CONTEXTMENU, parent);
    ASSERT_EQ(menus.size(), 1u) << key.first;
    // These macros read signed 16-bit halves, which is what turns the stored value into -1 and not
    // 65535.
    EXPECT_EQ(GET_X_LPARAM(menus[0].lparam), -1);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lparam), -1);
  }
}

TEST_F(TreeInput, AClientEdgeAddedLaterTakesItsPlace) {
  RECT before{}, after{};
  GetClientRect(tree, &before);
  SetWindowLongPtrA(tree, GWL_EXSTYLE, GetWindowLongPtrA(tree, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  GetClientRect(tree, &after);
  // The edge takes 2 pixels on each side, so 4 in each direction. No SetWindowPos follows the
  // style change: the new client size must show at once.
  EXPECT_EQ(after.right, before.right - 4);
  EXPECT_EQ(after.bottom, before.bottom - 4);
}

TEST_F(TreeInput, FullRowSelectionTakesClicksBesideTheLabelInTreesWithoutLines) {
  const struct {
    DWORD style;
    bool selects;
  } cases[] = {{TVS_FULLROWSELECT, true},
               {TVS_FULLROWSELECT | TVS_HASLINES, false},  // lines turn the style off
               {0, false}};
  // The caret is put on the first item each time. A click 40 pixels right of the second label then
  // moves it only if the whole row counts as the item.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    HWND t = make_tree(parent, c.style | TVS_SHOWSELALWAYS, 300, 240, 1005);
    HTREEITEM first = insert(t, TVI_ROOT, "Favorites");
    HTREEITEM second = insert(t, TVI_ROOT, "Rules");
    select(t, first);
    RECT label = item_rect(t, second);
    hbtest::click(t, POINT{label.right + 40, middle(label).y});
    EXPECT_EQ(caret(t), c.selects ? second : first);
    // The next round creates its tree with the same id, so this one has to go first.
    DestroyWindow(t);
  }
}

TEST_F(TreeInput, InfoTipsAskTheParentForTheItemUnderTheMouse) {
  // Switches the clock back in its destructor, so that real time returns even when a failed
  // assertion leaves the test early.
  struct virtual_clock {
    virtual_clock() { HbClockSetVirtual(TRUE); }
    ~virtual_clock() { HbClockSetVirtual(FALSE); }
  } clock;
  // At 120 pixels the tree is too narrow for the long label, so that label is cut and arrives
  // filled in.
  HWND t = make_tree(parent, TVS_INFOTIP | TVS_FULLROWSELECT, 120, 240, 1005);
  insert(t, TVI_ROOT, "Rules");
  HTREEITEM wide = insert(t, TVI_ROOT, "Rules of the connections log", TVI_LAST, 42);
  struct asked {
    HTREEITEM item;
    LPARAM param;
    std::string text;
  };
  std::vector<asked> asks;
  recording().answer_notification(TVN_GETINFOTIPA, [&](NMHDR* h, LRESULT*) {
    auto* it = reinterpret_cast<NMTVGETINFOTIPA*>(h);
    asks.push_back({it->hItem, it->lParam, it->pszText});
    // Appends within the tree's buffer. The count leaves out the text already there and one place
    // for the terminator.
    std::strncat(it->pszText, " (2 rules)", static_cast<size_t>(it->cchTextMax) - std::strlen(it->pszText) - 1);
    return false;
  });
  HbPumpMessages();
  RECT label = item_rect(t, wide);
  hbtest::move_mouse(t, POINT{label.left + 5, middle(label).y});
  HbClockAdvance(GetDoubleClickTime());
  HbPumpMessages();
  // The label does not fit: it comes filled in for the parent to add to.
  ASSERT_EQ(asks.size(), 1u);
  // The handle and the 42 given at insertion show that the tree passes both the item and the
  // parent's own data.
  EXPECT_EQ(asks[0].item, wide);
  EXPECT_EQ(asks[0].param, 42);
  EXPECT_EQ(asks[0].text, "Rules of the connections log");
  HWND tip = FindWindowA(TOOLTIPS_CLASSA, nullptr);
  ASSERT_TRUE(tip);
  EXPECT_TRUE(IsWindowVisible(tip));
  char buf[80] = {};
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = t;
  // The tree is the tool's window and, as a number, also its id, so both must be given to find the
  // text.
  ti.uId = reinterpret_cast<UINT_PTR>(t);
  ti.lpszText = buf;
  SendMessageA(tip, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "Rules of the connections log (2 rules)");
  DestroyWindow(t);
}

}  // namespace
