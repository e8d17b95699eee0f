#include <windows.h>
#include <hb_testing.h>

#include "surface_fixture.h"

TEST(GdiObjects, StockObjectsAreFixedAndUncounted) {
  int before = HbGdiObjectCount(0);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_NE(GetStockObject(DEFAULT_GUI_FONT), nullptr);
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(HbGdiObjectCount(0), before);
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_LT(lf.lfHeight, 0);
}

TEST(GdiObjects, RepeatedPaintsLeaveCountsUnchanged) {
  MemSurface s(40, 20);
  int before = HbGdiObjectCount(0);
  for (int i = 0; i < 50; ++i) {
    HFONT f = CreateFontA(-12, 0, 0, 0, i % 2 ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    HBRUSH b = CreateSolidBrush(RGB(i, 0, 0));
    HPEN p = CreatePen(PS_DOT, 1, RGB(0, 0, i));
    HRGN r = CreateRectRgn(0, 0, 10, 10);
    HGDIOBJ of = SelectObject(s.dc, f), ob = SelectObject(s.dc, b), op = SelectObject(s.dc, p);
    SelectClipRgn(s.dc, r);
    Rectangle(s.dc, 0, 0, 10, 10);
    TextOutA(s.dc, 0, 0, "x", 1);
    SelectClipRgn(s.dc, nullptr);
    SelectObject(s.dc, of);
    SelectObject(s.dc, ob);
    SelectObject(s.dc, op);
    DeleteObject(f);
    DeleteObject(b);
    DeleteObject(p);
    DeleteObject(r);
  }
  EXPECT_EQ(HbGdiObjectCount(0), before);
}

TEST(GdiObjects, ObjectDeletedWhileSelectedIsFreedWhenTheDcGoes) {
  HDC dc = CreateCompatibleDC(nullptr);
  int before = HbGdiObjectCount(OBJ_FONT);
  HFONT f = CreateFontA(-11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
  SelectObject(dc, f);
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_EQ(HbGdiObjectCount(OBJ_FONT), before + 1);  // still in use
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(HbGdiObjectCount(OBJ_FONT), before);
}

TEST(GdiObjects, BitmapSelectedInADcCannotBeDeleted) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_FALSE(DeleteObject(b));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, b), nullptr);  // one DC at a time
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(b));
  DeleteDC(dc);
  DeleteDC(other);
}

TEST(GdiObjects, DibSectionDescribesItself) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 13, -7, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(b, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 13);
  EXPECT_EQ(ds.dsBm.bmHeight, 7);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 40);  // 39 bytes padded to 4
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, -7);
  BITMAP bm{};
  EXPECT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
  DeleteObject(b);
  bi.bmiHeader.biBitCount = 3;
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biWidth = 100000;
  bi.bmiHeader.biHeight = -100000;
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);  // refused, not thrown
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
}

TEST(GdiObjects, CompatibleBitmapOfAFreshMemoryDcIsMonochrome) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
  HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
  BITMAP bm{};
  GetObjectA(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  GetObjectA(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  DeleteObject(mono);
  DeleteObject(colour);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST(GdiObjects, ScreenProfileAndSystemColoursAreChangeable) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  HbGdiSetScreenProfile(8, 120);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 120);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -13);  // 8 points at 120 pixels per inch
  HbGdiSetScreenProfile(32, 96);
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -11);
  ReleaseDC(nullptr, screen);

  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  INT which = COLOR_BTNFACE;
  COLORREF c = RGB(1, 2, 3);
  EXPECT_TRUE(SetSysColors(1, &which, &c));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), c);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);  // same brush, new colour
  LOGBRUSH lb{};
  GetObjectA(face, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, c);
  HbTestReset(HB_RESET_SYSCOLORS);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
}

TEST(GdiObjects, SaveAndRestoreDc) {
  MemSurface s(4, 4);
  SetTextColor(s.dc, RGB(1, 1, 1));
  int level = SaveDC(s.dc);
  EXPECT_EQ(level, 1);
  SetTextColor(s.dc, RGB(2, 2, 2));
  SetViewportOrgEx(s.dc, 5, 5, nullptr);
  SaveDC(s.dc);
  SetTextColor(s.dc, RGB(3, 3, 3));
  EXPECT_TRUE(RestoreDC(s.dc, -1));
  EXPECT_EQ(GetTextColor(s.dc), RGB(2, 2, 2));
  EXPECT_TRUE(RestoreDC(s.dc, level));
  EXPECT_EQ(GetTextColor(s.dc), RGB(1, 1, 1));
  POINT p{0, 0};
  LPtoDP(s.dc, &p, 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_FALSE(RestoreDC(s.dc, 1));
}
