// Columns, items, sub-items, callbacks, states and selection of the list
// view, driven by its messages.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "lv_test_util.h"

using namespace lvtest;

namespace {

// Checks the data a list view keeps, such as columns, texts, states, order and styles, through its
// messages and without simulated input. Tests start from an empty report list with three columns
// and add rows themselves, often with fill, whose names and parameters tell rows apart after they
// have moved. Where the list has to ask or tell its parent, a test installs an answer in the
// shared recording or reads the notifications kept there. States reuses the same fixture for a
// table of selection cases.
class Model : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = make_parent();
    list = make_list(parent, LVS_REPORT);
    add_column(list, 0, "Name", 100);
    add_column(list, 1, "Size", 60, LVCFMT_RIGHT);
    add_column(list, 2, "Type", 80);
  }
  void TearDown() override { DestroyWindow(parent); }
  // Row i gets the text "item" and i, and the parameter 1000 + i, so 1002 still identifies item2
  // after a move. The rows go in from index 0, ahead of any already there.
  void fill(int n) {
    for (int i = 0; i < n; ++i) add_item(list, i, ("item" + std::to_string(i)).c_str(), 1000 + i);
  }
  HWND parent = nullptr, list = nullptr;
};

TEST_F(Model, ClassesRegisteredAndInitCommonControlsExChecksSize) {
  WNDCLASSA wc{};
  EXPECT_TRUE(GetClassInfoA(nullptr, WC_LISTVIEWA, &wc));
  EXPECT_TRUE(GetClassInfoA(nullptr, WC_HEADERA, &wc));
  EXPECT_TRUE(GetClassInfoA(nullptr, TOOLTIPS_CLASSA, &wc));
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  // The structure is eight bytes long, so a stated size of 4 is refused.
  icc.dwSize = 4;
  EXPECT_FALSE(InitCommonControlsEx(&icc));
}

TEST_F(Model, ColumnsInsertGetSetDeleteAndOrder) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(header);
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
  char buf[32] = {};
  LVCOLUMNA c{};
  // Only the fields named in the mask are filled in.
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM | LVCF_ORDER;
  c.pszText = buf;
  c.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&c)));
  EXPECT_STREQ(buf, "Size");
  EXPECT_EQ(c.cx, 60);
  EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  EXPECT_EQ(c.iSubItem, 1);
  EXPECT_EQ(c.iOrder, 1);
  // The three columns have indexes 0 to 2, so 3 is past the end.
  EXPECT_FALSE(SendMessageA(list, LVM_GETCOLUMNA, 3, reinterpret_cast<LPARAM>(&c)));

  EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(120, 0)));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0), 120);
  LVCOLUMNA t{};
  // Only the text is in the mask, so the width of 120 stays; the label position checked further
  // down relies on it.
  t.mask = LVCF_TEXT;
  t.pszText = const_cast<LPSTR>("Kind");
  EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNA, 2, reinterpret_cast<LPARAM>(&t)));
  HDITEMA hd{};
  hd.mask = HDI_TEXT;
  hd.pszText = buf;
  hd.cchTextMax = sizeof buf;
  // Read from the header itself, to show that the new caption has reached it.
  SendMessageA(header, HDM_GETITEMA, 2, reinterpret_cast<LPARAM>(&hd));
  EXPECT_STREQ(buf, "Kind");

  // The array goes by position: column 2 first, then 0, then 1.
  int order[3] = {2, 0, 1};
  EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  int got[3] = {};
  EXPECT_TRUE(SendMessageA(list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(got)));
  EXPECT_EQ(std::vector<int>(got, got + 3), (std::vector<int>{2, 0, 1}));
  // Column 0 appears twice and column 2 not at all. The array is refused, and the positions below
  // show that the earlier order still holds.
  int bad[3] = {0, 0, 1};
  EXPECT_FALSE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(bad)));
  // Column 2 is shown first now, so column 0 starts after its 120 pixels.
  add_item(list, 0, "a");
  EXPECT_EQ(subitem_rect(list, 0, 2, LVIR_BOUNDS).left, 0);
  EXPECT_EQ(item_rect(list, 0, LVIR_LABEL).left, 120);

  EXPECT_TRUE(SendMessageA(list, LVM_DELETECOLUMN, 1, 0));
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(Model, ItemsSubItemsAndDeleteColumnShiftsSubItems) {
  fill(3);
  set_text(list, 1, 1, "12 KB");
  set_text(list, 1, 2, "Text");
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(get_text(list, 1, 0), "item1");
  EXPECT_EQ(get_text(list, 1, 1), "12 KB");
  EXPECT_EQ(get_text(list, 1, 2), "Text");
  // Row 2 was never given sub-item texts, and they read as empty.
  EXPECT_EQ(get_text(list, 2, 2), "");
  EXPECT_EQ(get_text(list, 1, 1 << 30), "");  // far beyond the columns: nothing, and nothing grows
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = 2;
  // This message takes the row from iItem in the structure, not from the message's own argument.
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(it.lParam, 1002);
  // A sub-item beyond the columns cannot be set.
  LVITEMA far{};
  far.mask = LVIF_TEXT;
  far.iItem = 0;
  far.iSubItem = 7;
  far.pszText = const_cast<LPSTR>("x");
  EXPECT_FALSE(SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&far)));
  // The texts move with their columns: what was sub-item 2 is now sub-item 1.
  SendMessageA(list, LVM_DELETECOLUMN, 1, 0);
  EXPECT_EQ(get_text(list, 1, 1), "Text");
  // Text longer than the buffer is cut and terminated.
  char small[4] = {'#', '#', '#', '#'};
  LVITEMA g{};
  g.pszText = small;
  g.cchTextMax = sizeof small;
  // Of the 4 bytes one goes to the terminator, so 3 characters are copied and counted. The '#'
  // filling makes a missing terminator show up.
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&g)), 3);
  EXPECT_STREQ(small, "ite");
}

