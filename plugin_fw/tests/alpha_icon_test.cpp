// load_alpha_icon on the test icons: the entry chosen, the alpha kept, the
// mask from alpha or from the icon's own AND mask.
#include <gtest/gtest.h>

#include <vector>

#include "icon_ids.h"
#include "plugin_fw/util/alpha_icon.h"

namespace {

// Both bitmaps of an icon, read back by read_icon so that the tests can look at single pixels. The
// buffers run bottom-up while masked and pixel take y from the top, hence the (height - 1 - y) in
// each. Neither checks its range, and after a failed read both vectors are empty, so a caller
// needs a valid icon first.
struct icon_bits {
  int width = 0, height = 0, colour_depth = 0;
  std::vector<uint32_t> colour;  // rows bottom-up
  std::vector<uint8_t> mask;     // 1 bit a pixel, rows of 4-byte multiples, bottom-up
  bool masked(int x, int y) const {
    // Rows are padded to 32 bits: a width of 16 gives (47 / 32) * 4 = 4 bytes, a width of 33 gives
    // 8.
    const int stride = ((width + 31) / 32) * 4;
    // The leftmost pixel is the highest bit of its byte: x = 15 reads byte 1 with 0x80 >> 7 = 1.
    return mask[(height - 1 - y) * stride + x / 8] & (0x80 >> (x % 8));
  }
  uint32_t pixel(int x, int y) const { return colour[(height - 1 - y) * width + x]; }
};

icon_bits read_icon(HICON icon) {
  icon_bits bits;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return bits;
  BITMAP colour{};
  GetObjectA(info.hbmColor, sizeof colour, &colour);
  bits.width = colour.bmWidth;
  bits.height = colour.bmHeight;
  bits.colour_depth = colour.bmBitsPixel;
  HDC dc = GetDC(nullptr);
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof request.bmiHeader;
  request.bmiHeader.biWidth = bits.width;
  request.bmiHeader.biHeight = bits.height;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  bits.colour.resize(size_t(bits.width) * bits.height);
  // The positive height in the request asks for bottom-up rows, and 32-bit rows need no padding,
  // so pixel can index by width alone.
  GetDIBits(dc, info.hbmColor, 0, bits.height, bits.colour.data(), &request, DIB_RGB_COLORS);
  // A 1-bit DIB has two colour table entries and GetDIBits writes both, but BITMAPINFO has room
  // for one; the second would land past its end.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } mono{};
  mono.header = request.bmiHeader;
  mono.header.biBitCount = 1;
  bits.mask.resize(size_t(((bits.width + 31) / 32) * 4) * bits.height);
  GetDIBits(dc, info.hbmMask, 0, bits.height, bits.mask.data(),
            reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // GetIconInfo makes copies of both bitmaps that the caller must delete. The icon itself stays
  // with the caller, who destroys it.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bits;
}

TEST(AlphaIcon, EntryOfTheSizeWithTheMostBits) {
  struct icon_case {
    int id;
    int asked_width, asked_height;
    int width, height;
  };
  const icon_case cases[] = {
      {IDI_SHIELD, 16, 16, 16, 16},
      {IDI_SHIELD, 0, 0, 32, 32},
      {IDI_TRUE_COLOR, 32, 32, 32, 32},
      {IDI_DEEP_FIRST, 16, 16, 16, 16},  // no 16 x 16 entry: the first, at 16 x 16
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    HICON icon = load_alpha_icon(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id), c.asked_width,
                                 c.asked_height);
    ASSERT_NE(icon, nullptr);
    icon_bits bits = read_icon(icon);
    EXPECT_EQ(bits.width, c.width);
    EXPECT_EQ(bits.height, c.height);
    DestroyIcon(icon);
  }
  EXPECT_EQ(load_alpha_icon(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MISSING), 16, 16),
            nullptr);
}

TEST(AlphaIcon, ThirtyTwoBitImagesKeepTheirAlpha) {
  HICON icon = load_alpha_icon(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SHIELD), 16, 16);
  ASSERT_NE(icon, nullptr);
  icon_bits shield = read_icon(icon);
  DestroyIcon(icon);
  EXPECT_EQ(shield.colour_depth, 32);
  // The shield's top corner is transparent, its middle opaque.
  EXPECT_EQ(shield.pixel(0, 0) >> 24, 0u);
  // The mask goes with the alpha: the pixel with alpha 0 is masked, the one with 255 is not.
  EXPECT_TRUE(shield.masked(0, 0));
  EXPECT_EQ(shield.pixel(8, 8) >> 24, 255u);
  EXPECT_FALSE(shield.masked(8, 8));

  icon = load_alpha_icon(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_HALF_BLACK), 32, 32);
  ASSERT_NE(icon, nullptr);
  icon_bits half = read_icon(icon);
  DestroyIcon(icon);
  // Alpha 128 comes back unchanged, and a half transparent pixel stays unmasked.
  EXPECT_EQ(half.pixel(5, 5) >> 24, 128u);
  EXPECT_FALSE(half.masked(5, 5));
}

TEST(AlphaIcon, WithoutAnyAlphaTheIconsOwnMaskIsUsed) {
  HICON icon = load_alpha_icon(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_NO_ALPHA), 32, 32);
  ASSERT_NE(icon, nullptr);
  icon_bits bits = read_icon(icon);
  DestroyIcon(icon);
  // Columns 15 and 16 lie on either side of the step in the mask, in bytes 1 and 2 of the row, so
  // a mask shifted by one pixel fails here.
  for (int x : {0, 15}) EXPECT_TRUE(bits.masked(x, 3)) << x;
  for (int x : {16, 31}) EXPECT_FALSE(bits.masked(x, 3)) << x;
}

}  // namespace
