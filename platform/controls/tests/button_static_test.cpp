// Buttons and statics: check states per style, clicks and keys, the
// notifications, owner drawing, images and hit testing.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include "control_test_util.h"

using namespace ctest;

namespace {

// Drives buttons and statics inside a recording parent and checks both what they answer to
// messages and what they told the parent. Tests that need real mouse or keyboard behaviour queue
// input and then pump messages, because the control sees nothing until the queue runs; others send
// messages directly. codes() and draws() read the parent's shared recording, so tests clear it
// when earlier notifications would get in the way. Destroying the parent at the end takes its
// child controls along.
struct click_case {
  const char* name;
  DWORD style;
  int clicks;
  UINT check_after;
};

class ButtonClicks : public ::testing::TestWithParam<click_case> {};

TEST_P(ButtonClicks, ChangeTheCheckAsTheStyleSaysAndNotify) {
  const auto& c = GetParam();
  HWND parent = make_parent();
  HWND b = make_control(parent, WC_BUTTONA, "B", c.style, 7);
  for (int i = 0; i < c.clicks; ++i) HbInputClickWindow(b, VK_LBUTTON);
  HbPumpMessages();
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.check_after));
  // The parentheses build a vector of c.clicks copies of BN_CLICKED; two clicks expect exactly two
  // entries, so an extra notification fails the test as well.
  EXPECT_EQ(codes(), std::vector<int>(static_cast<size_t>(c.clicks), BN_CLICKED));
  DestroyWindow(parent);
}

