// The Export/Import page's link: an owner-drawn button in the parent's font and
// the system's link colours that leaves its background unerased and swallows double clicks.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hb_pictures.h"
#include "hlink_button.h"

namespace {

// The control id of the link, which the parent must get back in the low word of its command.
constexpr int kLinkId = 8016;
constexpr COLORREF kParentBack = RGB(224, 240, 208);

// A parent with a font and a background of its own that keeps its commands.
class link_parent : public win_impl {
 public:
  // Answers WM_GETFONT with the test's own font, so that the link has a parent font to take over.
  // Other messages keep the base class's handling.
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
    return win_impl::process_message(message, wparam, lparam);
  }
  // Keeps both parameters of each command in order of arrival, so a test can check the count as
  // well as the content.
  LRESULT on_command(WPARAM wparam) override {
    commands.push_back({wparam, current.lParam});
    return 0;
  }
  // Fills the whole client area and returns 1, which tells Windows that no further erasing is
  // needed.
  LRESULT on_erase_bkgnd(HDC hdc) override {
    RECT area{};
    GetClientRect(window, &area);
    HBRUSH brush = CreateSolidBrush(kParentBack);
    FillRect(hdc, &area, brush);
    DeleteObject(brush);
    return 1;
  }
  // A negative height asks for a character height of 18 pixels, not a cell height. The fixture's
  // TearDown deletes the font.
  HFONT font = CreateFontA(-18, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
  std::vector<std::pair<WPARAM, LPARAM>> commands;
};

class SystemColorsLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 300, 120}, "Export/Import",
                              nullptr, nullptr));
    // For a child window the menu argument carries the control id. The button starts as an
    // ordinary push button, so any owner-drawn style seen later comes from attach().
    button = CreateWindowExA(0, "BUTTON", "(&Harbelt Forum)", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                             220, 30, parent.window, reinterpret_cast<HMENU>(kLinkId), nullptr, nullptr);
    auto* link = new hlink_button(0, nullptr, hlink_look::system_colors);
    ASSERT_TRUE(link->attach(button, false));
  }
  void TearDown() override {
    // Destroying the parent destroys the button with it. The font goes afterwards, as no window
    // may still draw with it.
    DestroyWindow(parent.window);
    DeleteObject(parent.font);
  }
  link_parent parent;
  HWND button = nullptr;
};

TEST_F(SystemColorsLink, IsOwnerDrawnInHotLightOrGreyOverTheParentsBackground) {
  // The button type is a number in the low style bits, not a flag, so it is compared under its
  // mask.
  EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  const RECT client{0, 0, 220, 30};
  hbtest::repaint(button);
  EXPECT_TRUE(hbtest::has_color(button, client, GetSysColor(COLOR_HOTLIGHT)));
  EXPECT_FALSE(hbtest::has_color(button, client, GetSysColor(COLOR_GRAYTEXT)));

  // The same button must change colour with its state. Both colours are checked each time, which
  // needs a system palette where they differ.
  EnableWindow(button, FALSE);
  hbtest::repaint(button);
  EXPECT_TRUE(hbtest::has_color(button, client, GetSysColor(COLOR_GRAYTEXT)));
  EXPECT_FALSE(hbtest::has_color(button, client, GetSysColor(COLOR_HOTLIGHT)));
}

// Around its text the link shows what lies under it: the parent's background.
TEST_F(SystemColorsLink, ShowsTheParentsBackgroundAroundItsText) {
  EXPECT_TRUE(hbtest::matches_reference(parent.window, "system_colors_link"));
}

// A pixel is set by hand and must survive WM_ERASEBKGND. The answer 1 claims the erasing as done,
// which keeps Windows from filling the background itself.
TEST_F(SystemColorsLink, LeavesItsBackgroundUnerased) {
  HDC dc = GetDC(button);
  SetPixel(dc, 1, 1, kParentBack);
  EXPECT_EQ(SendMessageA(button, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_EQ(GetPixel(dc, 1, 1), kParentBack);
  ReleaseDC(button, dc);
}

// The double click comes first, while the list is still empty, so a command from it could not hide
// among the later ones. A press and release sends one command and a space another. Both carry the
// id with notification code 0 and a zero lParam, where a standard button would pass its window
// handle.
TEST_F(SystemColorsLink, SendsItsIdOnClickAndSpaceButNothingOnADoubleClick) {
  SendMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(parent.commands.empty());
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetFocus(), button);
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(button, WM_CHAR, ' ', 0);
  const std::pair<WPARAM, LPARAM> command{MAKEWPARAM(kLinkId, 0), 0};
  EXPECT_EQ(parent.commands, (std::vector<std::pair<WPARAM, LPARAM>>{command, command}));
}

}  // namespace
