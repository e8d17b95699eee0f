// Image lists of alpha icons: the entry chosen for each size and depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "ui/alpha_image.h"
#include "ui_test_ids.h"

namespace {

HMODULE self() { return GetModuleHandleA(nullptr); }

// A memory DC over a 32-bit surface filled with one colour.
struct canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  canvas(int w, int h, COLORREF fill) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    RECT r{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  ~canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

// Pixel (x, y from the top) of image i as blue, green, red, alpha.
const unsigned char* pixel(const alpha_image_list& list, int i, int x, int y) {
  return list.image(i) + (static_cast<size_t>(list.height - 1 - y) * list.width + x) * 4;
}

std::unique_ptr<alpha_image_list> one_colour_list(int w, int h, unsigned b, unsigned g, unsigned r, unsigned a) {
  auto list = alpha_image_list::create(w, h, 1, 1);
  list->count = 1;
  for (int i = 0; i < w * h; ++i) {
    unsigned char* px = list->pixels.data() + i * 4;
    px[0] = b, px[1] = g, px[2] = r, px[3] = a;
  }
  return list;
}

TEST(AlphaImageList, GroupChoosesTheDeepestEntryOfTheListSize) {
  auto list = alpha_image_list::create(32, 32, 1, 1);
  ASSERT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(IDI_SHIELD)), 0);
  EXPECT_EQ(list->count, 1);
  // The 32-bit entry: soft edges with partial alpha, transparent corner.
  EXPECT_EQ(pixel(*list, 0, 0, 0)[3], 0);
  EXPECT_EQ(pixel(*list, 0, 16, 16)[3], 255);
  bool partial = false;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) partial |= pixel(*list, 0, x, y)[3] > 0 && pixel(*list, 0, x, y)[3] < 255;
  EXPECT_TRUE(partial);
}

TEST(AlphaImageList, OtherSizesGoThroughAnIconHandle) {
  auto list = alpha_image_list::create(32, 32, 1, 1);
  ASSERT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(IDI_SHIELD48)), 0);
  EXPECT_EQ(pixel(*list, 0, 0, 0)[3], 0);
  EXPECT_GT(pixel(*list, 0, 16, 16)[3], 200);
  EXPECT_GT(pixel(*list, 0, 16, 16)[1], pixel(*list, 0, 16, 16)[2]);  // green shield
}

TEST(AlphaImageList, AFirstEntryOfAnotherSizeStaysChosenWhenItIsDeeper) {
  // A 48 x 48 32-bit shield, then a 32 x 32 8-bit red and blue square: the
  // square matches the size but has fewer bits than the first entry.
  auto list = alpha_image_list::create(32, 32, 1, 1);
  ASSERT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(IDI_DEEP_FIRST)), 0);
  EXPECT_EQ(pixel(*list, 0, 0, 0)[3], 0);  // the shield's transparent corner
  const unsigned char* centre = pixel(*list, 0, 16, 16);
  EXPECT_GT(centre[1], centre[2]);  // green, neither red nor blue
  EXPECT_GT(centre[1], centre[0]);
}

TEST(AlphaImageList, PngEntriesGoThroughAnIconHandle) {
  auto list = alpha_image_list::create(32, 32, 1, 1);
  ASSERT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(IDI_SHIELD_PNG)), 0);
  EXPECT_EQ(pixel(*list, 0, 0, 0)[3], 0);
  EXPECT_GT(pixel(*list, 0, 16, 16)[3], 200);
  EXPECT_GT(pixel(*list, 0, 16, 16)[1], pixel(*list, 0, 16, 16)[2]);
}

