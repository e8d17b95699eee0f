/*
 * Tests icons and image lists from the raw image bytes to the drawn pixels. One helper builds icon
 * images in memory, the system calls turn them into handles, and the results are drawn onto small
 * surfaces filled with a contrasting colour, so that transparent, blended and opaque pixels can be
 * told apart. Some tests also read an icon's bitmaps back or go through a picture file. Ownership
 * is checked on the way: copies have their own handles, and destroying a handle twice must fail.
 */
#include <windows.h>
#include <commctrl.h>
#include <hb_testing.h>

#include <cstring>
#include <string>
#include <vector>

#include "hb_test.h"
#include "surface_fixture.h"

namespace {

// An icon resource image: header (height doubled), colour table, colour rows
// bottom-up, then the 1-bit mask rows.
std::vector<BYTE> icon_image(int size, int bpp, uint32_t argb, int transparent_x, int transparent_y) {
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), size, size * 2, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
  // Only depths up to 8 bits carry a colour table, with 4 bytes per entry: 256 entries at 8 bits,
  // none at 32.
  int colors = bpp <= 8 ? 1 << bpp : 0;
  // Rows are padded to whole 32-bit units. At size 48 and 8 bits a colour row takes 48 bytes, and
  // a mask row needs 48 bits, rounded up to 64, which is 8 bytes.
  int xor_stride = ((size * bpp + 31) / 32) * 4, and_stride = ((size + 31) / 32) * 4;
  // The vector starts zeroed, so the mask is opaque until a bit is set and colour index 0 is
  // black.
  std::vector<BYTE> out(sizeof h + colors * 4 + xor_stride * size + and_stride * size);
  std::memcpy(out.data(), &h, sizeof h);
  BYTE* pal = out.data() + sizeof h;
  BYTE* xr = pal + colors * 4;
  BYTE* an = xr + xor_stride * size;
  if (bpp == 8) {
    pal[4] = argb & 0xFF;  // index 1 holds the colour
    pal[5] = (argb >> 8) & 0xFF;
    pal[6] = (argb >> 16) & 0xFF;
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int row = size - 1 - y;  // bottom-up
      // Passing -1, -1 matches no pixel and gives an image without a clear one.
      bool clear = x == transparent_x && y == transparent_y;  // black under a set mask bit
      uint32_t c = clear ? 0 : argb;
      if (bpp == 32)
        std::memcpy(xr + row * xor_stride + x * 4, &c, 4);
      else
        xr[row * xor_stride + x] = clear ? 0 : 1;
      // Mask bits run from the highest down: x = 3 sets 0x80 >> 3 = 0x10 in the row's first byte.
      if (clear) an[row * and_stride + x / 8] |= 0x80 >> (x % 8);
    }
  return out;
}

}  // namespace

TEST(GdiIcons, AlphaIconKeepsItsAlphaAndBlends) {
  auto img = icon_image(32, 32, 0x80000000, -1, -1);  // black at alpha 128
  HICON icon = CreateIconFromResourceEx(img.data(), static_cast<DWORD>(img.size()), TRUE, 0x30000, 32, 32, 0);
  ASSERT_NE(icon, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  BITMAP bm{};
  GetObjectA(ii.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  std::vector<uint32_t> px(32 * 32);
  BITMAPINFO bi{};
  // The negative height asks for rows from the top down, so px[0] is the top-left pixel.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, ii.hbmColor, 0, 32, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // The top byte of the pixel is its alpha, which must survive both the loading and the reading
  // back.
  EXPECT_EQ(px[0] >> 24, 0x80u);
  // GetIconInfo hands out bitmaps that belong to the caller, so they are deleted apart from the
  // icon.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);

  MemSurface s(32, 32);
  s.fill(RGB(255, 255, 255));
  // A width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size.
  DrawIconEx(s.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(s.rgb(5, 5), 0x7F7F7Fu);  // (255 * 127 + 0 * 128) / 255
  HICON copy = CopyIcon(icon);
  EXPECT_NE(copy, icon);
  // The copy goes first and the original must still be destroyable after it. The third call uses a
  // handle that is gone and has to report failure.
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST(GdiIcons, MaskedIconLeavesTransparentPixels) {
  // Red everywhere except at (3, 4), counted from the top, where the mask bit is set. The green
  // surface must show through there.
  auto img = icon_image(16, 8, 0xFF0000, 3, 4);
  HICON icon = CreateIconFromResourceEx(img.data(), static_cast<DWORD>(img.size()), TRUE, 0x30000, 0, 0, 0);
  ASSERT_NE(icon, nullptr);
  MemSurface s(16, 16);
  s.fill(RGB(0, 255, 0));
  DrawIconEx(s.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(s.rgb(0, 0), kRed);
  EXPECT_EQ(s.rgb(3, 4), kGreen);
  // Drawn at another size, it is scaled.
  s.fill(RGB(0, 255, 0));
  DrawIconEx(s.dc, 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL);
  // Scaled to 8x8 the icon covers 0 to 7, so (7, 7) is its last pixel and (9, 9) keeps the green.
  EXPECT_EQ(s.rgb(7, 7), kRed);
  EXPECT_EQ(s.rgb(9, 9), kGreen);
  DestroyIcon(icon);
}

TEST(GdiIcons, IconFromBitmapsAndBack) {
  HBITMAP colour = CreateBitmap(4, 4, 1, 32, nullptr);
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  // Compared again after the icon is made and after it is destroyed, so an icon object that stays
  // behind fails the test.
  int before = HbGdiObjectCount(HbGdiIconType());
  HICON icon = CreateIconIndirect(&ii);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), before + 1);
  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(icon, &back));
  EXPECT_NE(back.hbmColor, colour);  // fresh copies the caller frees
  DeleteObject(back.hbmColor);
  DeleteObject(back.hbmMask);
  DestroyIcon(icon);
  // CreateIconIndirect copies the bitmaps it is given, so the caller still owns these two and
  // deletes them.
  DeleteObject(colour);
  DeleteObject(mask);
  EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), before);
}