TEST_F(Model, TextCallbackAskedWithGetDispInfoAndKeptWithDiSetItem) {
  int asked = 0;
  recording().answer_notification(LVN_GETDISPINFOA, [&](NMHDR* h, LRESULT*) {
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(h);
    ++asked;
    if (di->item.mask & LVIF_TEXT) {
      // The list provides the buffer and its size, and the text is written straight into it.
      snprintf(di->item.pszText, di->item.cchTextMax, "cb%d.%d:%ld", di->item.iItem, di->item.iSubItem,
               static_cast<long>(di->item.lParam));
      // Asks the list to store this text, so that sub-item 2 need not be asked for again.
      if (di->item.iSubItem == 2) di->item.mask |= LVIF_DI_SETITEM;
    }
    // The answer is in the structure, so no result is given.
    return false;
  });
  LVITEMA it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  // A marker value and not a real string: it tells the list to ask the parent for the text.
  it.pszText = LPSTR_TEXTCALLBACKA;
  // The parameter comes along with each request, which is where the 77 in the expected texts comes
  // from.
  it.lParam = 77;
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
  LVITEMA sub{};
  sub.iSubItem = 2;
  sub.pszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&sub));
  EXPECT_EQ(get_text(list, 0, 0), "cb0.0:77");
  EXPECT_EQ(get_text(list, 0, 2), "cb0.2:77");
  int before = asked;
  EXPECT_EQ(get_text(list, 0, 2), "cb0.2:77");  // kept: not asked again
  EXPECT_EQ(asked, before);
  EXPECT_EQ(get_text(list, 0, 0), "cb0.0:77");
  // The text of column 0 was not stored, so reading it costs exactly one more request.
  EXPECT_EQ(asked, before + 1);
}

TEST_F(Model, ParentMayHandTheItsOwnBuffer) {
  // Static, because the list reads the text after the handler has returned.
  static char own[] = "from the parent's buffer";
  recording().answer_notification(LVN_GETDISPINFOA, [&](NMHDR* h, LRESULT*) {
    // Puts another pointer in place of the list's buffer instead of writing into it.
    reinterpret_cast<NMLVDISPINFOA*>(h)->item.pszText = own;
    return false;
  });
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  it.pszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(get_text(list, 0, 0), own);
}

