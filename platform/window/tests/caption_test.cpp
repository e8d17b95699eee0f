// The caption's system-menu icon and close button: what the hit test finds
// on them, what clicks on them do, and the frame's picture of them.
#include <gtest/gtest.h>

#include <hb_testing.h>
#include "hb_pictures.h"
#include "hb_recording.h"

using namespace hbtest;

namespace {

// Checks the caption's icon and close button by aiming at fixed points in the frames of visible
// windows whose procedure records what it is sent. Points count from the window's top-left corner
// and are turned into screen coordinates, then go straight into WM_NCHITTEST or through injected
// mouse input and a message pump. The last test compares a picture instead. The close button
// points hold for windows 240 wide and must move with kWidth.
constexpr int kWidth = 240, kHeight = 90;

class Caption : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
    HbTestReset(HB_RESET_INPUT);
  }
  void TearDown() override {
    if (icon_) DestroyIcon(icon_);
  }

  // The default origin is not 0,0, so mixing up window and screen coordinates shows: {226, 13} in
  // the window is {266, 43} on the screen.
  static HWND make(DWORD style, DWORD ex = 0, HWND parent = nullptr, int x = 40, int y = 30,
                   LPCSTR cls = kRecordingClass) {
    return CreateWindowExA(ex, cls, "Caption", style | WS_VISIBLE, x, y, kWidth, kHeight, parent, nullptr,
                           nullptr, nullptr);
  }
  // A point given from the window's top-left corner, on the screen.
  static POINT on_screen(HWND w, POINT p) {
    // The window rectangle takes in the frame, where the caption lies; the client origin would be
    // below it.
    RECT r{};
    GetWindowRect(w, &r);
    return POINT{r.left + p.x, r.top + p.y};
  }
  static LRESULT hit(HWND w, POINT p) {
    const POINT s = on_screen(w, p);
    return SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
  }
  static std::vector<WPARAM> sys_commands(HWND w) {
    std::vector<WPARAM> out;
    // The system uses the low four bits of the wParam itself, so they are masked off before
    // comparing: 0xF012 becomes 0xF010, SC_MOVE.
    for (const message& m : recording().received(WM_SYSCOMMAND, w)) out.push_back(m.wparam & 0xFFF0);
    return out;
  }
  // A 16x16 icon of one colour.
  HICON solid_icon(COLORREF c) {
    HDC screen = GetDC(nullptr);
    // Made from the screen's DC, since a fresh memory DC holds a monochrome bitmap and would give
    // another one.
    HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, colour);
    RECT all{0, 0, 16, 16};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &all, b);
    DeleteObject(b);
    // The bitmap has to leave the DC before the DC goes and before the icon is built from it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);  // all opaque
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    icon_ = CreateIconIndirect(&ii);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon_;
  }

  // Room for one icon: a second solid_icon call in the same test would overwrite the handle that
  // TearDown destroys.
  HICON icon_ = nullptr;
};

TEST_F(Caption, HitTestFindsTheIconAndTheCloseButtonWhereTheFrameDrawsThem) {
  struct hit_case {
    const char* what;
    DWORD style, ex;
    bool given_icon;
    POINT at;  // from the window's top-left corner
    LRESULT expected;
  };
  constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // The close button points lie 14, 13 and 11 pixels in from the right edge (x 226, 227, 229) for
  // the sizing, dialog and tool window frames. The last row aims where the dialog has its button,
  // but without WS_SYSMENU that is plain caption.
  const hit_case cases[] = {
      {"close button of a sizing window", WS_OVERLAPPEDWINDOW, 0, false, {226, 13}, HTCLOSE},
      {"its default icon", WS_OVERLAPPEDWINDOW, 0, false, {14, 13}, HTSYSMENU},
      {"its title", WS_OVERLAPPEDWINDOW, 0, false, {120, 13}, HTCAPTION},
      {"just left of the close button", WS_OVERLAPPEDWINDOW, 0, false, {217, 13}, HTCAPTION},
      {"close button of a modal dialog", kDialog, WS_EX_DLGMODALFRAME, false, {227, 12}, HTCLOSE},
      {"a modal dialog without an icon", kDialog, WS_EX_DLGMODALFRAME, false, {12, 12}, HTCAPTION},
      {"a modal dialog given an icon", kDialog, WS_EX_DLGMODALFRAME, true, {12, 12}, HTSYSMENU},
      {"close button of a tool window", kDialog, WS_EX_TOOLWINDOW, false, {229, 10}, HTCLOSE},
      {"a tool window shows no icon", kDialog, WS_EX_TOOLWINDOW, false, {10, 10}, HTCAPTION},
      {"no system menu, no close button", WS_POPUP | WS_CAPTION, 0, false, {227, 12}, HTCAPTION},
  };
  for (const hit_case& c : cases) {
    HWND w = make(c.style, c.ex);
    if (c.given_icon) SendMessageA(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(solid_icon(RGB(0, 128, 0))));
    EXPECT_EQ(hit(w, c.at), c.expected) << c.what;
    DestroyWindow(w);
  }
}

