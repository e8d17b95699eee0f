// The style object: defaults read from the system colours, value types, images and the built-in
// arrows.
#include <gtest/gtest.h>

#include <cstring>

#include "panebar_fixture.h"

namespace {

COLORREF rgb_of(const style_colour& c) {
  return c.colorref();
}

TEST(StyleValues, ColourAndEdgeLayouts) {
  // A COLORREF keeps red in its lowest byte, so from has to reverse the three channels. It carries
  // no alpha, and the colour is made opaque.
  style_colour c = style_colour::from(RGB(10, 20, 30));
  EXPECT_EQ(c.blue, 30);
  EXPECT_EQ(c.green, 20);
  EXPECT_EQ(c.red, 10);
  EXPECT_EQ(c.alpha, 255);
  EXPECT_EQ(c.colorref(), RGB(10, 20, 30));
  unsigned char bytes[4];
  std::memcpy(bytes, &c, 4);
  EXPECT_EQ(bytes[0], 30);  // blue first
  EXPECT_EQ(bytes[3], 255);

  // A RECT has its top second and its right third, so copying these bytes straight onto one would
  // swap the two: 14 would arrive as the top and 10 as the right.
  style_edges e(12, 10, 14, 16);  // built left, top, right, bottom
  int32_t stored[4];
  std::memcpy(stored, &e, sizeof stored);
  EXPECT_EQ(stored[0], 12);  // stored left, right, top, bottom
  EXPECT_EQ(stored[1], 14);
  EXPECT_EQ(stored[2], 10);
  EXPECT_EQ(stored[3], 16);
}

// Five system colours get values of their own, so an expected colour names its source: (4, 5, 6)
// is the highlight, (7, 8, 9) the button face. They are read inside reset_defaults, so a change in
// the system does not reach an existing style until that is called.
TEST(StyleObject, DefaultsFollowTheSystemColoursWhenReset) {
  auto style = pbtest::builtin_style();
  EXPECT_EQ(ExplorerBarInfo::current, style.get());
  const int indexes[] = {COLOR_WINDOW, COLOR_HIGHLIGHT, COLOR_BTNFACE, COLOR_ACTIVECAPTION,
                         COLOR_BTNTEXT};
  const COLORREF colours[] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12),
                              RGB(13, 14, 15)};
  ASSERT_TRUE(SetSysColors(5, indexes, colours));
  EXPECT_NE(rgb_of(style->bar_style.fill_start), RGB(1, 2, 3));  // read when the routines run
  style->reset_defaults();

  const bar_style& bar = style->bar_style;
  EXPECT_EQ(rgb_of(bar.fill_start), RGB(1, 2, 3));
  EXPECT_EQ(rgb_of(bar.fill_end), RGB(1, 2, 3));
  EXPECT_EQ(rgb_of(bar.list_border), RGB(1, 2, 3));
  EXPECT_EQ(bar.fill_mode, 3);
  EXPECT_EQ(bar.list_margin.left, 12);
  EXPECT_EQ(bar.list_margin.bottom, 12);
  EXPECT_EQ(bar.list_padding.top, 0);
  EXPECT_EQ(bar.backdrop_align, 0);
  EXPECT_EQ(bar.fill_start.alpha, 255);

  const task_style& task = style->task_style;
  EXPECT_EQ(task.title_margin.left, 6);
  EXPECT_EQ(task.title_margin.right, 4);
  EXPECT_EQ(task.task_padding.top, 4);
  EXPECT_EQ(rgb_of(task.text_colour), RGB(13, 14, 15));
  EXPECT_EQ(rgb_of(task.hot_text_colour), RGB(13, 14, 15));
  EXPECT_EQ(task.hot_font_style, 4);
  EXPECT_EQ(task.title_wrap, 0);

  const body_style& body = style->body_style;
  EXPECT_EQ(rgb_of(body.main_body_fill), RGB(1, 2, 3));
  EXPECT_EQ(rgb_of(body.body_fill), RGB(1, 2, 3));
  // The main body and the ordinary one share the fill colour and differ in the border: highlight
  // against button face.
  EXPECT_EQ(rgb_of(body.main_body_border), RGB(4, 5, 6));
  EXPECT_EQ(rgb_of(body.body_border), RGB(7, 8, 9));
  EXPECT_EQ(body.body_padding.left, 1);
  EXPECT_EQ(body.body_padding.top, 0);
  EXPECT_EQ(body.body_padding.right, 1);
  EXPECT_EQ(body.body_padding.bottom, 1);
  EXPECT_EQ(body.body_margin.left, 12);
  EXPECT_EQ(body.body_margin.top, 10);
  EXPECT_EQ(body.main_body_margin.right, 12);
  EXPECT_EQ(body.main_body_margin.bottom, 10);
  EXPECT_EQ(body.watermark_align, 2);

  const header_style& h = style->header_style;
  EXPECT_STREQ(h.caption_font.lfFaceName, "Tahoma");
  EXPECT_EQ(h.caption_font.lfHeight, 8);
  EXPECT_EQ(h.caption_font.lfWeight, 700);
  // Worked out from the font record: the weight of 700 reads as the bold flag.
  EXPECT_EQ(h.caption_font_style(), FONT_STYLE_BOLD);
  // The title colours are fixed at white and black and do not follow the system, unlike the task
  // texts, which took the button text colour above.
  EXPECT_EQ(rgb_of(h.main_title_colour), RGB(255, 255, 255));
  EXPECT_EQ(rgb_of(h.main_title_hot_colour), RGB(255, 255, 255));
  EXPECT_EQ(rgb_of(h.title_colour), RGB(0, 0, 0));
  EXPECT_EQ(rgb_of(h.title_hot_colour), RGB(0, 0, 0));
  EXPECT_EQ(h.title_colour.alpha, 255);
  EXPECT_EQ(h.main_title_align, 4);
  EXPECT_EQ(h.title_align, 4);
  EXPECT_EQ(h.button_margin.left, 10);
  EXPECT_EQ(h.button_margin.right, 1);
  EXPECT_EQ(h.button_padding.left, 2);
  EXPECT_EQ(h.button_padding.top, 2);
  EXPECT_EQ(h.button_padding.bottom, 0);
  EXPECT_EQ(rgb_of(h.main_button_border), RGB(4, 5, 6));
  EXPECT_EQ(rgb_of(h.button_border), RGB(7, 8, 9));
  EXPECT_EQ(rgb_of(h.main_header_fill), RGB(10, 11, 12));
  EXPECT_EQ(rgb_of(h.header_fill), RGB(7, 8, 9));

  // The caption font is the GUI font's LOGFONT with the three changes.
  LOGFONTA gui{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_EQ(h.caption_font.lfCharSet, gui.lfCharSet);
  EXPECT_EQ(h.caption_font.lfItalic, gui.lfItalic);
}