TEST_F(Model, AutoSizedColumnsFitTheirTexts) {
  add_item(list, 0, "a rather long name of an item");
  set_text(list, 0, 1, "1");
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
  int name = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
  // The measured text is the lower limit for the column, and 30 pixels on top of it are allowed as
  // margin.
  int text = static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("a rather long name of an item")));
  EXPECT_GE(name, text);
  EXPECT_LT(name, text + 30);
  // With the header's text: "Size" is wider than "1".
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE, 0));
  int narrow = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0));
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  EXPECT_GT(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), narrow);
  // The last column takes the rest of the view.
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  RECT cr{};
  GetClientRect(list, &cr);
  // The widths of columns 0 and 1. What they leave of the client width goes to column 2.
  int lefts = name + static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0), cr.right - lefts);
}

// One case for the States test: a style, state changes applied in order, and what is expected
// after the last one. A focused value of -1 means that no row has the focus.
struct state_case {
  // Also used as the last part of the test's name, so it must be unique and made of letters,
  // digits and underscores.
  const char* name;
  DWORD style;
  std::vector<std::pair<int, UINT>> selects;  // item, LVIS_ bits set with mask SELECTED|FOCUSED
  int selected_count;
  int focused;
};

class States : public Model, public ::testing::WithParamInterface<state_case> {};

TEST_P(States, SelectionAndFocus) {
  const auto& c = GetParam();
  SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | c.style);
  fill(5);
  // The mask holds both bits in every step, so a bit that a case leaves out is cleared. In
  // "deselect", the step {1, 0} takes the selection of row 1 away again.
  for (auto [i, bits] : c.selects) set_state(list, i, bits, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), c.selected_count);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), c.focused);
  int focused_items = 0;
  for (int i = 0; i < 5; ++i) focused_items += (get_state(list, i, LVIS_FOCUSED) != 0);
  // However many rows were given the focus, at most one may keep it.
  EXPECT_LE(focused_items, 1);
}

