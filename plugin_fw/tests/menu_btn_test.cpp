// The drop-down menu button: the parent's menu, the chosen command, the
// re-open guard, keys, themed and classic drawing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "hb_input.h"
#include "hb_pictures.h"
#include "plugin_fw/ui/menu_btn.h"
#include "ui_host.h"

namespace {

// Puts a menu_btn over a real button window whose parent is a fake host, then drives it with
// simulated clicks, keys and repaints. The host supplies the menu and collects the commands, while
// answer_popup stands in for the system's popup and leaves what it was asked in a popup_answer.
// Time runs on a virtual clock, because the button's re-open guard depends on it. The drawing
// tests compare with reference pictures, throw from draw, or swap in a recording theme table.
HMENU two_presets() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1100, "Blocked");
  AppendMenuA(menu, MF_STRING, 1101, "Allowed");
  return menu;
}

// choose is what the popup returns: a command id, or 0 for a menu closed without a choice.
struct popup_answer {
  UINT choose = 0;
  int shown = 0;
  UINT flags = 0;
  POINT at{};
  int items = 0;
};

// The context is the fixture's popup record, handed over in SetUp.
UINT CALLBACK answer_popup(HMENU menu, UINT flags, int x, int y, HWND, LPVOID context) {
  auto* answer = static_cast<popup_answer*>(context);
  ++answer->shown;
  answer->flags = flags;
  answer->at = POINT{x, y};
  answer->items = GetMenuItemCount(menu);
  return answer->choose;
}

class MenuBtn : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    HbClockSetVirtual(TRUE);
    HbClockAdvance(1000);
    host.make_menu = two_presets;
    HWND hwnd = CreateWindowExA(0, "button", "Select Log Preset^^",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 150, 30, host.window,
                                reinterpret_cast<HMENU>(1000), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    // A failure here skips the test body, but TearDown still runs and undoes the handler and the
    // clock.
    ASSERT_TRUE(button.attach(hwnd, false));
    HbSetTrackPopupMenuHandler(answer_popup, &popup);
  }
  // The handler holds a pointer to popup, which dies with the fixture, so it must be taken out
  // first.
  void TearDown() override {
    HbSetTrackPopupMenuHandler(nullptr, nullptr);
    HbClockSetVirtual(FALSE);
  }

  ui_host host;
  menu_btn button;
  popup_answer popup;
};

TEST_F(MenuBtn, BecomesOwnerDrawn) {
  // The low four bits hold the button type. The window was created as a plain push button, so the
  // owner-drawn type comes from attach.
  EXPECT_EQ(GetWindowLongA(button.window, GWL_STYLE) & 0x0F, BS_OWNERDRAW);
}

TEST_F(MenuBtn, DropsTheParentsMenuUnderItselfAndSendsTheChoice) {
  struct choice_case {
    UINT choose;
    std::vector<WPARAM> commands;
  };
  const choice_case cases[] = {{1101, {1101}}, {0, {}}};
  for (const choice_case& c : cases) {
    host.commands.clear();
    popup.choose = c.choose;
    // Steps past the 50 ms guard, or the second pass's click would open nothing.
    HbClockAdvance(100);
    hbtest::click(button.window);
    RECT r{};
    GetWindowRect(button.window, &r);
    // With this flag the popup returns the chosen id instead of sending it, so the button has to
    // send the command itself.
    EXPECT_EQ(popup.flags & TPM_RETURNCMD, static_cast<UINT>(TPM_RETURNCMD));
    EXPECT_EQ(popup.at.x, r.left);
    EXPECT_EQ(popup.at.y, r.bottom);
    EXPECT_EQ(popup.items, 2);
    EXPECT_EQ(host.commands, c.commands) << c.choose;
    EXPECT_FALSE(button.pressed);
  }
  EXPECT_EQ(host.menu_requests, 2);
}

TEST_F(MenuBtn, AClickWithin50MsOfTheMenuClosingDoesNothing) {
  struct guard_case {
    DWORD wait;
    int shown_after;
  };
  hbtest::click(button.window);
  ASSERT_EQ(popup.shown, 1);
  // The waits add up: clicks at 0 and 49 ms after closing are ignored, and the one at 50 ms opens
  // the menu. An ignored click must not restart the guard, or the last case would fail.
  const guard_case cases[] = {{0, 1}, {49, 1}, {1, 2}};
  for (const guard_case& c : cases) {
    HbClockAdvance(c.wait);
    hbtest::click(button.window);
    EXPECT_EQ(popup.shown, c.shown_after) << c.wait;
  }
}

