// Mouse and keyboard: selection with Shift and Ctrl, check boxes by click
// and Space, click notifications, navigation keys, type-ahead, scroll bars.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include "lv_test_util.h"

using namespace lvtest;

namespace {

// Feeds simulated mouse and keyboard input to a list view and checks what becomes selected,
// focused, checked or scrolled, and what the parent is told. Input is queued first and takes
// effect when messages are pumped, so the helpers finish pumping before a test reads any state.
// Click points come from the rectangles the list reports, which keeps them right when rows have
// scrolled. The fixture has 30 rows and clears the recording at the end of SetUp.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    parent = make_parent(400, 300);
    list = make_list(parent, LVS_REPORT);
    add_column(list, 0, "Name", 100);
    add_column(list, 1, "Size", 60);
    // The first letter repeats after 26 rows: row 3 is "ditem3" and row 29 is "ditem29", as 29 %
    // 26 is 3. The type-ahead test needs this pair.
    for (int i = 0; i < 30; ++i) add_item(list, i, (std::string(1, static_cast<char>('a' + i % 26)) + "item" + std::to_string(i)).c_str(), i);
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  // Clicks the middle of an item's label (or a sub-item).
  void click(int i, int sub = 0, UINT button = VK_LBUTTON) {
    // For column 0 the label is used, because the bounds of sub-item 0 cover the whole row.
    RECT r = sub == 0 ? item_rect(list, i, LVIR_LABEL) : subitem_rect(list, i, sub, LVIR_BOUNDS);
    hbtest::click(list, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, button);
  }
  // The key is down and processed before fn runs and is released afterwards. Without the release,
  // later clicks would still count as Shift or Ctrl clicks.
  void with_key(UINT vk, std::function<void()> fn) {
    HbInputKey(vk, TRUE);
    HbPumpMessages();
    fn();
    HbInputKey(vk, FALSE);
    HbPumpMessages();
  }
  void press(UINT vk) {
    HbInputKeyPress(vk);
    HbPumpMessages();
  }
  std::vector<int> selected() {
    std::vector<int> out;
    // The search begins after the given index, so -1 starts at row 0 and each hit is the next
    // start. The loop ends on -1, which leaves the rows in ascending order.
    for (int i = -1; (i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) out.push_back(i);
    return out;
  }
  int focused() { return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)); }
  HWND parent = nullptr, list = nullptr;
};

TEST_F(Input, ClickCtrlClickShiftClick) {
  click(2);
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(selected(), (std::vector<int>{2}));
  EXPECT_EQ(focused(), 2);
  // The selection mark is the anchor from which Shift extends a range.
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 2);
  with_key(VK_CONTROL, [&] { click(5); });
  EXPECT_EQ(selected(), (std::vector<int>{2, 5}));
  // A second Ctrl click on row 2 takes it out again and leaves row 5 alone.
  with_key(VK_CONTROL, [&] { click(2); });
  EXPECT_EQ(selected(), (std::vector<int>{5}));
  click(3);
  // The plain click on 3 set a new anchor, so the range is 3 to 6.
  with_key(VK_SHIFT, [&] { click(6); });
  EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(focused(), 6);
  with_key(VK_SHIFT, [&] { click(1); });  // the anchor stays at 3
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  // A click below the items clears the selection.
  RECT cr{};
  GetClientRect(list, &cr);
  // With 30 rows no empty space is left below the items. Removing row 5 again and again keeps the
  // first five, and rows 1 to 3 stay selected until the click.
  SendMessageA(list, LVM_DELETEITEM, 29, 0);
  while (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 5) SendMessageA(list, LVM_DELETEITEM, 5, 0);
  hbtest::click(list, {50, cr.bottom - 5});
  EXPECT_TRUE(selected().empty());
}

TEST_F(Input, SingleSelectionKeepsOneItem) {
  SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | LVS_SINGLESEL);
  click(2);
  // With this style, neither Ctrl nor Shift extends the selection; each click replaces it, and row
  // 7 was the last.
  with_key(VK_CONTROL, [&] { click(4); });
  with_key(VK_SHIFT, [&] { click(7); });
  EXPECT_EQ(selected(), (std::vector<int>{7}));
}

TEST_F(Input, ClickNotificationsCarryItemAndSubItem) {
  click(4, 1);
  auto clicks = notes_of(NM_CLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].as<NMITEMACTIVATE>().iItem, 4);
  // The column is reported even without full-row select.
  EXPECT_EQ(clicks[0].as<NMITEMACTIVATE>().iSubItem, 1);
  RECT r = item_rect(list, 3, LVIR_LABEL);
  hbtest::double_click(list, {r.left + 10, r.top + 5});
  auto dbl = notes_of(NM_DBLCLK);
  ASSERT_EQ(dbl.size(), 1u);
  EXPECT_EQ(dbl[0].as<NMITEMACTIVATE>().iItem, 3);
  recording().clear();
  click(6, 0, VK_RBUTTON);
  auto right = notes_of(NM_RCLICK);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].as<NMITEMACTIVATE>().iItem, 6);
  EXPECT_EQ(selected(), (std::vector<int>{6}));
  // One right click both selects the row and makes the parent receive a context menu message.
  EXPECT_EQ(recording().count(WM_CONTEXTMENU, parent), 1u);
}

