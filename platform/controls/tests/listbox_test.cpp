// List boxes: sorted and unsorted strings, the three selection models,
// owner-drawn items of fixed and variable height, item data, hit testing
// and scrolling, notifications.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include "control_test_util.h"

using namespace ctest;

namespace {

LRESULT add(HWND lb, const char* s) { return SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); }
std::string item(HWND lb, int i) {
  char buf[64] = {};
  SendMessageA(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

TEST(ListBox, SortedAndUnsortedInsertion) {
  HWND p = make_parent();
  HWND sorted = make_control(p, WC_LISTBOXA, "", LBS_SORT | LBS_HASSTRINGS, 1, 10, 10, 150, 100);
  HWND plain = make_control(p, WC_LISTBOXA, "", 0, 2, 200, 10, 150, 100);
  for (const char* s : {"pear", "Apple", "melon"}) {
    add(sorted, s);
    add(plain, s);
  }
  EXPECT_EQ(item(sorted, 0), "Apple");
  EXPECT_EQ(item(sorted, 1), "melon");
  EXPECT_EQ(item(sorted, 2), "pear");
  EXPECT_EQ(item(plain, 0), "pear");
  EXPECT_EQ(SendMessageA(plain, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("kiwi")), 1);
  EXPECT_EQ(item(plain, 1), "kiwi");
  EXPECT_EQ(SendMessageA(plain, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageA(plain, LB_GETTEXTLEN, 1, 0), 4);
  EXPECT_EQ(SendMessageA(plain, LB_GETTEXTLEN, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(plain, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageA(plain, LB_DELETESTRING, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(plain, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ME")), 2);
  EXPECT_EQ(SendMessageA(plain, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("me")), LB_ERR);
  EXPECT_EQ(SendMessageA(plain, LB_SETITEMDATA, 1, 99), TRUE);
  EXPECT_EQ(SendMessageA(plain, LB_GETITEMDATA, 1, 0), 99);
  SendMessageA(plain, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(plain, LB_GETCOUNT, 0, 0), 0);
  DestroyWindow(p);
}

struct select_case {
  const char* name;
  DWORD style;
  std::vector<int> clicks;  // item indexes; negative: with Ctrl (-1 - i), 100+i: with Shift
  std::vector<int> selected;
};

class Selection : public ::testing::TestWithParam<select_case> {};

TEST_P(Selection, ClicksSelectAsTheModelSays) {
  const auto& c = GetParam();
  HWND p = make_parent();
  HWND lb = make_control(p, WC_LISTBOXA, "", c.style | LBS_NOTIFY, 5, 10, 10, 150, 200);
  for (const char* s : {"a", "b", "c", "d", "e"}) add(lb, s);
  RECT r;
  SendMessageA(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  int h = r.bottom - r.top;
  for (int k : c.clicks) {
    bool ctrl = k < 0 && k > -100, shift = k >= 100;
    int i = ctrl ? -1 - k : shift ? k - 100 : k;
    if (ctrl) HbInputKey(VK_CONTROL, TRUE);
    if (shift) HbInputKey(VK_SHIFT, TRUE);
    hbtest::click(lb, {20, i * h + h / 2});
    if (ctrl) HbInputKey(VK_CONTROL, FALSE);
    if (shift) HbInputKey(VK_SHIFT, FALSE);
    HbPumpMessages();
  }
  std::vector<int> got;
  for (int i = 0; i < 5; ++i)
    if (SendMessageA(lb, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) got.push_back(i);
  EXPECT_EQ(got, c.selected);
  EXPECT_FALSE(codes().empty());
  EXPECT_EQ(codes()[codes().size() - 1], LBN_SELCHANGE);
  DestroyWindow(p);
}

INSTANTIATE_TEST_SUITE_P(
    Models, Selection,
    ::testing::Values(select_case{"Single", 0, {1, 3}, {3}},
                      select_case{"MultipleToggles", LBS_MULTIPLESEL, {1, 3, 1}, {3}},
                      select_case{"ExtendedPlain", LBS_EXTENDEDSEL, {1, 3}, {3}},
                      select_case{"ExtendedCtrl", LBS_EXTENDEDSEL, {1, -1 - 3}, {1, 3}},
                      select_case{"ExtendedShift", LBS_EXTENDEDSEL, {1, 104}, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListBox, ProgrammaticSelectionDoesNotNotify) {
  HWND p = make_parent();
  HWND lb = make_control(p, WC_LISTBOXA, "", LBS_NOTIFY, 5, 10, 10, 150, 100);
  add(lb, "a");
  add(lb, "b");
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("b")), 1);
  EXPECT_EQ(SendMessageA(lb, LB_SETSEL, TRUE, 0), LB_ERR);  // single selection
  for (int c : codes()) EXPECT_NE(c, LBN_SELCHANGE);
  DestroyWindow(p);
}

TEST(ListBox, MultipleSelectionMessages) {
  HWND p = make_parent();
  HWND lb = make_control(p, WC_LISTBOXA, "", LBS_EXTENDEDSEL, 5, 10, 10, 150, 100);
  for (const char* s : {"a", "b", "c", "d"}) add(lb, s);
  SendMessageA(lb, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 4);
  SendMessageA(lb, LB_SETSEL, FALSE, 2);
  int items[8];
  ASSERT_EQ(SendMessageA(lb, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(items[2], 3);
  SendMessageA(lb, LB_SELITEMRANGEEX, 3, 0);  // reversed: deselects
  EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 0);
  DestroyWindow(p);
}

TEST(ListBox, OwnerDrawFixedMeasuresOnceAndDrawsEachItem) {
  HWND p = make_parent(24);
  HWND lb = make_control(p, WC_LISTBOXA, "", LBS_OWNERDRAWFIXED, 8, 10, 10, 150, 200);
  EXPECT_EQ(recording().count(WM_MEASUREITEM), 1u);
  for (ULONG_PTR v : {11u, 22u, 33u}) SendMessageA(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(v));
  EXPECT_EQ(recording().count(WM_MEASUREITEM), 1u);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 24);
  // Without LBS_HASSTRINGS the "text" is the item data.
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 22);
  SendMessageA(lb, LB_SETCURSEL, 2, 0);
  recording().clear();
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  ASSERT_EQ(draws().size(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    const auto d = draws()[i];
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(d.itemID, i);
    EXPECT_EQ(d.itemData, 11u * (i + 1));
    EXPECT_EQ(d.rcItem.top, static_cast<LONG>(24 * i));
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, i == 2);
  }
  DestroyWindow(lb);
  std::vector<ULONG_PTR> deleted;
  for (const auto& m : recording().received(WM_DELETEITEM)) deleted.push_back(m.as<DELETEITEMSTRUCT>().itemData);
  EXPECT_EQ(deleted, (std::vector<ULONG_PTR>{11, 22, 33}));
  DestroyWindow(p);
}

TEST(ListBox, OwnerDrawVariableMeasuresEveryItem) {
  HWND p = make_parent(10);
  HWND lb = make_control(p, WC_LISTBOXA, "", LBS_OWNERDRAWVARIABLE, 8, 10, 10, 150, 200);
  // The parent answers 10 + the item's data.
  for (ULONG_PTR v : {5u, 20u, 1u}) SendMessageA(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(v));
  EXPECT_EQ(recording().count(WM_MEASUREITEM), 3u);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 1, 0), 30);
  RECT r;
  SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 15 + 30);
  EXPECT_EQ(r.bottom, 15 + 30 + 11);
  EXPECT_EQ(SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 20)), MAKELRESULT(1, 0));
  DestroyWindow(p);
}

// The item is in the list while its owner measures it: the owner reads its
// text and gives it data there.
TEST(ListBox, OwnerDrawVariableItemIsListedWhileMeasured) {
  HWND p = make_parent();
  recording().answer(WM_MEASUREITEM, [](HWND parent, UINT, WPARAM, LPARAM lparam, LRESULT* result) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    HWND box = GetDlgItem(parent, static_cast<int>(mi->CtlID));
    char text[32] = {};
    if (SendMessageA(box, LB_GETTEXT, mi->itemID, reinterpret_cast<LPARAM>(text)) == LB_ERR) return false;
    mi->itemHeight = 10 * static_cast<UINT>(strlen(text));
    SendMessageA(box, LB_SETITEMDATA, mi->itemID, static_cast<LPARAM>(100 + strlen(text)));
    *result = TRUE;
    return true;
  });
  HWND lb = make_control(p, WC_LISTBOXA, "", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 8, 10, 10, 150, 200);
  for (const char* s : {"ab", "abcd"}) add(lb, s);
  SendMessageA(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("a"));
  const struct {
    int index;
    LRESULT height, data;
  } expected[] = {{0, 10, 101}, {1, 20, 102}, {2, 40, 104}};
  for (const auto& e : expected) {
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, e.index, 0), e.height) << e.index;
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, e.index, 0), e.data) << e.index;
  }
  DestroyWindow(p);
}