TEST_F(MenuBtn, SpaceDropsTheMenuAndOtherKeysDoNot) {
  SetFocus(button.window);
  hbtest::press(VK_RETURN);
  EXPECT_EQ(popup.shown, 0);
  hbtest::press(VK_SPACE);
  EXPECT_EQ(popup.shown, 1);
}

TEST_F(MenuBtn, WithoutAMenuTheClickIsTheButtonsOwn) {
  // The host is still asked once, but has no menu to give.
  host.make_menu = nullptr;
  hbtest::click(button.window);
  EXPECT_EQ(popup.shown, 0);
  EXPECT_EQ(host.menu_requests, 1);
}

TEST_F(MenuBtn, LooksAsItsReferenceEnabledAndDisabled) {
  const std::pair<bool, const char*> cases[] = {{true, "menu_btn_enabled"},
                                                {false, "menu_btn_disabled"}};
  for (auto [enabled, name] : cases) {
    EnableWindow(button.window, enabled);
    hbtest::repaint(button.window);
    EXPECT_TRUE(hbtest::matches_reference(button.window, name)) << name;
  }
}

// A button whose painting fails: the failure stays inside the button.
struct failing_button : menu_btn {
  int attempts = 0;
  void draw(const DRAWITEMSTRUCT*) override {
    ++attempts;
    throw std::runtime_error("no paint");
  }
};

TEST_F(MenuBtn, AFailingPaintDoesNotLeaveTheDrawing) {
  failing_button failing;
  HWND hwnd =
      CreateWindowExA(0, "button", "Fails", WS_CHILD | WS_VISIBLE, 10, 50, 100, 30, host.window,
                      reinterpret_cast<HMENU>(1001), GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(failing.attach(hwnd, false));
  EXPECT_NO_THROW(hbtest::repaint(hwnd));
  // Shows that draw really ran and threw; otherwise the check above could pass without any
  // painting.
  EXPECT_GE(failing.attempts, 1);
  // The window goes before the failing object that serves it leaves scope.
  DestroyWindow(hwnd);
}

// A visual-style table that records what the button asks of it.
struct theme_calls {
  int state = 0;
  std::u16string text;
  int opened = 0;
};
// Global because the theme functions have no context argument through which to reach a record.
theme_calls g_theme;

HTHEME WINAPI open_theme(HWND, LPCWSTR) {
  ++g_theme.opened;
  return reinterpret_cast<HTHEME>(1);
}
HRESULT WINAPI close_theme(HTHEME) {
  return 0;
}
HRESULT WINAPI draw_background(HTHEME, HDC, int, int state, const RECT*, const RECT*) {
  g_theme.state = state;
  return 0;
}
HRESULT WINAPI draw_text(HTHEME, HDC, int, int, LPCWSTR text, int, DWORD, DWORD, const RECT*) {
  g_theme.text = reinterpret_cast<const char16_t*>(text);
  return 0;
}

TEST_F(MenuBtn, ThemedDrawingPicksTheStateAndFallsBackForAnUnreadableCaption) {
  theme_api themes{theme_api::source{0, nullptr, nullptr}};
  themes.themes_active = 1;
  themes.OpenThemeData = open_theme;
  themes.CloseThemeData = close_theme;
  themes.DrawThemeBackground = draw_background;
  themes.DrawThemeText = draw_text;
  button.themes = &themes;
  struct theme_case {
    const char* caption;
    UINT state;
    int want_state;
    std::u16string want_text;
  };
  // The states are those of a themed push button: 1 normal, 2 hot, 3 pressed, 4 disabled, 5
  // default. Pressed wins over disabled, and a trailing ^ is not drawn. For the last caption even
  // the background stays unthemed, so state remains 0.
  const theme_case cases[] = {
      {"Presets^", 0, 1, u"Presets"},
      {"Presets", ODS_SELECTED | ODS_DISABLED, 3, u"Presets"},
      {"Presets", kOdsHotLight, 2, u"Presets"},
      {"Presets", ODS_DISABLED, 4, u"Presets"},
      {"Presets", ODS_DEFAULT, 5, u"Presets"},
      {"\xff\xfe", 0, 0, u""},  // not text: drawn the classic way
  };
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, as a new memory context would give a monochrome bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 150, 30);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (const theme_case& c : cases) {
    // Clears the last case's record, so a classic drawing is seen as state 0 and no text.
    g_theme = {};
    SetWindowTextA(button.window, c.caption);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = button.window;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 150, 30};
    item.itemState = c.state;
    button.draw(&item);
    EXPECT_EQ(g_theme.state, c.want_state) << c.caption;
    EXPECT_TRUE(g_theme.text == c.want_text) << c.caption;
  }
  // A bitmap cannot be deleted properly while it is selected into a context.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