// An automatic three-state box runs unchecked, checked, indeterminate and back, so two clicks end
// at indeterminate and three at unchecked. The styles left to the parent report the click but keep
// their state, and an automatic radio button stays checked when clicked again.
INSTANTIATE_TEST_SUITE_P(
    Styles, ButtonClicks,
    ::testing::Values(click_case{"Push", BS_PUSHBUTTON, 1, BST_UNCHECKED},
                      click_case{"CheckBoxLeftToTheParent", BS_CHECKBOX, 1, BST_UNCHECKED},
                      click_case{"AutoCheckOnce", BS_AUTOCHECKBOX, 1, BST_CHECKED},
                      click_case{"AutoCheckTwice", BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
                      click_case{"Auto3StateTwice", BS_AUTO3STATE, 2, BST_INDETERMINATE},
                      click_case{"Auto3StateThrice", BS_AUTO3STATE, 3, BST_UNCHECKED},
                      click_case{"RadioLeftToTheParent", BS_RADIOBUTTON, 1, BST_UNCHECKED},
                      click_case{"AutoRadioTwice", BS_AUTORADIOBUTTON, 2, BST_CHECKED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Button, SetCheckRulesPerStyle) {
  HWND parent = make_parent();
  struct set_case {
    DWORD style;
    UINT set;
    UINT got;
  };
  // A two-state box turns indeterminate into checked, and a push button holds no check state at
  // all.
  const set_case cases[] = {
      {BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED}, {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
      {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},   {BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED},
  };
  for (const auto& c : cases) {
    HWND b = make_control(parent, WC_BUTTONA, "B", c.style, 1);
    SendMessageA(b, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.got)) << c.style;
    DestroyWindow(b);
  }
  DestroyWindow(parent);
}

TEST(Button, AutoRadioUnchecksTheOthersOfItsGroupOnly) {
  HWND parent = make_parent();
  // WS_GROUP opens a group: A starts one that B joins, and C starts the next.
  HWND a = make_control(parent, WC_BUTTONA, "A", BS_AUTORADIOBUTTON | WS_GROUP, 1, 10, 10);
  HWND b = make_control(parent, WC_BUTTONA, "B", BS_AUTORADIOBUTTON, 2, 10, 40);
  HWND c = make_control(parent, WC_BUTTONA, "C", BS_AUTORADIOBUTTON | WS_GROUP, 3, 10, 70);
  // Group membership follows the z-order. Sending A, B and C to the bottom in turn leaves them in
  // that order from top to bottom.
  for (HWND h : {a, b, c}) SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendMessageA(a, BM_CLICK, 0, 0);
  SendMessageA(c, BM_CLICK, 0, 0);
  // B goes last, when A and C are both checked, so its click has to clear A and spare C.
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
  DestroyWindow(parent);
}

TEST(Button, SpaceClicksAndPressLeavesTheButtonUp) {
  HWND parent = make_parent();
  HWND b = make_control(parent, WC_BUTTONA, "B", BS_AUTOCHECKBOX | BS_NOTIFY, 9);
  // Keys go to the focused window. The focus change can itself notify the parent because of
  // BS_NOTIFY, hence the clear before the first key.
  SetFocus(b);
  HbPumpMessages();
  recording().clear();
  HbInputKey(VK_SPACE, TRUE);
  HbPumpMessages();
  // Read between key down and key up, the only time the pushed state shows.
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  HbInputKey(VK_SPACE, FALSE);
  HbPumpMessages();
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The click comes after the release, and the highlight pair is reported because the style has
  // BS_NOTIFY.
  EXPECT_EQ(codes(), (std::vector<int>{BN_HILITE, BN_UNHILITE, BN_CLICKED}));
  DestroyWindow(parent);
}

TEST(Button, DisabledButtonIgnoresClicksAndReleaseOutsideCancels) {
  HWND parent = make_parent();
  HWND b = make_control(parent, WC_BUTTONA, "B", BS_PUSHBUTTON, 4, 10, 10, 80, 24);
  EnableWindow(b, FALSE);
  // Should this click count, its code would still be in the recording and fail the check for
  // emptiness at the end.
  SendMessageA(b, BM_CLICK, 0, 0);
  EnableWindow(b, TRUE);
  // Pressed inside, released outside: no click.
  POINT in = hbtest::screen_point(b, {20, 12}), out = hbtest::screen_point(b, {300, 300});
  // The button is 80 by 24, so (20, 12) lies inside and (300, 300) well outside.
  HbInputMouseButton(VK_LBUTTON, TRUE, in.x, in.y);
  HbPumpMessages();
  HbInputMouseButton(VK_LBUTTON, FALSE, out.x, out.y);
  HbPumpMessages();
  EXPECT_TRUE(codes().empty());
  DestroyWindow(parent);
}

TEST(Button, OwnerDrawAsksTheParentToDraw) {
  HWND parent = make_parent();
  HWND b = make_control(parent, WC_BUTTONA, "", BS_OWNERDRAW, 12);
  // Forces the paint now, without pumping, so that the request is recorded before it is read.
  UpdateWindow(b);
  ASSERT_FALSE(draws().empty());
  const auto d = draws().back();
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(d.CtlID, 12u);
  EXPECT_EQ(d.hwndItem, b);
  EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  // An owner-drawn button doesn't claim to be a push button, default or otherwise.
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
  DestroyWindow(parent);
}

TEST(Button, StyleChangeAndDialogCodes) {
  HWND parent = make_parent();
  HWND b = make_control(parent, WC_BUTTONA, "B", BS_PUSHBUTTON, 1);
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  HWND g = make_control(parent, WC_BUTTONA, "G", BS_GROUPBOX, 2);
  EXPECT_EQ(SendMessageA(g, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // Mouse input passes through a group box to what lies beneath.
  EXPECT_EQ(SendMessageA(g, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  DestroyWindow(parent);
}

TEST(Static, IconsImagesAndNotify) {
  HWND parent = make_parent();
  // SS_REALSIZECONTROL keeps the control at 32 by 32 although the icon set below is 16 by 16.
  HWND icon = make_control(parent, WC_STATICA, "", SS_ICON | SS_REALSIZECONTROL, 3, 10, 10, 32, 32);
  ICONINFO ii{TRUE, 0, 0, CreateBitmap(16, 16, 1, 1, nullptr), CreateBitmap(16, 16, 1, 32, nullptr)};
  HICON h = CreateIconIndirect(&ii);
  // The control was created without a name, so there is no previous icon to return.
  EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(h), 0), 0);
  EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(h));
  EXPECT_EQ(SendMessageA(icon, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(h));
  // An icon static takes no bitmap.
  EXPECT_EQ(SendMessageA(icon, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(ii.hbmColor)), 0);

  HWND quiet = make_control(parent, WC_STATICA, "text", SS_LEFT, 4, 10, 50);
  HWND loud = make_control(parent, WC_STATICA, "text", SS_LEFT | SS_NOTIFY, 5, 10, 80);
  EXPECT_EQ(SendMessageA(quiet, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessageA(loud, WM_NCHITTEST, 0, 0), HTCLIENT);
  EXPECT_EQ(SendMessageA(loud, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  HbInputClickWindow(loud, VK_LBUTTON);
  HbPumpMessages();
  // One code only: setting images sent no notification, and the quiet static reports nothing.
  EXPECT_EQ(codes(), std::vector<int>{STN_CLICKED});
  recording().clear();
  InvalidateRect(quiet, nullptr, TRUE);
  UpdateWindow(quiet);
  EXPECT_GT(recording().count(WM_CTLCOLORSTATIC), 0u);  // the parent chooses the colours
  DestroyIcon(h);
  DestroyWindow(parent);
}

TEST(Static, OwnerDrawAndEtchedLine) {
  HWND parent = make_parent();
  HWND od = make_control(parent, WC_STATICA, "", SS_OWNERDRAW, 6);
  UpdateWindow(od);
  ASSERT_FALSE(draws().empty());
  EXPECT_EQ(draws().back().CtlType, static_cast<UINT>(ODT_STATIC));
  HWND line = make_control(parent, WC_STATICA, "", SS_ETCHEDHORZ, 7, 10, 60, 100, 2);
  UpdateWindow(line);
  HDC dc = GetDC(line);
  // The control is 100 wide and 2 high: x = 50 is mid-line, with the shadow in row 0 and the
  // highlight in row 1.
  EXPECT_EQ(GetPixel(dc, 50, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(GetPixel(dc, 50, 1), GetSysColor(COLOR_3DHILIGHT));
  ReleaseDC(line, dc);
  DestroyWindow(parent);
}

}  // namespace