TEST(ListBox, ItemFromPointTopIndexAndScrolling) {
  HWND p = make_parent();
  HWND lb = make_control(p, WC_LISTBOXA, "", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 5, 10, 10, 150, 100);
  for (int i = 0; i < 30; ++i) add(lb, std::to_string(i).c_str());
  int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(h, 0);
  EXPECT_EQ(SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, h * 2 + 1)), MAKELRESULT(2, 0));
  EXPECT_EQ(HIWORD(SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 500))), 1);
  SendMessageA(lb, LB_SETTOPINDEX, 10, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 10);
  EXPECT_EQ(SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 1)), MAKELRESULT(10, 0));
  SendMessageA(lb, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 11);
  SendMessageA(lb, WM_VSCROLL, SB_BOTTOM, 0);
  int top = static_cast<int>(SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(top, 30 - 100 / h);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(lb, SB_VERT, &si);
  EXPECT_EQ(si.nPos, top);
  // Keys move the selection and keep it in view.
  SetFocus(lb);
  SendMessageA(lb, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
  SendMessageA(lb, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 29);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), top);
  DestroyWindow(p);
}

TEST(ListBox, DoubleClickNotifies) {
  HWND p = make_parent();
  HWND lb = make_control(p, WC_LISTBOXA, "", LBS_NOTIFY, 5, 10, 10, 150, 100);
  add(lb, "a");
  hbtest::double_click(lb, {10, 5});
  auto c = codes();
  EXPECT_NE(std::find(c.begin(), c.end(), LBN_DBLCLK), c.end());
  DestroyWindow(p);
}

}  // namespace
