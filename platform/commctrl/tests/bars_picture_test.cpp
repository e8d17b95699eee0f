// Pictures of the bars against their committed references: the viewer's
// strip (a rebar whose subclass paints a gradient, holding the flat toolbar
// of nine entries whose icons the frame draws), the grid's list-style text
// toolbar, a column chooser's flat toolbar of 16 x 15 images with a greyed
// button, and a status bar with three parts, an icon and the size grip.
#include <gtest/gtest.h>

#include <vector>

#include "bars_test_util.h"

using namespace barstest;

namespace {

class BarPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT | HB_RESET_SYSCOLORS);
    HbClockSetVirtual(TRUE);
  }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  HWND parent = nullptr;
};

// --- The viewer's strip ---

// The gradient behind the viewer's buttons: white at the top left, nearing
// the button face toward the bottom right, copied in one transfer.
WNDPROC g_rebar_proc = nullptr;
LRESULT CALLBACK gradient_rebar(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_ERASEBKGND) return CallWindowProcA(g_rebar_proc, hwnd, msg, wp, lp);
  RECT r{};
  GetClientRect(hwnd, &r);
  int w = r.right, h = r.bottom;
  if (w <= 0 || h <= 0) return 1;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  const int c[3] = {GetBValue(face), GetGValue(face), GetRValue(face)};  // in the bitmap's order
  int row = (w * 3 + 3) & ~3;
  std::vector<BYTE> bits(static_cast<size_t>(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k)
        bits[static_cast<size_t>(y * row + x * 3 + k)] =
            static_cast<BYTE>(255 + (x * (c[k] - 255) / w + y * (c[k] - 255) / h) / 2);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  SetDIBitsToDevice(reinterpret_cast<HDC>(wp), 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h),
                    0, 0, 0, static_cast<UINT>(h), bits.data(), &bi, DIB_RGB_COLORS);
  return 1;
}

// Seven 24 x 24 icons: a coloured disc each, on transparent corners.
HIMAGELIST make_icons() {
  const COLORREF colours[] = {RGB(30, 110, 200), RGB(30, 110, 200), RGB(40, 150, 60),
                              RGB(200, 140, 20), RGB(150, 60, 170), RGB(210, 50, 40),
                              RGB(20, 140, 150)};
  HIMAGELIST list = ImageList_Create(24, 24, ILC_COLOR32 | ILC_MASK, 7, 1);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (COLORREF c : colours) {
    HBITMAP bm = CreateCompatibleBitmap(screen, 24, 24);
    HGDIOBJ old_bm = SelectObject(dc, bm);
    RECT all{0, 0, 24, 24};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    HBRUSH fill = CreateSolidBrush(c);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, fill);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    Ellipse(dc, 2, 2, 22, 22);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(fill);
    SelectObject(dc, old_bm);
    ImageList_AddMasked(list, bm, RGB(255, 0, 255));
    DeleteObject(bm);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

HIMAGELIST g_icons = nullptr;

// The frame draws each button's icon after the toolbar drew the button: in
// the button less 5 pixels on the left and 1 on the other sides, moved down
// and right while pressed, at the left and centred; faded when disabled.
bool draw_icons(NMHDR* h, LRESULT* result) {
  auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(h);
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return true;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT; return true;
    case CDDS_ITEMPOSTPAINT: break;
    default: *result = CDRF_DODEFAULT; return true;
  }
  *result = CDRF_DODEFAULT;
  int icon = static_cast<int>(cd->nmcd.lItemlParam) - 1;
  if (icon < 0) return true;
  RECT r{};
  SendMessageA(h->hwndFrom, TB_GETRECT, cd->nmcd.dwItemSpec, reinterpret_cast<LPARAM>(&r));
  r.left += 5;
  r.right -= 1;
  r.top += 1;
  r.bottom -= 1;
  if (cd->nmcd.uItemState & CDIS_SELECTED) OffsetRect(&r, 1, 1);
  int y = r.top + (r.bottom - r.top - 24) / 2;
  UINT style =
      (cd->nmcd.uItemState & CDIS_DISABLED) ? ILD_TRANSPARENT | ILD_BLEND50 : ILD_TRANSPARENT;
  ImageList_DrawEx(g_icons, icon, cd->nmcd.hdc, r.left, y, 24, 24, CLR_NONE,
                   GetSysColor(COLOR_BTNFACE), style);
  return true;
}

TEST_F(BarPictures, ViewerStripWithACheckedADisabledAndAHotButton) {
  parent = make_parent(420, 44);
  g_icons = make_icons();
  recording().answer_notification(NM_CUSTOMDRAW, draw_icons);
  viewer_bars v = make_viewer_bars(parent);
  ASSERT_TRUE(v.toolbar);
  g_rebar_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(v.rebar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gradient_rebar)));
  MoveWindow(v.rebar, 0, 0, 420, 44, TRUE);
  SendMessageA(v.toolbar, TB_SETSTATE, kShowConsole, TBSTATE_ENABLED | TBSTATE_CHECKED);
  SendMessageA(v.toolbar, TB_ENABLEBUTTON, kForward, FALSE);
  hbtest::move_mouse(v.toolbar, centre(button_rect(v.toolbar, kUpLevel)));
  EXPECT_TRUE(hbtest::matches_reference(parent, "viewer_strip"));
  SetWindowLongPtrA(v.rebar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_rebar_proc));
  ImageList_Destroy(g_icons);
  g_icons = nullptr;
}

// --- The grid's text toolbar, a chooser's arrows, the status bar ---

TEST_F(BarPictures, ListStyleTextToolbar) {
  parent = make_parent(330, 30);
  HWND tb = make_header_toolbar(parent);
  hbtest::move_mouse(tb, centre(button_rect(tb, kEditFilter)));
  EXPECT_TRUE(hbtest::matches_reference(parent, "header_toolbar"));
}

TEST_F(BarPictures, FlatToolbarOfArrowsWithAGreyedButton) {
  parent = make_parent(90, 30);
  HWND tb = make_chooser_toolbar(parent, RECT{4, 4, 86, 26}, 100, 1005, 1017, 1018);
  SendMessageA(tb, TB_ENABLEBUTTON, 1017, FALSE);
  EXPECT_TRUE(hbtest::matches_reference(parent, "chooser_arrows"));
}

TEST_F(BarPictures, StatusBarWithThreePartsAnIconAndTheSizeGrip) {
  parent = make_parent(500, 40, WS_POPUP | WS_THICKFRAME | WS_VISIBLE);
  HWND bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", parent, 1001);
  RECT c{};
  GetClientRect(parent, &c);
  int rights[] = {c.right - 380, c.right - 150, c.right};
  SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights));
  SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Ready"));
  SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("Record 3 of 10"));
  SendMessageA(bar, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("Live"));
  HIMAGELIST icons = make_icons();
  HICON icon = ImageList_GetIcon(icons, 2, ILD_NORMAL);
  ImageList_Destroy(icons);
  SendMessageA(bar, SB_SETICON, 1, reinterpret_cast<LPARAM>(icon));
  EXPECT_TRUE(hbtest::matches_reference(parent, "status_bar"));
  DestroyWindow(parent);
  parent = nullptr;
  DestroyIcon(icon);
}

}  // namespace
