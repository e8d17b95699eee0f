// Blits: depths, monochrome conversions, raster operations, stretching and alpha.
#include <windows.h>

#include <cstring>

#include "surface_fixture.h"

namespace {

// A memory DC with a device-dependent bitmap of the given depth.
struct DdbDc {
  // The bitmap the DC held at first; the destructor needs it to deselect bmp.
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  DdbDc(int w, int h, int bpp) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(w, h, 1, static_cast<UINT>(bpp), nullptr);
    old = SelectObject(dc, bmp);
  }
  ~DdbDc() {
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
    // one goes back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

}  // namespace

TEST(GdiBlit, CopiesBetweenDepthsKeepTheColours) {
  MemSurface src(4, 2);
  src.px[0] = 0xFF0000;
  src.px[1] = 0x00FF00;
  src.px[2] = 0x0000FF;
  src.px[3] = 0xFFFFFF;
  for (int bpp : {24, 16, 8, 4}) {
    // Each channel is either 0 or 255, values that even the 5 or 6 bits of a 16-bit pixel can
    // hold, so the trip through the lower depth can be compared exactly.
    MemSurface mid(4, 2, bpp);
    if (bpp <= 8) {
      // Colour tables of the default palette of that depth hold these colours.
      RGBQUAD pal[16] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
      // RGBQUAD stores blue, green, red, so {0, 0, 255, 0} is red. Entries 0 to 4 are replaced,
      // which gives each of the four source colours an exact match at 8 and 4 bits.
      SetDIBColorTable(mid.dc, 0, 5, pal);
    }
    ASSERT_TRUE(BitBlt(mid.dc, 0, 0, 4, 2, src.dc, 0, 0, SRCCOPY)) << bpp;
    MemSurface back(4, 2);
    BitBlt(back.dc, 0, 0, 4, 2, mid.dc, 0, 0, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(back.rgb(x, 0), src.rgb(x, 0)) << bpp << " " << x;
  }
}

TEST(GdiBlit, MonochromeConversionsUseTheDcColours) {
  MemSurface colour(4, 1);
  // Pixels are written as 0xRRGGBB while RGB() puts red in the low byte. Magenta reads the same
  // both ways, so it can serve as pixel and as back colour.
  colour.px[0] = 0xFF00FF;
  colour.px[1] = 0x123456;
  colour.px[2] = 0xFF00FF;
  colour.px[3] = 0x000000;
  DdbDc mono(4, 1, 1);
  SetBkColor(colour.dc, RGB(255, 0, 255));  // the source's back colour becomes 1 (white)
  BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  // The bits are now 1, 0, 1, 0. Going back to colour, the destination DC decides: 0 takes its
  // text colour and 1 its back colour, hence blue, red, blue, red. The two colours differ from the
  // source's, so a plain copy could not pass.
  MemSurface out(4, 1);
  SetTextColor(out.dc, RGB(255, 0, 0));  // 0 bits
  SetBkColor(out.dc, RGB(0, 0, 255));    // 1 bits
  BitBlt(out.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.rgb(0, 0), kBlue);
  EXPECT_EQ(out.rgb(1, 0), kRed);
  EXPECT_EQ(out.rgb(2, 0), kBlue);
  EXPECT_EQ(out.rgb(3, 0), kRed);
}

TEST(GdiBlit, RasterOperationsCombineSourceAndDestination) {
  MemSurface src(1, 1), dst(1, 1);
  // Each row gives the operation, source, destination and expected result. SRCERASE is source AND
  // NOT destination: 0xFF00FF & 0xF0F0F0 = 0xF000F0. SRCAND gives 0x0F0F0F & 0xFFF000 = 0x0F0000.
  struct Case {
    DWORD rop;
    uint32_t s, d, want;
  } cases[] = {
      {SRCCOPY, 0x0F0F0F, 0xF0F000, 0x0F0F0F}, {SRCAND, 0x0F0F0F, 0xFFF000, 0x0F0000},
      {SRCPAINT, 0x0F0F0F, 0xF0F000, 0xFFFF0F}, {SRCINVERT, 0xFF00FF, 0xFFFF00, 0x00FFFF},
      {NOTSRCCOPY, 0xFF0000, 0, 0x00FFFF},     {BLACKNESS, 0x123456, 0xFFFFFF, 0},
      {WHITENESS, 0, 0, 0xFFFFFF},             {SRCERASE, 0xFF00FF, 0x0F0F0F, 0xF000F0},
  };
  for (const Case& c : cases) {
    src.px[0] = c.s;
    dst.px[0] = c.d;
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop);
    EXPECT_EQ(dst.rgb(0, 0), c.want) << std::hex << c.rop;
  }
}

TEST(GdiBlit, StretchAndTransparentBlits) {
  MemSurface src(2, 2);
  src.px[0] = 0xFF0000;
  src.px[1] = 0x00FF00;
  src.px[2] = 0xFF00FF;
  src.px[3] = 0x0000FF;
  MemSurface big(4, 4);
  big.fill(RGB(0, 0, 0));
  // Every source pixel becomes a 2x2 block: (1, 1) still comes from source (0, 0), (2, 0) from (1,
  // 0) and (3, 3) from (1, 1).
  StretchBlt(big.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(big.rgb(1, 1), kRed);
  EXPECT_EQ(big.rgb(2, 0), kGreen);
  EXPECT_EQ(big.rgb(3, 3), kBlue);
  // Mirrored by a negative width.
  StretchBlt(big.dc, 3, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  // The source's right column now lands on the left, so the corner shows green from source (1, 0)
  // where red was before.
  EXPECT_EQ(big.rgb(0, 0), kGreen);

  // A non-black background makes a skipped pixel distinguishable from one painted black. Source
  // pixel (0, 1) holds the key colour, and 0x0A141E is the fill RGB(10, 20, 30).
  MemSurface dst(2, 2);
  dst.fill(RGB(10, 20, 30));
  TransparentBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, RGB(255, 0, 255));
  EXPECT_EQ(dst.rgb(0, 0), kRed);
  EXPECT_EQ(dst.rgb(0, 1), 0x0A141Eu);  // the magenta key shows what was there
}

TEST(GdiBlit, AlphaBlendFollowsThePremultipliedFormula) {
  MemSurface src(2, 1), dst(2, 1);
  dst.fill(RGB(255, 255, 255));
  src.px[0] = 0x80000000;  // black, alpha 128, premultiplied
  src.px[1] = 0x80800000;  // red 128 premultiplied at alpha 128
  // With AC_SRC_ALPHA each channel is source + destination * (255 - alpha) / 255. The source is
  // already multiplied by its alpha, so red gives 0x80 + 0x7F = 0xFF, while green and blue keep
  // 0x7F.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, bf));
  EXPECT_EQ(dst.rgb(0, 0), 0x7F7F7Fu);  // 255 * 127 / 255
  EXPECT_EQ(dst.rgb(1, 0), 0xFF7F7Fu);
  // A constant alpha alone.
  dst.fill(RGB(0, 0, 0));
  src.px[0] = 0xFFFFFF;
  // Without AC_SRC_ALPHA the pixel's own alpha byte is ignored; here it is 0, yet the white pixel
  // still counts. Over black the result is 255 * 128 / 255 = 128, or 0x80.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, half);
  EXPECT_EQ(dst.rgb(0, 0), 0x808080u);
  // A source rectangle outside the source fails.
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 1, 0, 2, 1, bf));
}