TEST(GdiImageList, MaskedBitmapsDrawOverTheBackgroundColour) {
  // Two 11x11 images in a strip; magenta is transparent.
  MemSurface strip(22, 11);
  strip.fill(RGB(255, 0, 255));
  RECT box{2, 2, 9, 9};
  FillRect(strip.dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The bitmap must not be selected into a DC while the image list reads it.
  SelectObject(strip.dc, strip.old);
  HIMAGELIST il = ImageList_Create(11, 11, ILC_COLOR24 | ILC_MASK, 2, 1);
  ASSERT_NE(il, nullptr);
  // The result is the index of the first image added. The strip is 22 pixels wide and the images
  // 11, so one call adds two.
  EXPECT_EQ(ImageList_AddMasked(il, strip.bmp, RGB(255, 0, 255)), 0);
  SelectObject(strip.dc, strip.bmp);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(il, &cx, &cy);
  EXPECT_EQ(cx, 11);

  MemSurface s(11, 11);
  s.fill(RGB(0, 0, 255));
  // With ILD_NORMAL the given background colour fills the masked pixels, so the corner turns white
  // and not blue.
  ImageList_DrawEx(il, 0, s.dc, 0, 0, 11, 11, RGB(255, 255, 255), CLR_NONE, ILD_NORMAL);
  EXPECT_EQ(s.rgb(0, 0), kWhite);  // masked pixels take the background colour
  EXPECT_EQ(s.rgb(5, 5), kBlack);
  s.fill(RGB(0, 0, 255));
  // ILD_TRANSPARENT leaves masked pixels alone, so the blue fill stays in the corner.
  ImageList_Draw(il, 0, s.dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(s.rgb(0, 0), kBlue);
  EXPECT_EQ(s.rgb(5, 5), kBlack);
  s.fill(RGB(0, 0, 255));
  // Draws the mask itself: the transparent corner is a 1 bit and shows white, the opaque square is
  // 0 and shows black.
  ImageList_Draw(il, 0, s.dc, 0, 0, ILD_MASK);
  EXPECT_EQ(s.rgb(0, 0), kWhite);
  EXPECT_EQ(s.rgb(5, 5), kBlack);
  s.fill(RGB(0, 0, 255));
  // Sizes of 0 mean the whole image. Blending black half way to white gives about 128, and the
  // tolerance of 2 leaves room for rounding.
  ImageList_DrawEx(il, 0, s.dc, 0, 0, 0, 0, CLR_NONE, RGB(255, 255, 255), ILD_TRANSPARENT | ILD_BLEND50);
  EXPECT_NEAR(static_cast<int>(s.rgb(5, 5) & 0xFF), 128, 2);  // half way to the blend colour
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 1);
  // After the removal the remaining image has moved down to index 0, so index 1 is out of range.
  EXPECT_FALSE(ImageList_Draw(il, 1, s.dc, 0, 0, ILD_NORMAL));
  // Returns the previous background colour, which is CLR_NONE for a list that never had one set.
  EXPECT_EQ(ImageList_SetBkColor(il, RGB(1, 2, 3)), CLR_NONE);
  EXPECT_EQ(ImageList_GetBkColor(il), RGB(1, 2, 3));
  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));
}