// The eight are main or ordinary header, expanded or collapsed, plain or hot. The strip is checked
// with ASSERT because the lines after it dereference it.
TEST(StyleObject, TheEightArrowsAreTheBuiltInIcons) {
  auto style = pbtest::builtin_style();
  header_style& h = style->header_style;
  const panebar_image* arrows[] = {&h.main_arrow_expanded,  &h.main_arrow_expanded_hot,
                                   &h.main_arrow_collapsed, &h.main_arrow_collapsed_hot,
                                   &h.arrow_expanded,       &h.arrow_expanded_hot,
                                   &h.arrow_collapsed,      &h.arrow_collapsed_hot};
  for (const panebar_image* a : arrows) {
    ASSERT_TRUE(a->strip);
    EXPECT_EQ(a->image_width, 21);
    EXPECT_EQ(a->image_height, 23);
    EXPECT_EQ(a->strip->count, 1);
    EXPECT_EQ(a->strip->image(0)[3], 0);  // the corner is transparent
  }
}

TEST(StyleObject, ResetEmptiesTheBarImagesAndKeepsTheCaptionBackgrounds) {
  auto style = pbtest::builtin_style();
  HDC screen = GetDC(nullptr);
  // Bitmap, width, frame index and bounds are moved off their defaults by hand, so the checks
  // below can see the reset undo each of them. The image holds the bitmap from here on, and the
  // test does not delete it.
  style->bar_style.list_image.bitmap = CreateCompatibleBitmap(screen, 4, 4);
  style->bar_style.list_image.image_width = 4;
  style->bar_style.list_image.frame_index = 2;
  style->bar_style.list_image.bounds = RECT{1, 2, 3, 4};
  style->header_style.header_image.bitmap = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  // Emptied first, so a strip found after the reset must have been built by it.
  style->header_style.arrow_collapsed.release_image();

  style->reset_defaults();
  const panebar_image& list = style->bar_style.list_image;
  EXPECT_EQ(list.bitmap, nullptr);
  EXPECT_EQ(list.image_width, 0);
  EXPECT_EQ(list.frame_index, -1);
  EXPECT_EQ(list.bounds.right, 0);
  // An image loaded for a caption outlives a reset, so code that wants it gone has to release it
  // itself.
  EXPECT_NE(style->header_style.header_image.bitmap, nullptr);
  EXPECT_TRUE(style->header_style.arrow_collapsed.strip);
}

// The source has no picture, so a full copy would have emptied the target. The same strip address
// and the width of 21 show that the target keeps its own, while bounds, anchors and spacing come
// across. Assignment is therefore no way to pass a picture on.
TEST(StyleObject, ImageAssignmentCopiesPlacementNotThePicture) {
  auto style = pbtest::builtin_style();
  panebar_image& target = style->header_style.arrow_expanded;
  panebar_image source;
  source.bounds = RECT{1, 2, 3, 4};
  source.anchor[2] = 9;
  source.set_spacing(POINT{5, 6});
  const alpha_image_list* strip = target.strip.get();
  target = source;
  EXPECT_EQ(target.bounds.bottom, 4);
  EXPECT_EQ(target.anchor[2], 9);
  EXPECT_EQ(target.spacing.y, 6);
  EXPECT_EQ(target.strip.get(), strip);
  EXPECT_EQ(target.image_width, 21);
  target = target;  // harmless
  EXPECT_EQ(target.strip.get(), strip);
}

// current points at the style while it lives. The destructor has to clear it, or a later reader
// would follow a pointer to a freed object.
TEST(StyleObject, DestructionClearsTheProcessPointer) {
  auto style = pbtest::builtin_style();
  style.reset();
  EXPECT_EQ(ExplorerBarInfo::current, nullptr);
}

}  // namespace