TEST(AlphaImageList, EightAndTwentyFourBitImagesTakeAlphaFromTheirMask) {
  auto list = alpha_image_list::create(32, 32, 1, 1);
  ASSERT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(IDI_EIGHT_BIT)), 0);
  ASSERT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(IDI_TRUE_COLOR)), 1);
  EXPECT_EQ(list->capacity, 2);  // grown by the step of 1
  EXPECT_EQ(pixel(*list, 0, 3, 2)[3], 0);
  EXPECT_EQ(pixel(*list, 0, 1, 1)[3], 0);
  const unsigned char* red = pixel(*list, 0, 5, 5);
  EXPECT_EQ(red[0], 0);
  EXPECT_EQ(red[2], 255);
  EXPECT_EQ(red[3], 255);
  const unsigned char* blue = pixel(*list, 0, 20, 5);
  EXPECT_EQ(blue[0], 255);
  EXPECT_EQ(blue[2], 0);

  EXPECT_EQ(pixel(*list, 1, 2, 10)[3], 0);
  const unsigned char* yellow = pixel(*list, 1, 10, 10);
  EXPECT_EQ(yellow[0], 0);
  EXPECT_EQ(yellow[1], 200);
  EXPECT_EQ(yellow[2], 250);
  EXPECT_EQ(yellow[3], 255);
}

TEST(AlphaImageList, MissingGroupIsAFailureAndOutOfRangeDrawsNothing) {
  auto list = alpha_image_list::create(32, 32, 1, 1);
  EXPECT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(999)), -1);
  EXPECT_EQ(list->count, 0);
  canvas c(64, 64, RGB(255, 255, 255));
  RECT r{0, 0, 64, 64};
  alpha_image_list::draw(c.dc, list.get(), 0, r, 0);
  alpha_image_list::draw(c.dc, list.get(), -1, r, 0);
  auto black = one_colour_list(32, 32, 0, 0, 0, 255);
  alpha_image_list::draw(c.dc, black.get(), 1, r, 0);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(255, 255, 255));
  alpha_image_list::draw(c.dc, black.get(), 0, r, 0);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(0, 0, 0));
}

TEST(AlphaImageList, ShortIconDataIsRefused) {
  BYTE header[40] = {};
  BITMAPINFOHEADER h = {40, 32, 64, 1, 32, 0, 0, 0, 0, 0, 0};
  std::memcpy(header, &h, sizeof h);
  auto list = alpha_image_list::create(32, 32, 1, 1);
  EXPECT_EQ(list->add_icon_bits(header, sizeof header), -1);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(icon_from_resource(header, 32, 32, sizeof header), nullptr);
  EXPECT_EQ(icon_from_resource(nullptr, 32, 32, 0), nullptr);
}

struct flag_case {
  UINT flags;
  int blue, green, red;
};

TEST(AlphaImageList, DrawFlagsChangeEachChannel) {
  const flag_case cases[] = {
      {0, 40, 100, 200},
      {ALPHA_GREY, 184, 184, 184},
      {ALPHA_CONTRAST, 0, 86, 236},
      {ALPHA_PALE, 136, 156, 189},
      {ALPHA_PALE | ALPHA_CONTRAST, 136, 156, 189},  // pale takes the place of contrast
      {ALPHA_GREY | ALPHA_CONTRAST, 212, 212, 212},
      {ALPHA_GREY | ALPHA_PALE, 208, 208, 208},
  };
  auto list = one_colour_list(8, 8, 40, 100, 200, 255);
  for (const flag_case& t : cases) {
    canvas c(8, 8, RGB(255, 255, 255));
    alpha_image_list::draw(c.dc, list.get(), 0, RECT{0, 0, 8, 8}, t.flags);
    COLORREF got = GetPixel(c.dc, 4, 4);
    EXPECT_EQ(GetBValue(got), t.blue) << "flags " << t.flags;
    EXPECT_EQ(GetGValue(got), t.green) << "flags " << t.flags;
    EXPECT_EQ(GetRValue(got), t.red) << "flags " << t.flags;
  }
}

TEST(AlphaImageList, HalfAlphaBlendsOverTheBackground) {
  auto list = alpha_image_list::create(32, 32, 1, 1);
  ASSERT_EQ(list->add_group_icon(self(), MAKEINTRESOURCEA(IDI_HALF_BLACK)), 0);
  canvas c(32, 32, RGB(255, 255, 255));
  alpha_image_list::draw(c.dc, list.get(), 0, RECT{0, 0, 32, 32}, 0);
  EXPECT_EQ(GetPixel(c.dc, 10, 10), RGB(127, 127, 127));
}

