#include <windows.h>
#include <hb_testing.h>

#include <string>

#include "hb_test.h"
#include "surface_fixture.h"

TEST(GdiPicture, BitmapWrittenAsPngReadsBackTheSame) {
  MemSurface s(7, 5);
  for (int i = 0; i < 35; ++i) s.px[i] = 0x010203u * static_cast<uint32_t>(i);
  std::string path = hbtest::make_temp_dir("png") + "/picture.png";
  ASSERT_TRUE(HbSaveBitmapPicture(s.bmp, path.c_str()));
  HBITMAP back = HbLoadPicture(path.c_str());
  ASSERT_NE(back, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(back, sizeof ds, &ds), static_cast<int>(sizeof ds));
  ASSERT_EQ(ds.dsBm.bmWidth, 7);
  ASSERT_EQ(ds.dsBm.bmHeight, 5);
  auto* px = static_cast<uint32_t*>(ds.dsBm.bmBits);
  for (int i = 0; i < 35; ++i) {
    EXPECT_EQ(px[i] & 0xFFFFFF, s.px[i] & 0xFFFFFF) << i;
    EXPECT_EQ(px[i] >> 24, 0xFFu) << i;  // no alpha in the source: opaque
  }
  DeleteObject(back);
  EXPECT_EQ(HbLoadPicture((path + ".missing").c_str()), nullptr);
  EXPECT_FALSE(HbSaveBitmapPicture(s.bmp, "/nonexistent-folder/x.png"));
}
