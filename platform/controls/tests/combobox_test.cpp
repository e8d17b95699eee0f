// Combo boxes of the three kinds.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include "control_test_util.h"

using namespace ctest;

namespace {

// Exercises combo boxes through their messages, the mouse and the keyboard, comparing the
// selection, the field's text and the notifications the parent recorded. fill adds the same three
// strings to a combo; without CBS_SORT they keep the order TCP, UDP, ICMP, on which the expected
// indexes rest. Changes made by message are expected to be silent and changes made by the user to
// be reported, so tests clear the recording between the two.
void fill(HWND cb) {
  for (const char* s : {"TCP", "UDP", "ICMP"}) SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

TEST(ComboBox, MessagesReachTheList) {
  HWND p = make_parent();
  // CBS_SORT makes the order ICMP, TCP, UDP, so here TCP is 1 and UDP is 2.
  HWND cb = make_control(p, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS, 30, 10, 10, 150, 120);
  fill(cb);
  EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 3);
  char buf[16];
  SendMessageA(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "ICMP");  // sorted
  EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, 2, 0), 3);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(text_of(cb), "TCP");
  // Matches a prefix without regard to case; -1 starts the search at the first item.
  EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ud")), 2);
  EXPECT_EQ(text_of(cb), "UDP");
  EXPECT_EQ(SendMessageA(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("udp")), 2);
  SendMessageA(cb, CB_SETITEMDATA, 2, 17);
  EXPECT_EQ(SendMessageA(cb, CB_GETITEMDATA, 2, 0), 17);
  // The result is the number of items left, not the index removed.
  EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 0, 0), 2);
  SendMessageA(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(codes().empty());  // nothing the user did
  DestroyWindow(p);
}

TEST(ComboBox, DropDownListPicksWithTheMouse) {
  HWND p = make_parent();
  HWND cb = make_control(p, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 31, 10, 10, 150, 120);
  fill(cb);
  HbInputClickWindow(cb, VK_LBUTTON);
  HbPumpMessages();
  ASSERT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  RECT drop;
  SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
  RECT field;
  GetWindowRect(cb, &field);
  EXPECT_GT(drop.bottom, field.bottom);
  // The list lies below the field; its second item is one item height down.
  HWND list = nullptr;
  // The dropped list is not a child of the combo, so it is found among the thread's top-level
  // windows by class. The visibility test skips lists that aren't open.
  EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM out) {
    char cls[16];
    GetClassNameA(h, cls, sizeof cls);
    if (std::string(cls) == "ComboLBox" && IsWindowVisible(h)) *reinterpret_cast<HWND*>(out) = h;
    return TRUE;
  }, reinterpret_cast<LPARAM>(&list));
  ASSERT_NE(list, nullptr);
  int ih = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
  // One and a half item heights down is the middle of the second item: with a height of 16, y is
  // 24, inside 16 to 31.
  hbtest::click(list, {10, ih + ih / 2});
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(text_of(cb), "UDP");
  // The order is part of the contract: the selection is reported before the list closes.
  EXPECT_EQ(codes(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  DestroyWindow(p);
}

TEST(ComboBox, DropDownListKeysChangeTheSelection) {
  HWND p = make_parent();
  HWND cb = make_control(p, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 32, 10, 10, 150, 120);
  fill(cb);
  SetFocus(cb);
  recording().clear();
  SendMessageA(cb, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(cb, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(cb, WM_CHAR, 'I', 0);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(codes(), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}));
  EXPECT_EQ(SendMessageA(cb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
  DestroyWindow(p);
}

TEST(ComboBox, EditKindsReportTyping) {
  HWND p = make_parent();
  HWND cb = make_control(p, WC_COMBOBOXA, "", CBS_DROPDOWN | CBS_HASSTRINGS, 33, 10, 10, 150, 120);
  fill(cb);
  SetFocus(cb);
  HbTestReset(HB_RESET_INPUT);
  HbPumpMessages();
  recording().clear();
  HbInputText("x");
  HbPumpMessages();
  EXPECT_EQ(text_of(cb), "x");
  EXPECT_EQ(codes(), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  recording().clear();
  // Selecting by message also rewrites the edit's text, yet sends the parent nothing.
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(text_of(cb), "TCP");
  EXPECT_TRUE(codes().empty());
  // Down in the edit moves the list's selection.
  recording().clear();
  HbInputKeyPress(VK_DOWN);
  HbPumpMessages();
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(text_of(cb), "UDP");
  EXPECT_EQ(codes(), std::vector<int>{CBN_SELCHANGE});
  SendMessageA(cb, CB_LIMITTEXT, 2, 0);
  SetWindowTextA(cb, "");
  // With a limit of 2, the third character is dropped.
  HbInputText("abc");
  HbPumpMessages();
  EXPECT_EQ(text_of(cb), "ab");
  HWND simple = make_control(p, WC_COMBOBOXA, "", CBS_SIMPLE | CBS_HASSTRINGS, 34, 200, 10, 150, 120);
  fill(simple);
  // Passes if the request is refused or the dropped state stays false; only both being true fails.
  EXPECT_FALSE(SendMessageA(simple, CB_SHOWDROPDOWN, TRUE, 0) && SendMessageA(simple, CB_GETDROPPEDSTATE, 0, 0));
  DestroyWindow(p);
}

TEST(ComboBox, OwnerDrawnItemsAreDrawnByTheParentAsTheCombos) {
  HWND p = make_parent();
  HWND cb = make_control(p, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 35, 10, 10,
                         150, 120);
  fill(cb);
  // Gives the field an item to draw; the recording is cleared afterwards so that only the repaint
  // counts.
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  recording().clear();
  InvalidateRect(cb, nullptr, TRUE);
  UpdateWindow(cb);
  ASSERT_FALSE(draws().empty());
  const auto d = draws().back();
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(d.CtlID, 35u);
  EXPECT_EQ(d.itemID, 0u);
  // This flag tells the field apart from a row of the list, while the type and id name the combo
  // itself.
  EXPECT_TRUE(d.itemState & ODS_COMBOBOXEDIT);
  DestroyWindow(p);
}

}  // namespace
