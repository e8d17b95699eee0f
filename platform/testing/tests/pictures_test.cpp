// The kit's picture comparison: the tolerance, the diff, and what a test
// leaves behind when its picture differs from its reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "hb_pictures.h"
#include "hb_recording.h"
#include "hb_test.h"

namespace {

namespace fs = std::filesystem;

// Every pixel gets the same colour, so a test that changes one pixel afterwards knows exactly
// which ones can differ.
hbtest::picture filled(int w, int h, COLORREF c) {
  hbtest::picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set_pixel(x, y, c);
  return p;
}

// The channel limit is inclusive: with 30 allowed, green going from 100 to 130 still counts as
// equal, while blue going from 100 to 69 is 31 away and counts. Pixels that only one picture has
// count as well: 5x3 against 4x3 leaves one extra column of 3.
TEST(KitPictures, DifferingPixelsCountOnlyWhatStraysBeyondTheTolerance) {
  const hbtest::picture grey = filled(4, 3, RGB(100, 100, 100));
  struct {
    const char* name;
    COLORREF changed;
    int width, height, channel, expected;
  } const cases[] = {
      {"same", RGB(100, 100, 100), 4, 3, 0, 0},
      {"within the tolerance", RGB(100, 130, 100), 4, 3, 30, 0},
      {"one step beyond", RGB(100, 100, 69), 4, 3, 30, 1},
      {"a larger picture", RGB(100, 100, 100), 5, 3, 0, 3},
  };
  for (const auto& c : cases) {
    hbtest::picture actual = filled(c.width, c.height, RGB(100, 100, 100));
    actual.set_pixel(1, 1, c.changed);
    hbtest::picture diff;
    EXPECT_EQ(hbtest::differing_pixels(actual, grey, c.channel, &diff), c.expected) << c.name;
    // The diff takes the size of the actual picture, not of the reference, so the 5-wide case
    // yields a diff 5 wide.
    EXPECT_EQ(diff.width(), c.width) << c.name;
    // Red marks a pixel that counted as different. The name is compared through std::string
    // because comparing two char pointers would compare addresses, not text.
    EXPECT_EQ(diff.pixel(1, 1) == RGB(255, 0, 0), c.name == std::string("one step beyond")) << c.name;
  }
}

TEST(KitPictures, SavedAndLoadedPixelsAreTheSame) {
  hbtest::picture p = filled(3, 2, RGB(1, 2, 3));
  // Three unlike channel values in the last pixel would expose swapped channels as well as a
  // mixed-up row or column.
  p.set_pixel(2, 1, RGB(250, 128, 7));
  const std::string path = hbtest::make_temp_dir("png") + "/p.png";
  ASSERT_TRUE(p.save(path));
  const hbtest::picture back = hbtest::picture::load(path);
  ASSERT_EQ(back.width(), 3);
  EXPECT_EQ(back.pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(back.pixel(2, 1), RGB(250, 128, 7));
  // With a width of 3, x = 3 is one past the last column, and reading there gives CLR_INVALID.
  EXPECT_EQ(back.pixel(3, 0), CLR_INVALID);
  EXPECT_TRUE(hbtest::picture::load(path + ".missing").empty());
}

// A missing reference fails and leaves the actual picture; the update mode
// writes it as the reference; a changed reference fails and leaves a diff,
// unless the tolerance allows that many pixels.
TEST(KitPictures, ReferencesAreWrittenOnRequestAndDifferencesLeaveADiff) {
  const std::string folder = hbtest::make_temp_dir("references");
  HWND w = hbtest::make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "w", 0, 0, 40, 30, hbtest::kRecordingParentClass);
  ASSERT_NE(w, nullptr);
  // The kit names its files after the suite, the test and the picture, so renaming this test means
  // changing this string too.
  const std::string stem =
      hbtest::test_dir() + "/pictures/KitPictures.ReferencesAreWrittenOnRequestAndDifferencesLeaveADiff-face";
  const std::string actual = stem + ".png", diff = stem + ".diff.png";

  // The folder is still empty, so there is no reference to compare with.
  EXPECT_FALSE(hbtest::matches_reference_in(folder, w, "face"));
  EXPECT_TRUE(fs::exists(actual));
  ::setenv("HB_UPDATE_REFERENCES", "1", 1);
  EXPECT_TRUE(hbtest::matches_reference_in(folder, w, "face"));
  ::unsetenv("HB_UPDATE_REFERENCES");
  // A match also removes the actual picture that the earlier failure left.
  EXPECT_FALSE(fs::exists(actual));
  const hbtest::picture reference = hbtest::picture::load(folder + "/face.png");
  ASSERT_EQ(reference.width(), 40);
  EXPECT_EQ(reference.pixel(20, 15), GetSysColor(COLOR_BTNFACE));
  // With the variable unset again, this is a real comparison against the file just written.
  EXPECT_TRUE(hbtest::matches_reference_in(folder, w, "face"));

  // The window stays as it is and the reference is altered instead: ten pixels of row 5 turn
  // black.
  hbtest::picture changed = reference;
  for (int x = 0; x < 10; ++x) changed.set_pixel(x, 5, RGB(0, 0, 0));
  ASSERT_TRUE(changed.save(folder + "/face.png"));
  // The second number is how many pixels may differ: ten do, so 9 fails here and 10 passes below.
  EXPECT_FALSE(hbtest::matches_reference_in(folder, w, "face", {48, 9}));
  EXPECT_TRUE(fs::exists(diff));
  EXPECT_EQ(hbtest::picture::load(diff).pixel(3, 5), RGB(255, 0, 0));
  EXPECT_TRUE(hbtest::matches_reference_in(folder, w, "face", {48, 10}));
  EXPECT_FALSE(fs::exists(diff));
  DestroyWindow(w);
}

}  // namespace
