// Window surfaces: painting through BeginPaint/EndPaint and GetDC, pictures
// of windows with their children, system colour notifications.
#include <windows.h>
#include <hb_testing.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hb_pictures.h"
#include "hb_test.h"
#include "surface_fixture.h"

namespace {

COLORREF g_paint_colour = RGB(255, 0, 0);
int g_syscolor_changes = 0;

LRESULT CALLBACK paint_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH b = CreateSolidBrush(g_paint_colour);
      FillRect(dc, &r, b);
      DeleteObject(b);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SYSCOLORCHANGE: ++g_syscolor_changes; return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Leaves its painting to the class background (WM_ERASEBKGND).
LRESULT CALLBACK erase_only_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void register_classes() {
  static bool done = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = paint_proc;
    wc.lpszClassName = "GdiPaintTest";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    RegisterClassA(&wc);
    wc.lpfnWndProc = erase_only_proc;
    wc.lpszClassName = "GdiEraseTest";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    RegisterClassA(&wc);
    return true;
  }();
  (void)done;
}

// A pixel of a window's picture as 0xRRGGBB, the form of the surface tests' colours.
uint32_t rgb_at(const hbtest::picture& p, int x, int y) {
  const COLORREF c = p.pixel(x, y);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class GdiWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    register_classes();
    g_paint_colour = RGB(255, 0, 0);
  }
  HWND make(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
    HWND hwnd = CreateWindowExA(0, cls, "Gdi test", style | WS_VISIBLE, x, y, w, h, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    return hwnd;
  }
};

}  // namespace

TEST_F(GdiWindow, PaintFillsTheClientAreaOfThePicture) {
  HWND w = make("GdiPaintTest", WS_POPUP, 10, 10, 40, 30);
  UpdateWindow(w);
  HbPumpMessages();
  const hbtest::picture p = hbtest::picture_of(w);
  ASSERT_EQ(p.width(), 40);
  ASSERT_EQ(p.height(), 30);
  EXPECT_EQ(rgb_at(p, 0, 0), kRed);
  EXPECT_EQ(rgb_at(p, 39, 29), kRed);
  // Repainting after an invalidation shows the new colour.
  g_paint_colour = RGB(0, 0, 255);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(rgb_at(hbtest::picture_of(w), 20, 15), kBlue);
  DestroyWindow(w);
  EXPECT_FALSE(HbSaveWindowPicture(w, (hbtest::make_temp_dir("gone") + "/x.png").c_str()));
}

TEST_F(GdiWindow, BackgroundIsErasedWithTheClassBrush) {
  HWND w = make("GdiEraseTest", WS_POPUP, 0, 0, 20, 20);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(rgb_at(hbtest::picture_of(w), 10, 10), 0xF0F0F0u);  // the default button face
  DestroyWindow(w);
}

TEST_F(GdiWindow, ChildrenAreComposedInZOrderAndClippedToTheParent) {
  HWND parent = make("GdiPaintTest", WS_POPUP, 0, 0, 60, 40);
  UpdateWindow(parent);
  g_paint_colour = RGB(0, 255, 0);
  HWND below = make("GdiPaintTest", WS_CHILD, 10, 10, 20, 20, parent);
  UpdateWindow(below);
  g_paint_colour = RGB(0, 0, 255);
  // Created later, so above its sibling; it reaches past the parent's edge.
  HWND above = make("GdiPaintTest", WS_CHILD, 20, 20, 60, 30, parent);
  UpdateWindow(above);
  HbPumpMessages();
  const hbtest::picture p = hbtest::picture_of(parent);
  ASSERT_EQ(p.width(), 60);
  EXPECT_EQ(rgb_at(p, 5, 5), kRed);
  EXPECT_EQ(rgb_at(p, 15, 15), kGreen);
  EXPECT_EQ(rgb_at(p, 25, 25), kBlue);  // the upper sibling covers the lower one
  EXPECT_EQ(rgb_at(p, 59, 39), kBlue);
  ShowWindow(above, SW_HIDE);
  EXPECT_EQ(rgb_at(hbtest::picture_of(parent), 25, 25), kGreen);
  DestroyWindow(parent);
}