TEST_F(Caption, ClickOnTheCloseButtonClosesTheWindow) {
  HWND w = make(WS_OVERLAPPEDWINDOW);
  // Taken before the click, as the window has no rectangle to ask for afterwards.
  const POINT close = on_screen(w, {226, 13});
  HbInputClick(VK_LBUTTON, close.x, close.y);
  HbPumpMessages();
  EXPECT_EQ(sys_commands(w), std::vector<WPARAM>{SC_CLOSE});
  ASSERT_EQ(recording().count(WM_SYSCOMMAND, w), 1u);
  EXPECT_EQ(recording().received(WM_SYSCOMMAND, w)[0].lparam, MAKELPARAM(close.x, close.y));
  EXPECT_FALSE(IsWindow(w));  // WM_CLOSE destroys it by default
}

TEST_F(Caption, PressOnTheCloseButtonReleasedElsewhereDoesNothing) {
  HWND w = make(WS_OVERLAPPEDWINDOW);
  const POINT close = on_screen(w, {226, 13}), away = on_screen(w, {120, 60});
  // The press is on the button but the release is at y 60, below the caption, so no command may
  // come. The capture check shows that the tracking of the button has ended too.
  HbInputMouseButton(VK_LBUTTON, TRUE, close.x, close.y);
  HbInputMouseMove(away.x, away.y);
  HbInputMouseButton(VK_LBUTTON, FALSE, away.x, away.y);
  HbPumpMessages();
  EXPECT_TRUE(sys_commands(w).empty());
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(w);
}

TEST_F(Caption, DoubleClickOnTheIconClosesTheWindow) {
  HWND w = make(WS_OVERLAPPEDWINDOW);  // the class has no CS_DBLCLKS: the frame still sees double clicks
  const POINT icon = on_screen(w, {14, 13});
  HbInputDoubleClick(VK_LBUTTON, icon.x, icon.y);
  HbPumpMessages();
  EXPECT_EQ(sys_commands(w), (std::vector<WPARAM>{SC_MOUSEMENU, SC_CLOSE}));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Caption, WindowsKeepTheIconsTheyAreGiven) {
  HWND w = make(WS_OVERLAPPEDWINDOW);
  HICON small = solid_icon(RGB(0, 128, 0));
  // With nothing set, ICON_SMALL2 gives 0 and not the default icon that the caption shows.
  EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_SMALL2, 0), 0);
  EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(w, WM_GETICON, ICON_SMALL, 0)), small);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(w, WM_GETICON, ICON_SMALL2, 0)), small);
  EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_BIG, 0), 0);
  DestroyWindow(w);
}

TEST_F(Caption, FramesDrawTheIconAndTheCloseButton) {
  // Captioned children stand for the windows: one picture shows them all.
  const auto face = kRecordingParentClass;  // filled with the button face
  HWND desk = make(WS_POPUP, 0, nullptr, 0, 0, face);
  // Two columns and two rows with 10 pixels around and between them: 2 * 240 + 30 = 510 wide, 2 *
  // 90 + 30 = 210 high.
  SetWindowPos(desk, nullptr, 0, 0, 2 * kWidth + 30, 2 * kHeight + 30, SWP_NOZORDER | SWP_NOMOVE);
  HWND given = make(WS_CHILD | WS_OVERLAPPEDWINDOW, 0, desk, 10, 10, face);
  SendMessageA(given, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(solid_icon(RGB(0, 128, 0))));
  make(WS_CHILD | WS_OVERLAPPEDWINDOW, 0, desk, kWidth + 20, 10, face);
  make(WS_CHILD | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, desk, 10, kHeight + 20, face);
  make(WS_CHILD | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, desk, kWidth + 20, kHeight + 20, face);
  HbPumpMessages();
  EXPECT_TRUE(matches_reference(desk, "caption_buttons"));
  DestroyWindow(desk);
}

}  // namespace