TEST_F(Input, KeyboardNavigationTable) {
  click(5);
  int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // The rows run in order and build on each other, starting with row 5 selected and focused. Shift
  // and Down extends from the anchor at 5, and Shift and Up shrinks the range again. A new row in
  // the middle changes what the later ones expect.
  struct row {
    UINT key;
    UINT modifier;  // 0, VK_SHIFT or VK_CONTROL
    int focus;
    std::vector<int> sel;
  } rows[] = {
      {VK_DOWN, 0, 6, {6}},
      {VK_UP, 0, 5, {5}},
      {VK_DOWN, VK_SHIFT, 6, {5, 6}},
      {VK_DOWN, VK_SHIFT, 7, {5, 6, 7}},
      {VK_UP, VK_SHIFT, 6, {5, 6}},
      {VK_DOWN, VK_CONTROL, 7, {5, 6}},  // the focus moves alone
      {VK_SPACE, VK_CONTROL, 7, {5, 6, 7}},
      {VK_HOME, 0, 0, {0}},
      {VK_NEXT, 0, page - 1, {page - 1}},
      {VK_END, 0, 29, {29}},
      {VK_DOWN, 0, 29, {29}},  // stays at the end
      {VK_PRIOR, 0, 30 - page, {30 - page}},
  };
  for (auto& r : rows) {
    if (r.modifier) with_key(r.modifier, [&] { press(r.key); });
    else press(r.key);
    EXPECT_EQ(focused(), r.focus) << "key " << r.key << " modifier " << r.modifier;
    EXPECT_EQ(selected(), r.sel) << "key " << r.key << " modifier " << r.modifier;
  }
  // Each key went to the parent first.
  EXPECT_GE(notes_of(LVN_KEYDOWN).size(), std::size(rows));
  // The focused item is kept on the screen.
  int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  // The two checks place the focus in the range from top to top + page - 1.
  EXPECT_LE(top, focused());
  EXPECT_GT(top + page, focused());
}

TEST_F(Input, TypingFindsTheNextItemByPrefix) {
  click(0);
  HbInputText("d");
  HbPumpMessages();
  EXPECT_EQ(focused(), 3);  // "ditem3"
  HbInputText("i");
  HbPumpMessages();
  EXPECT_EQ(focused(), 3);  // "di" still matches the same item
  // The virtual clock lets the typed prefix run out without waiting. Were it kept, the next "d"
  // would make "did", which no row starts with.
  HbClockSetVirtual(TRUE);
  HbClockAdvance(2000);
  HbInputText("d");
  HbPumpMessages();
  EXPECT_EQ(focused(), 29);  // "ditem29": a new search from after the focus
}

TEST_F(Input, CheckBoxesByClickAndSpace) {
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
  // A selected row beforehand shows that the click on another row's box leaves the selection
  // alone.
  click(1);
  recording().clear();
  RECT box = item_rect(list, 3, LVIR_ICON);  // without small images the state box ends where the icon starts
  // Eight pixels left of the icon is the middle of the 16 pixel check box.
  const POINT in_box{box.left - 8, (box.top + box.bottom) / 2};
  hbtest::click(list, in_box);
  EXPECT_EQ(ListView_GetCheckState(list, 3), 1u);
  EXPECT_EQ(selected(), (std::vector<int>{1}));  // the click on the box does not select
  auto changed = notes_of(LVN_ITEMCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  const auto change = changed[0].as<NMLISTVIEW>();
  EXPECT_EQ(change.iItem, 3);
  // State image 1 is the empty box and 2 the checked one. ListView_GetCheckState gives the image
  // number less one, so 2 reads as 1.
  EXPECT_EQ(change.uNewState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(change.uOldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  hbtest::click(list, in_box);
  EXPECT_EQ(ListView_GetCheckState(list, 3), 0u);

  // Space: the focused row decides, every selected row follows.
  ListView_SetCheckState(list, 2, TRUE);
  // The anchor is still row 1, so rows 1 and 2 are selected with the focus on 2. Row 2 is checked
  // and row 1 is not.
  with_key(VK_SHIFT, [&] { click(2); });
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(focused(), 2);
  // Row 2 has the focus and turns from checked to empty. Row 1 was empty and stays so; had each
  // row toggled by itself, it would be checked now.
  press(VK_SPACE);
  EXPECT_EQ(ListView_GetCheckState(list, 1), 0u);
  EXPECT_EQ(ListView_GetCheckState(list, 2), 0u);
  press(VK_SPACE);
  EXPECT_EQ(ListView_GetCheckState(list, 1), 1u);
  EXPECT_EQ(ListView_GetCheckState(list, 2), 1u);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
}

TEST_F(Input, ScrollBarArrowAndTrackClicks) {
  RECT wr{};
  GetWindowRect(list, &wr);
  RECT cr{};
  GetClientRect(list, &cr);
  // The bar lies outside the client area, which makes that narrower than the window.
  ASSERT_LT(cr.right, wr.right - wr.left);  // the vertical bar is shown
  // The click takes screen coordinates: the window's left edge, the client width, and then 8
  // pixels into the bar.
  int bar_x = wr.left + cr.right + 8;
  HbInputClick(VK_LBUTTON, bar_x, wr.top + cr.bottom - 4);  // the down arrow
  HbPumpMessages();
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 1);
  HbInputClick(VK_LBUTTON, bar_x, wr.top + cr.bottom - 30);  // the track below the thumb
  HbPumpMessages();
  int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // A track click moves by a page but stops at the last possible top row. With a page of 16, that
  // is min(17, 14) = 14.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), std::min(1 + page, 30 - page));
}

}  // namespace