TEST(GdiImageList, AlphaIconsBlendInA32BitList) {
  auto img = icon_image(32, 32, 0x80000000, -1, -1);
  HICON icon = CreateIconFromResourceEx(img.data(), static_cast<DWORD>(img.size()), TRUE, 0x30000, 32, 32, 0);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  EXPECT_EQ(ImageList_AddIcon(il, icon), 0);  // scaled to the list's size
  MemSurface s(16, 16);
  s.fill(RGB(255, 255, 255));
  ImageList_Draw(il, 0, s.dc, 0, 0, ILD_TRANSPARENT);
  // All pixels of the icon are alike, so scaling from 32 to 16 does not change them and the blend
  // is exact: 255 * 127 / 255 = 127, or 0x7F.
  EXPECT_EQ(s.rgb(8, 8), 0x7F7F7Fu);
  // An existing index overwrites that image, so the count stays 1; an index of -1 would append
  // instead.
  EXPECT_EQ(ImageList_ReplaceIcon(il, 0, icon), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 1);
  // This makes a new icon that the caller has to destroy, independent of the list.
  HICON back = ImageList_GetIcon(il, 0, ILD_NORMAL);
  EXPECT_NE(back, nullptr);
  DestroyIcon(back);
  ImageList_Destroy(il);
  DestroyIcon(icon);
}

TEST(GdiIcons, IconBitmapsCopyIntoDibsOfOtherSizesAndDepths) {
  // A 48x48 8-bit icon read back at 32x32: colour by StretchBlt into a
  // 32-bit DIB, mask by BitBlt into an 8-bit grey DIB (0 = opaque, 255 = clear).
  auto img = icon_image(48, 8, 0x0000FF, 0, 0);
  HICON icon = CreateIconFromResourceEx(img.data(), static_cast<DWORD>(img.size()), TRUE, 0x30000, 32, 32, 0);
  ASSERT_NE(icon, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, ii.hbmColor);
  MemSurface colour(16, 16);
  // Halving the size maps (8, 8) to about (16, 16) in the icon, far from the clear corner, so it
  // has to be blue.
  StretchBlt(colour.dc, 0, 0, 16, 16, src, 0, 0, 32, 32, SRCCOPY);
  EXPECT_EQ(colour.rgb(8, 8), kBlue);
  // Takes the place of the colour bitmap in the same DC. Copied from a 1-bit bitmap, 0 bits take
  // the destination's text colour, black by default, and 1 bits its back colour, white.
  SelectObject(src, ii.hbmMask);
  MemSurface grey(32, 32, 8);
  BitBlt(grey.dc, 0, 0, 32, 32, src, 0, 0, SRCCOPY);
  auto* idx = reinterpret_cast<BYTE*>(grey.px);  // rows of 32 bytes
  EXPECT_EQ(idx[0], 255);
  // Row 5, column 5, an opaque pixel away from the clear corner.
  EXPECT_EQ(idx[5 * 32 + 5], 0);
  // Puts the first bitmap back, so that the mask is free to be deleted below.
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  DestroyIcon(icon);
}

TEST(GdiIcons, PngImagesMakeIcons) {
  // A 2x2 PNG written through the picture hook, then used as an icon image.
  MemSurface s(2, 2);
  s.px[0] = 0xFF0000FF;  // opaque blue
  s.px[1] = 0x00000000;  // clear
  s.px[2] = 0x80FF0000;
  s.px[3] = 0xFF00FF00;
  std::string path = hbtest::make_temp_dir("icon") + "/i.png";
  ASSERT_TRUE(HbSaveBitmapPicture(s.bmp, path.c_str()));
  std::string png = hbtest::read_file(path);
  // The bytes are a whole PNG file without a bitmap header or mask, so transparency can only come
  // from the picture's own alpha.
  HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(png.data()), static_cast<DWORD>(png.size()), TRUE,
                                        0x30000, 0, 0, 0);
  ASSERT_NE(icon, nullptr);
  MemSurface d(2, 2);
  d.fill(RGB(255, 255, 255));
  DrawIconEx(d.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(d.rgb(0, 0), kBlue);
  // The pixel with alpha 0 must leave the white surface as it was, not paint its black colour
  // value.
  EXPECT_EQ(d.rgb(1, 0), kWhite);
  EXPECT_EQ(d.rgb(1, 1), kGreen);
  DestroyIcon(icon);
}