struct growth_case {
  const char* name;
  bool painted_first;  // the child painted itself before it grew
};

class GrownChild : public GdiWindow, public ::testing::WithParamInterface<growth_case> {};

// A child grown without a repaint, its DC taken before and after as a
// control measuring its text does, shows its parent's pixels wherever it
// has not drawn, as on a screen all windows share: never black.
TEST_P(GrownChild, ShowsWhatLiesUnderItWhereItHasNotDrawn) {
  HWND parent = make("GdiPaintTest", WS_POPUP, 0, 0, 60, 60);
  UpdateWindow(parent);
  g_paint_colour = RGB(0, 255, 0);
  HWND child = make("GdiPaintTest", WS_CHILD, 10, 10, 30, 10, parent);
  if (GetParam().painted_first) UpdateWindow(child);
  const auto take_dc = [child] { ReleaseDC(child, GetDC(child)); };
  const uint32_t first_rows = GetParam().painted_first ? kGreen : kRed;
  take_dc();
  MoveWindow(child, 10, 10, 30, 30, FALSE);
  hbtest::picture p = hbtest::picture_of(parent);
  EXPECT_EQ(rgb_at(p, 25, 15), first_rows);
  EXPECT_EQ(rgb_at(p, 25, 30), kRed);
  take_dc();
  p = hbtest::picture_of(parent);
  EXPECT_EQ(rgb_at(p, 25, 15), first_rows);
  EXPECT_EQ(rgb_at(p, 25, 30), kRed);
  // Its own paint covers what its first update held, and no more.
  HbPumpMessages();
  p = hbtest::picture_of(parent);
  EXPECT_EQ(rgb_at(p, 25, 15), kGreen);
  EXPECT_EQ(rgb_at(p, 25, 30), kRed);
  DestroyWindow(parent);
}

INSTANTIATE_TEST_SUITE_P(GdiWindow, GrownChild,
                         ::testing::Values(growth_case{"never_painted", false}, growth_case{"painted_before", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiWindow, WindowDcsBalanceAndDrawOnTheWindow) {
  HWND w = make("GdiPaintTest", WS_POPUP, 0, 0, 30, 30);
  UpdateWindow(w);
  int before = HbGdiObjectCount(0);
  for (int i = 0; i < 20; ++i) {
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), w);
    SetPixel(dc, i, 0, RGB(0, 0, 0));
    EXPECT_EQ(ReleaseDC(w, dc), 1);
  }
  EXPECT_EQ(HbGdiObjectCount(0), before);
  const hbtest::picture p = hbtest::picture_of(w);
  EXPECT_EQ(rgb_at(p, 5, 0), kBlack);
  EXPECT_EQ(rgb_at(p, 5, 1), kRed);
  DestroyWindow(w);
}

TEST_F(GdiWindow, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
  HWND w = make("GdiPaintTest", WS_POPUP, 0, 0, 20, 20);
  UpdateWindow(w);
  HDC dc = GetDC(w);
  RECT top{0, 0, 20, 2};
  FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(w, dc);
  ScrollWindowEx(w, 0, 5, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 5);
  EXPECT_EQ(rgb_at(hbtest::picture_of(w), 10, 6), kBlack);
  DestroyWindow(w);
}