TEST(GdiBlit, GradientFillRunsBetweenTheVertexColours) {
  MemSurface s(11, 2);
  // Vertex colours have 16 bits per channel, so 0xFF00 stands for a red of 0xFF. The right edge,
  // 11, is exclusive, which makes x = 10 the last column; the test wants the full end colour
  // there.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {11, 2, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT gr{0, 1};
  ASSERT_TRUE(GradientFill(s.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(s.rgb(0, 0), 0u);
  EXPECT_EQ(s.rgb(10, 1), 0xFF0000u);
  // Green and blue stay 0, so comparing whole pixels compares the red values.
  EXPECT_LT(s.rgb(4, 0), s.rgb(6, 0));
}

TEST(GdiBlit, DibBitsRoundTripAndScanLinesCountFromTheBottom) {
  MemSurface s(3, 2);
  // Pixel i holds i + 1 in all three channels, so a single byte read back tells which pixel it
  // came from.
  for (int i = 0; i < 6; ++i) s.px[i] = 0x010101u * static_cast<uint32_t>(i + 1);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer and a bit count of 0 the call only fills in the header from the bitmap. biSize
  // has to be set beforehand.
  ASSERT_TRUE(GetDIBits(s.dc, s.bmp, 0, 0, nullptr, &bi, DIB_RGB_COLORS));
  EXPECT_EQ(bi.bmiHeader.biWidth, 3);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biHeight = 2;  // bottom-up
  // A 24-bit row of 3 pixels takes 9 bytes and is padded to a multiple of 4, so the second row
  // starts at byte 12.
  uint8_t rows[2 * 12] = {};
  ASSERT_EQ(GetDIBits(s.dc, s.bmp, 0, 2, rows, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows[0], 4);   // first row stored is the bottom one (pixel 3)
  EXPECT_EQ(rows[12], 1);  // then the top row
  // These three bytes are the first pixel of the first stored row, which is the bottom-left pixel
  // (0, 1) on the surface.
  rows[0] = rows[1] = rows[2] = 0xAA;
  // SetDIBits requires that the bitmap is not selected into a DC, so it is taken out for the call
  // and put back afterwards.
  SelectObject(s.dc, s.old);
  ASSERT_EQ(SetDIBits(s.dc, s.bmp, 0, 2, rows, &bi, DIB_RGB_COLORS), 2);
  SelectObject(s.dc, s.bmp);
  EXPECT_EQ(s.rgb(0, 1), 0xAAAAAAu);
  EXPECT_EQ(s.rgb(0, 0), 0x010101u);
}

TEST(GdiBlit, ScrollDcMovesPixelsAndReportsTheUncoveredArea) {
  MemSurface s(10, 10);
  s.fill(RGB(255, 255, 255));
  RECT top{0, 0, 10, 2};
  FillRect(s.dc, &top, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT area{0, 0, 10, 10}, uncovered;
  // The black rows 0 and 1 move down by 3 to rows 3 and 4, and row 5 receives the white of old row
  // 2. Rows 0 to 2 have nothing moved into them, so the uncovered area ends at the exclusive
  // bottom 3.
  ScrollDC(s.dc, 0, 3, &area, &area, nullptr, &uncovered);
  EXPECT_EQ(s.rgb(5, 3), kBlack);
  EXPECT_EQ(s.rgb(5, 4), kBlack);
  EXPECT_EQ(s.rgb(5, 5), kWhite);
  EXPECT_EQ(uncovered.top, 0);
  EXPECT_EQ(uncovered.bottom, 3);
}

TEST(GdiBlit, MaskBltChoosesTheOperationByTheMask) {
  MemSurface src(2, 1), dst(2, 1);
  src.px[0] = src.px[1] = 0xFF0000;
  dst.fill(RGB(0, 255, 0));
  // The highest bit is the leftmost pixel, and CreateBitmap wants rows padded to 2 bytes, which is
  // why a 2-pixel row needs a second byte.
  BYTE bits[2] = {0x80, 0};  // pixel 0 set: the foreground operation
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, bits);
  // Foreground SRCCOPY, background keeps the destination (0xAA = D).
  ASSERT_TRUE(MaskBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, mask, 0, 0, (0xAA000000u) | SRCCOPY));
  EXPECT_EQ(dst.rgb(0, 0), kRed);
  EXPECT_EQ(dst.rgb(1, 0), kGreen);
  DeleteObject(mask);
}

TEST(GdiBlit, CopyImageScalesAndConverts) {
  MemSurface s(4, 4);
  s.fill(RGB(255, 255, 255));
  // The bitmap is deselected while CopyImage reads it and selected again below.
  SelectObject(s.dc, s.old);
  HBITMAP big = static_cast<HBITMAP>(CopyImage(s.bmp, IMAGE_BITMAP, 8, 8, 0));
  BITMAP bm{};
  GetObjectA(big, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  // A width and height of 0 keep the source's size; only the depth changes here.
  HBITMAP mono = static_cast<HBITMAP>(CopyImage(s.bmp, IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
  GetObjectA(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  SelectObject(s.dc, s.bmp);
  DeleteObject(big);
  DeleteObject(mono);
  EXPECT_EQ(CopyImage(nullptr, IMAGE_BITMAP, 0, 0, 0), nullptr);
}

TEST(GdiBlit, EightBitDibsReportTheirColourTable) {
  MemSurface s(2, 1);
  s.px[0] = 0xFF0000;
  s.px[1] = 0xFFFFFF;
  // BITMAPINFO declares room for one colour only. An 8-bit read writes a table of up to 256
  // entries after the header, so the struct reserves them.
  struct {
    BITMAPINFOHEADER hdr;
    RGBQUAD colors[256];
  } bi{};
  bi.hdr = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  BYTE idx[4] = {};
  SelectObject(s.dc, s.old);
  ASSERT_EQ(GetDIBits(s.dc, s.bmp, 0, 1, idx, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS), 1);
  SelectObject(s.dc, s.bmp);
  // Which index a colour gets is left open. The test looks the pixel up through the returned
  // table, which is what a reader of the data has to do.
  const RGBQUAD& a = bi.colors[idx[0]];
  const RGBQUAD& b = bi.colors[idx[1]];
  EXPECT_EQ(a.rgbRed, 255);
  EXPECT_EQ(a.rgbGreen, 0);
  EXPECT_EQ(b.rgbBlue, 255);
  EXPECT_EQ(b.rgbGreen, 255);
}
