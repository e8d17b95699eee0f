// The draw manager's arithmetic: point fonts at two resolutions, the fade's share and blend.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/body_fade.h"
#include "draw/point_font.h"
#include "panebar_fixture.h"

namespace {

// Checks the font and fade arithmetic by its numbers, with no pane involved. The font tests call
// make_point_font on a real DC and read back the LOGFONTA it fills. The fade tests first check the
// share that fade_amount works out, then the bytes that fade_body leaves in a small grey body.
// Expected values depend on truncation, so a changed rounding step shows up as an off-by-one here.
struct font_case {
  int dpi;
  int size;  // tenths of a point
  LONG height;
};

TEST(PointFont, HeightsAtTheScreensResolution) {
  // Size 80 is 8 points: 8 x 96 / 72 = 10.67 rounds to 11, and at 120 dpi 13.33 rounds to 13. The
  // height is negative because GDI then takes it as character height, without internal leading.
  const font_case cases[] = {{96, 80, -11}, {120, 80, -13}, {96, 90, -12}, {96, 5, -1}, {96, 0, 0}};
  for (const font_case& t : cases) {
    HbGdiSetScreenProfile(32, t.dpi);
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTA lf{};
    HFONT font =
        make_point_font(dc, "Tahoma", t.size, 0, FONT_STYLE_BOLD | FONT_STYLE_UNDERLINE, true, &lf);
    EXPECT_NE(font, nullptr);
    EXPECT_EQ(lf.lfHeight, t.height) << t.dpi << " " << t.size;
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    DeleteObject(font);
    DeleteDC(dc);
  }
}

TEST(PointFont, AWidthScalesTheAverageCharacterAndTheDCIsRestored) {
  HDC dc = CreateCompatibleDC(nullptr);
  SetViewportOrgEx(dc, 3, 4, nullptr);
  LOGFONTA lf{};
  HFONT font =
      make_point_font(dc, "Tahoma", 80, 40, FONT_STYLE_ITALIC | FONT_STYLE_STRIKEOUT, true, &lf);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 3);
  EXPECT_EQ(origin.y, 4);
  EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
  // x = 40 x 96 / 72 = 53, y = 106: the width is 53 / 106 of the font's average.
  LOGFONTA plain = lf;
  // A width of 0 lets GDI choose the face's own width, so this font supplies the unscaled average.
  // The 53 and 106 hold only at 96 dpi.
  plain.lfWidth = 0;
  HFONT reference = CreateFontIndirectA(&plain);
  HGDIOBJ old = SelectObject(dc, reference);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The reference font must leave the DC before it is deleted below, as GDI does not free a font
  // that is still selected.
  SelectObject(dc, old);
  EXPECT_EQ(lf.lfWidth, 53 * tm.tmAveCharWidth / 106);
  EXPECT_GT(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfWeight, FW_DONTCARE);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  DeleteObject(reference);
  DeleteObject(font);

  // A size under one point with a width keeps the face's own width.
  font = make_point_font(dc, "Tahoma", 0, 40, 0, true, &lf);
  EXPECT_NE(font, nullptr);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfHeight, 0);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(PointFont, WithoutTheFlagTheResolutionComesFromTheDeviceSize) {
  HDC dc = GetDC(nullptr);
  LOGFONTA lf{};
  HFONT font = make_point_font(dc, "Tahoma", 80, 0, 0, false, &lf);
  const double yres = GetDeviceCaps(dc, VERTRES) * 25.4 / GetDeviceCaps(dc, VERTSIZE);
  // Two truncations: first to whole tenths of a pixel, then after adding a half. At 96 dpi, 106.67
  // becomes 106, and 10.6 + 0.5 gives 11.
  EXPECT_EQ(lf.lfHeight, -static_cast<LONG>(static_cast<LONG>(80 * yres / 72) * 0.1 + 0.5));
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

struct fade_case {
  const char* name;
  int d, B, E, c;
  double x;
};

// The ordinary rows fit 1 - B / (E - c), held to 0..1: 1 - 26 / 52 = 0.5. Where d exceeds E the
// row fits 1 - B / d: 1 - 40 / 100 = 0.6. Rows whose divisor would be 0 expect 0.
TEST(Fade, ShareOfTheBackground) {
  const fade_case cases[] = {
      {"opening half way", 50, 26, 76, 24, 0.5},
      {"at rest", 76, 52, 76, 24, 0.0},
      {"taller than expanded", 100, 40, 76, 24, 0.6},
      {"expanded height of the caption alone", 10, 5, 24, 24, 0.0},
      {"drawn height 0", 0, 5, -5, 24, 0.0},
      {"body beyond its span", 50, 60, 76, 24, 0.0},
      {"negative body", 50, -10, 76, 24, 1.0},
  };
  for (const fade_case& t : cases) EXPECT_DOUBLE_EQ(fade_amount(t.d, t.B, t.E, t.c), t.x) << t.name;
}

TEST(Fade, BlendsOnlyWhereTheBufferLies) {
  pbtest::buffer canvas(10, 10, RGB(255, 255, 255));
  // A 4 x 2 grey body placed at (8, 9): only (8, 9) and (9, 9) are on the buffer.
  unsigned char body[2][12];
  std::memset(body, 100, sizeof body);
  // The stride of 12 is four 3-byte pixels. Half way from 100 to 255 is 177.5, cut to 177. Row 0
  // is the body's top row, so row 1 falls at y = 10, below the buffer, and stays 100.
  fade_body(&body[0][0], 12, 4, 2, 0.5, canvas.dc(), canvas.info(), canvas.bits(), 8, 9);
  EXPECT_EQ(body[0][0], 177);
  EXPECT_EQ(body[0][5], 177);
  EXPECT_EQ(body[0][6], 100);
  EXPECT_EQ(body[1][0], 100);
  // Shares outside 0..1 are held to it.
  std::memset(body, 100, sizeof body);
  fade_body(&body[0][0], 12, 4, 2, 3.0, canvas.dc(), canvas.info(), canvas.bits(), 0, 0);
  EXPECT_EQ(body[1][11], 255);
  std::memset(body, 100, sizeof body);
  fade_body(&body[0][0], 12, 4, 2, -1.0, canvas.dc(), canvas.info(), canvas.bits(), 0, 0);
  EXPECT_EQ(body[1][11], 100);
}

}  // namespace