// In "single" each new selection replaces the one before, so only row 3 counts. The index -1 means
// all rows: it selects five in "all", but is ignored with single selection and leaves the count at
// 0.
INSTANTIATE_TEST_SUITE_P(
    Table, States,
    ::testing::Values(state_case{"multi", 0, {{0, LVIS_SELECTED}, {2, LVIS_SELECTED}, {4, LVIS_SELECTED | LVIS_FOCUSED}}, 3, 4},
                      state_case{"single", LVS_SINGLESEL, {{0, LVIS_SELECTED}, {2, LVIS_SELECTED}, {3, LVIS_SELECTED}}, 1, -1},
                      state_case{"focus_moves", 0, {{1, LVIS_FOCUSED}, {3, LVIS_FOCUSED}}, 0, 3},
                      state_case{"deselect", 0, {{1, LVIS_SELECTED}, {1, 0}}, 0, -1},
                      state_case{"all", 0, {{-1, LVIS_SELECTED}}, 5, -1},
                      state_case{"all_single_ignored", LVS_SINGLESEL, {{-1, LVIS_SELECTED}}, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Model, ItemChangingMayRefuseAndChangedCarriesOldAndNewStates) {
  fill(3);
  // TRUE refuses the change. Only row 1 is refused, so the change to row 2 goes through under the
  // same answer.
  recording().answer_notification(LVN_ITEMCHANGING, [](NMHDR* h, LRESULT* r) {
    *r = reinterpret_cast<NMLISTVIEW*>(h)->iItem == 1;
    return true;
  });
  set_state(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  set_state(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(get_state(list, 1, LVIS_SELECTED), 0u);
  EXPECT_EQ(get_state(list, 2, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  auto changed = notes_of(LVN_ITEMCHANGED);
  // The refused change sends no LVN_ITEMCHANGED, so the only one recorded belongs to row 2.
  ASSERT_EQ(changed.size(), 1u);
  const auto change = changed[0].as<NMLISTVIEW>();
  EXPECT_EQ(change.iItem, 2);
  EXPECT_EQ(change.uNewState, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(change.uOldState, 0u);
  EXPECT_EQ(change.uChanged, static_cast<UINT>(LVIF_STATE));
  EXPECT_EQ(change.lParam, 1002);
}

TEST_F(Model, GetNextItemTable) {
  fill(6);
  // The table builds on this state: rows 1 and 4 are selected, 4 has the focus and 3 is cut.
  set_state(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  set_state(list, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  set_state(list, 3, LVIS_CUT, LVIS_CUT);
  // The start row itself is not considered: from 1 the next selected row is 4, and from 4 there is
  // none. LVNI_ABOVE searches upwards, so from 5 the selected row found is 4 and not 1.
  struct row {
    int start;
    UINT flags;
    int want;
  } rows[] = {
      {-1, LVNI_ALL, 0},       {2, LVNI_ALL, 3},       {5, LVNI_ALL, -1},        {-1, LVNI_SELECTED, 1},
      {1, LVNI_SELECTED, 4},   {4, LVNI_SELECTED, -1}, {-1, LVNI_FOCUSED, 4},    {-1, LVNI_CUT, 3},
      {4, LVNI_ABOVE, 3},      {4, LVNI_BELOW, 5},     {0, LVNI_ABOVE, -1},      {5, LVNI_ABOVE | LVNI_SELECTED, 4},
  };
  for (auto& r : rows)
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(r.start), MAKELPARAM(r.flags, 0)), r.want)
        << "start " << r.start << " flags " << r.flags;
}

TEST_F(Model, InsertAndDeleteKeepSelectionOnTheirItems) {
  fill(4);
  set_state(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, 2);
  // Inserting at the front moves item2 from 2 to 3, and its selection, focus and mark must move
  // along.
  add_item(list, 0, "first");
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 3);
  EXPECT_EQ(get_text(list, 3, 0), "item2");
  recording().clear();
  // Selection and focus go with the deleted row and do not pass to a neighbour.
  EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 3, 0));
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
  auto del = notes_of(LVN_DELETEITEM);
  ASSERT_EQ(del.size(), 1u);
  // The notification carries the parameter of the row that was deleted, here item2.
  EXPECT_EQ(del[0].as<NMLISTVIEW>().lParam, 1002);
  // Four rows are left, so index 9 is out of range.
  EXPECT_FALSE(SendMessageA(list, LVM_DELETEITEM, 9, 0));
}

TEST_F(Model, DeleteAllSendsPerItemUnlessParentSaysNot) {
  fill(3);
  recording().clear();
  // Without an answer from the parent, each of the three rows gets its own LVN_DELETEITEM.
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(notes_of(LVN_DELETEALLITEMS).size(), 1u);
  EXPECT_EQ(notes_of(LVN_DELETEITEM).size(), 3u);
  fill(3);
  recording().clear();
  // TRUE only stops the notifications per row. The rows are still deleted, as the count of 0 below
  // shows.
  recording().answer_notification(LVN_DELETEALLITEMS, [](NMHDR*, LRESULT* r) { return *r = TRUE, true; });
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(notes_of(LVN_DELETEITEM).size(), 0u);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  fill(2);
  // A null handler takes the answer away, so the rows are told one by one again when the list is
  // destroyed.
  recording().answer_notification(LVN_DELETEALLITEMS, nullptr);
  recording().clear();
  DestroyWindow(list);  // destruction deletes the items with their notifications
  EXPECT_EQ(notes_of(LVN_DELETEITEM).size(), 2u);
}

// Puts larger values first. Comparing avoids the overflow that a subtraction cut down to int could
// bring.
int CALLBACK by_param_desc(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }
// Gets row indexes, not parameters. For an odd a and an even b the result is 0 - 1 = -1, which
// puts a first. Two of the same kind give 0.
int CALLBACK by_index_odd_first(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>((b & 1) - (a & 1)); }

TEST_F(Model, SortItemsByParamAndByIndexKeepsSelection) {
  fill(4);
  set_state(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The parameters 1000 to 1003 in descending order give item3, item2, item1, item0. The selected
  // item1 moves from index 1 to 2 and stays selected.
  EXPECT_TRUE(SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(by_param_desc)));
  EXPECT_EQ(get_text(list, 0, 0), "item3");
  EXPECT_EQ(get_text(list, 3, 0), "item0");
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);  // item1
  // This message hands the current indexes to the comparison. Rows that compare as equal must keep
  // their order, or the texts expected below would not be certain.
  EXPECT_TRUE(SendMessageA(list, LVM_SORTITEMSEX, 0, reinterpret_cast<LPARAM>(by_index_odd_first)));
  // Positions 1 and 3 (item2, item0) move before 0 and 2 (item3, item1), order kept.
  EXPECT_EQ(get_text(list, 0, 0), "item2");
  EXPECT_EQ(get_text(list, 1, 0), "item0");
  EXPECT_EQ(get_text(list, 2, 0), "item3");
  EXPECT_EQ(get_text(list, 3, 0), "item1");
}

TEST_F(Model, SortedStyleInsertsInOrderAndFindItem) {
  // The sort style is given at creation, so the fixture's list is replaced. TearDown destroys the
  // new one with the parent.
  DestroyWindow(list);
  list = make_list(parent, LVS_REPORT | LVS_SORTASCENDING);
  add_column(list, 0, "Name", 100);
  // Each row is inserted at 0, but the style decides its place: Apple, banana, fig, pear. The
  // parameter is the first letter.
  for (const char* s : {"pear", "Apple", "fig", "banana"}) add_item(list, 0, s, s[0]);
  EXPECT_EQ(get_text(list, 0, 0), "Apple");
  EXPECT_EQ(get_text(list, 3, 0), "pear");
  LVFINDINFOA fi{};
  fi.flags = LVFI_STRING;
  fi.psz = "FIG";
  // Starting at -1 includes row 0, and "FIG" finds "fig" because case is ignored.
  EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)), 2);
  fi.flags = LVFI_PARTIAL | LVFI_STRING;
  fi.psz = "ba";
  EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)), 1);
  // The search begins after row 1, which is "banana" itself, and finds nothing more. With
  // LVFI_WRAP below it comes round to row 1 again.
  EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, 1, reinterpret_cast<LPARAM>(&fi)), -1);
  fi.flags |= LVFI_WRAP;
  EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, 1, reinterpret_cast<LPARAM>(&fi)), 1);
  // Now the parameter decides, and the text left in psz plays no part. Only "pear" has 'p'.
  fi.flags = LVFI_PARAM;
  fi.lParam = 'p';
  EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)), 3);
}