TEST(AlphaImageList, PlacementAndHalfSize) {
  auto black = one_colour_list(32, 32, 0, 0, 0, 255);
  {
    // A 20 x 20 rectangle: drawn at 16 x 16, centred.
    canvas c(64, 64, RGB(255, 255, 255));
    alpha_image_list::draw(c.dc, black.get(), 0, RECT{10, 10, 30, 30}, ALPHA_HCENTER | ALPHA_VCENTER);
    EXPECT_EQ(GetPixel(c.dc, 11, 11), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 12, 12), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 27, 27), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 28, 28), RGB(255, 255, 255));
  }
  {
    canvas c(100, 100, RGB(255, 255, 255));
    alpha_image_list::draw(c.dc, black.get(), 0, RECT{0, 0, 100, 100}, ALPHA_RIGHT | ALPHA_BOTTOM);
    EXPECT_EQ(GetPixel(c.dc, 67, 67), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 68, 68), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 99, 99), RGB(0, 0, 0));
  }
}

const BYTE* icon_image(int group_id, int entry, DWORD* size) {
  HRSRC g = FindResourceA(self(), MAKEINTRESOURCEA(group_id), RT_GROUP_ICON);
  auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(self(), g)));
  WORD id;
  std::memcpy(&id, dir + 6 + 14 * entry + 12, 2);
  HRSRC r = FindResourceA(self(), MAKEINTRESOURCEA(id), RT_ICON);
  *size = SizeofResource(self(), r);
  return static_cast<const BYTE*>(LockResource(LoadResource(self(), r)));
}

TEST(IconFromResource, ThirtyTwoBitKeepsAlphaAndMasksClearPixels) {
  DWORD size = 0;
  const BYTE* data = icon_image(IDI_SHIELD, 3, &size);  // 32 x 32, 32 bits
  HICON icon = icon_from_resource(data, 32, 32, size);
  ASSERT_NE(icon, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm = {};
  GetObjectA(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // Corner transparent in the mask, centre opaque.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, info.hbmMask);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 16, 16), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);

  // Drawn with its own alpha over white: (255 x 127 + 0 x 128) / 256.
  DWORD half_size = 0;
  const BYTE* half = icon_image(IDI_HALF_BLACK, 0, &half_size);
  HICON half_icon = icon_from_resource(half, 32, 32, half_size);
  canvas c(32, 32, RGB(255, 255, 255));
  EXPECT_EQ(draw_icon_alpha(c.dc, half_icon, RECT{0, 0, 32, 32}, 0), 1);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(126, 126, 126));
  EXPECT_EQ(draw_icon_alpha(c.dc, nullptr, RECT{0, 0, 32, 32}, 0), 0);

  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  DestroyIcon(half_icon);
}

TEST(IconFromResource, PaletteIconDrawsThroughItsMask) {
  DWORD size = 0;
  const BYTE* data = icon_image(IDI_EIGHT_BIT, 0, &size);
  HICON icon = icon_from_resource(data, 32, 32, size);
  ASSERT_NE(icon, nullptr);
  canvas c(32, 32, RGB(0, 255, 0));
  EXPECT_EQ(draw_icon_alpha(c.dc, icon, RECT{0, 0, 32, 32}, 0), 1);
  // Icons blend by 256: a full channel comes out as 255 x 255 / 256 = 254.
  EXPECT_EQ(GetPixel(c.dc, 3, 2), RGB(0, 254, 0));  // transparent: background kept
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(254, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 20, 5), RGB(0, 0, 254));
  // Grey: (255 + 0 + 0) / 6 + 128 = 170, blended: 170 x 255 / 256 = 169.
  canvas g(32, 32, RGB(0, 255, 0));
  draw_icon_alpha(g.dc, icon, RECT{0, 0, 32, 32}, ALPHA_GREY);
  EXPECT_EQ(GetPixel(g.dc, 5, 5), RGB(169, 169, 169));
  DestroyIcon(icon);
}

