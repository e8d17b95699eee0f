// load_icon_image on the test icons: which image of a group is chosen and
// the size of the icon made from it.
#include <gtest/gtest.h>

#include "icon_ids.h"
#include "plugin_fw/util/icon_image.h"

namespace {

struct made_icon {
  int width = 0, height = 0, depth = 0;
};

made_icon describe(HICON icon) {
  made_icon made;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return made;
  BITMAP colour{};
  GetObjectA(info.hbmColor, sizeof colour, &colour);
  made = {colour.bmWidth, colour.bmHeight, colour.bmBitsPixel};
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return made;
}

TEST(IconImage, ImageOfTheSizeWithTheMostBits) {
  struct icon_case {
    int id;
    int asked_width, asked_height;
    int width, height, depth;  // of the icon made; width 0: none
  };
  const icon_case cases[] = {
      {IDI_SHIELD, 16, 16, 16, 16, 32},      // 8-bit and 32-bit images of 16: the 32-bit one
      {IDI_SHIELD, 32, 32, 32, 32, 32},
      {IDI_SHIELD, 0, 0, 16, 16, 32},        // any size: the first of the deepest
      {IDI_SHIELD, 0, 32, 32, 32, 32},       // any width, height 32
      {IDI_DEEP_FIRST, 32, 32, 32, 32, 8},   // only the 8-bit image has the size
      {IDI_DEEP_FIRST, 16, 16, 0, 0, 0},     // no image of the size: none
      {IDI_TRUE_COLOR, 32, 32, 32, 32, 24},
      {IDI_MISSING, 16, 16, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " at " << c.asked_width << "x" << c.asked_height);
    HICON icon = load_icon_image(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id), c.asked_width,
                                 c.asked_height);
    if (c.width == 0) {
      EXPECT_EQ(icon, nullptr);
      continue;
    }
    ASSERT_NE(icon, nullptr);
    made_icon made = describe(icon);
    EXPECT_EQ(made.width, c.width);
    EXPECT_EQ(made.height, c.height);
    if (c.depth == 32) {
      EXPECT_EQ(made.depth, 32);
    }
    DestroyIcon(icon);
  }
}

}  // namespace