TEST_F(Model, ExtendedStylesAndCheckBoxStateImages) {
  fill(2);
  // Returns the previous extended style, here 0.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  // No image list was set by the test: the check box style brings its own state images.
  EXPECT_TRUE(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_STATE, 0));
  // Rows that were already there get state image 1, the empty box.
  EXPECT_EQ(get_state(list, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  ListView_SetCheckState(list, 1, TRUE);
  EXPECT_EQ(ListView_GetCheckState(list, 1), 1u);
  EXPECT_EQ(ListView_GetCheckState(list, 0), 0u);
  // Only the bits in the mask change.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
  // LVS_EX_INFOTIP was in the mask but not in the value, so it stays off. The two styles set
  // earlier were outside the mask and remain.
  EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
            LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
}

TEST_F(Model, CallbackMaskAsksParentForStateBits) {
  fill(2);
  // From now on the list asks the parent for the cut state instead of keeping it.
  SendMessageA(list, LVM_SETCALLBACKMASK, LVIS_CUT, 0);
  recording().answer_notification(LVN_GETDISPINFOA, [](NMHDR* h, LRESULT*) {
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(h);
    // The same notification also asks for texts, so the state is filled in only when it is
    // requested.
    if ((di->item.mask & LVIF_STATE) && di->item.iItem == 1) di->item.state = LVIS_CUT;
    return false;
  });
  // The handler leaves row 0 alone, and its state reads as 0.
  EXPECT_EQ(get_state(list, 0, LVIS_CUT), 0u);
  EXPECT_EQ(get_state(list, 1, LVIS_CUT), static_cast<UINT>(LVIS_CUT));
}

}  // namespace