// An icon of w x h whose colour pixel is colour(x, y) as 0xAARRGGBB and
// whose mask bit (1 transparent) is masked(x, y); y from the top.
template <class Colour, class Mask>
HICON make_icon(int w, int h, Colour colour, Mask masked) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP c = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<uint32_t*>(bits)[y * w + x] = colour(x, y);
  const int stride = (w + 15) / 16 * 2;
  std::vector<BYTE> mask_bits(static_cast<size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (masked(x, y)) mask_bits[y * stride + x / 8] |= 0x80 >> (x % 8);
  HBITMAP m = CreateBitmap(w, h, 1, 1, mask_bits.data());
  ICONINFO ii{TRUE, 0, 0, m, c};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(c);
  DeleteObject(m);
  return icon;
}

TEST(AlphaImageListAddIcon, KeepsTheIconsAlpha) {
  HICON icon = make_icon(8, 6, [](int x, int) { return x < 4 ? 0x80102030u : 0xFF405060u; },
                         [](int, int) { return false; });
  auto list = alpha_image_list::create(8, 6, 1, 1);
  EXPECT_EQ(list->add_icon(icon), 0);
  EXPECT_EQ(list->add_icon(icon), 1);  // grown by the step of 1
  EXPECT_EQ(list->count, 2);
  EXPECT_EQ(list->capacity, 2);
  const unsigned char* left = pixel(*list, 1, 1, 1);
  EXPECT_EQ(left[3], 0x80);
  EXPECT_EQ(left[2], 0x10);
  EXPECT_EQ(left[0], 0x30);
  EXPECT_EQ(pixel(*list, 1, 6, 5)[3], 0xFF);
  DestroyIcon(icon);
}

TEST(AlphaImageListAddIcon, AnIconWithoutAlphaTakesItFromItsMask) {
  // Black mask (opaque) on the left half, white (transparent) on the right.
  HICON icon = make_icon(8, 6, [](int, int) { return 0x00C08040u; }, [](int x, int) { return x >= 4; });
  auto list = alpha_image_list::create(8, 6, 3, 3);
  EXPECT_EQ(list->add_icon(icon), 0);
  EXPECT_EQ(list->capacity, 3);
  EXPECT_EQ(pixel(*list, 0, 1, 2)[3], 255);
  EXPECT_EQ(pixel(*list, 0, 1, 2)[2], 0xC0);
  EXPECT_EQ(pixel(*list, 0, 6, 2)[3], 0);
  DestroyIcon(icon);
  EXPECT_EQ(list->add_icon(nullptr), -1);
  EXPECT_EQ(list->count, 1);
}

TEST(AlphaImageListAddIcon, EveryPixelIsOpaqueOnAnEightBitScreen) {
  HbGdiSetScreenProfile(8, 96);
  HICON icon = make_icon(8, 6, [](int x, int) { return x < 4 ? 0x00000000u : 0x40FFFFFFu; },
                         [](int x, int) { return x < 4; });
  auto list = alpha_image_list::create(8, 6, 1, 1);
  ASSERT_EQ(list->add_icon(icon), 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(*list, 0, x, y)[3], 255) << x << "," << y;
  DestroyIcon(icon);
}

TEST(AlphaImageListAddIcon, StoresPastTheLimitAreRefused) {
  // 1024 x 1024 images take 4 MiB each: 16 fit, the 17th would pass 64 MiB.
  EXPECT_EQ(alpha_image_list::create(1024, 1024, 17, 1), nullptr);
  EXPECT_EQ(alpha_image_list::create(1024, 1024, 1, 17), nullptr);  // rounded up to the step
  EXPECT_EQ(alpha_image_list::create(-1, 4, 1, 1), nullptr);
  EXPECT_EQ(alpha_image_list::create(65536, 65536, 0x7fffffff, 1), nullptr);
  auto list = alpha_image_list::create(1024, 1024, 1, 1);
  ASSERT_NE(list, nullptr);
  // Counted as full at 16 images (64 MiB): one more is refused before the
  // store is touched.
  list->count = list->capacity = 16;
  HICON icon = make_icon(1024, 1024, [](int, int) { return 0xFF000000u; }, [](int, int) { return false; });
  EXPECT_EQ(list->add_icon(icon), -1);
  EXPECT_EQ(list->count, 16);
  EXPECT_EQ(list->capacity, 16);
  DestroyIcon(icon);
}

}  // namespace