TEST_F(GdiWindow, ScrollWindowMovesThePendingUpdateWithThePixels) {
  // A strip waiting for its paint, then a scroll down by 5: the strip's
  // place in the scrolled area is repainted where its pixels went.
  struct row {
    const char* what;
    RECT pending;
    RECT scroll;  // empty: the whole client area
    RECT update;  // the bounds of the update after the scroll
  } rows[] = {
      {"whole area", {0, 0, 20, 2}, {}, {0, 0, 20, 7}},
      {"band below the pending strip", {0, 0, 20, 2}, {0, 10, 20, 20}, {0, 0, 20, 15}},
      {"band holding the pending strip", {0, 10, 20, 12}, {0, 8, 20, 20}, {0, 8, 20, 17}},
      {"strip moved out of the band", {0, 17, 20, 20}, {0, 8, 20, 20}, {0, 8, 20, 20}},
  };
  for (const row& r : rows) {
    HWND w = make("GdiPaintTest", WS_POPUP, 0, 0, 20, 20);
    UpdateWindow(w);
    InvalidateRect(w, &r.pending, FALSE);
    const bool band = r.scroll.right > r.scroll.left;
    ScrollWindowEx(w, 0, 5, band ? &r.scroll : nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE)) << r.what;
    EXPECT_EQ(update.top, r.update.top) << r.what;
    EXPECT_EQ(update.bottom, r.update.bottom) << r.what;
    DestroyWindow(w);
  }
}

TEST_F(GdiWindow, SystemColourChangeIsAnnounced) {
  HWND w = make("GdiPaintTest", WS_POPUP, 0, 0, 10, 10);
  g_syscolor_changes = 0;
  INT which = COLOR_WINDOW;
  COLORREF c = RGB(250, 250, 250);
  SetSysColors(1, &which, &c);
  HbPumpMessages();
  EXPECT_EQ(g_syscolor_changes, 1);
  HbTestReset(HB_RESET_SYSCOLORS);
  DestroyWindow(w);
}

TEST_F(GdiWindow, NamedWindowsAreDumpedAfterPaintingEachToAFileOfItsOwn) {
  // The folder is made when missing; two windows of one title keep a
  // picture each, the second one numbered.
  std::string dir = hbtest::make_temp_dir("dump") + "/not/yet";
  setenv("HB_DUMP_WINDOWS", dir.c_str(), 1);
  setenv("HB_DUMP_NAMES", "Gdi test", 1);
  HWND w = make("GdiPaintTest", WS_POPUP, 0, 0, 12, 12);
  UpdateWindow(w);
  HWND second = make("GdiPaintTest", WS_POPUP, 0, 0, 20, 20);
  UpdateWindow(second);
  struct stat st{};
  EXPECT_EQ(stat((dir + "/Gdi_test.png").c_str(), &st), 0);
  EXPECT_EQ(hbtest::picture::load(dir + "/Gdi_test-2.png").width(), 20);
  EXPECT_EQ(hbtest::picture::load(dir + "/Gdi_test.png").width(), 12);
  EXPECT_GE(HbDumpWindows(), 2);
  EXPECT_EQ(hbtest::picture::load(dir + "/Gdi_test.png").width(), 12);  // each window kept its file
  unsetenv("HB_DUMP_WINDOWS");
  unsetenv("HB_DUMP_NAMES");
  DestroyWindow(second);
  DestroyWindow(w);
}

TEST_F(GdiWindow, FramedWindowsShowBorderCaptionAndClientEdge) {
  HWND w = CreateWindowExA(WS_EX_CLIENTEDGE, "GdiPaintTest", "Framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                           120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  int cx = o.x - wr.left, cy = o.y - wr.top;
  const hbtest::picture p = hbtest::picture_of(w);
  ASSERT_EQ(p.width(), 200);
  EXPECT_EQ(rgb_at(p, cx + 5, cy + 5), kRed);       // client
  EXPECT_EQ(rgb_at(p, cx - 2, cy + 5), 0xA0A0A0u);  // client edge: the button shadow
  EXPECT_EQ(rgb_at(p, 100, cx + 2), 0x99B4D1u);     // caption: the active caption colour
  EXPECT_EQ(rgb_at(p, 0, 50), 0xE3E3E3u);           // outer frame, light side
  DestroyWindow(w);
}
