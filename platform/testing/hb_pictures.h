// Pictures of windows for tests: pixel probes, and comparison with the
// reference pictures kept beside a part's tests (<part>/tests/pictures/
// <name>.png). The comparison allows a small tolerance, enough for the
// antialiased edges of glyphs and no more. A picture that differs fails the
// test and leaves the actual picture and a diff beside the test programs
// (<tests>/pictures/<Suite>.<Test>-<name>.png and ...-<name>.diff.png);
// HB_UPDATE_REFERENCES=1 writes the actual picture as the new reference.
#pragma once

#include <gtest/gtest.h>
#include <hb_testing.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hbtest {

// An RGB picture held in memory.
class picture {
 public:
  picture() = default;
  picture(int width, int height);
  // Reads a PNG; an empty picture when it cannot be read.
  static picture load(const std::string& path);
  // Writes a PNG; false when the file cannot be written.
  bool save(const std::string& path) const;

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // The pixel's colour as GetPixel gives it; CLR_INVALID outside.
  COLORREF pixel(int x, int y) const;
  void set_pixel(int x, int y, COLORREF color);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;  // three bytes a pixel, rows top down
};

// The picture of a window with its visible children as the screen shows
// them; (0, 0) is the window's top-left corner, its frame included.
picture picture_of(HWND hwnd);

// Repaints a window's whole client area now (WM_ERASEBKGND, WM_PAINT).
void repaint(HWND hwnd);

// Probes of what a window's client area shows, through its DC.
COLORREF pixel(HWND hwnd, int x, int y);
// Whether any pixel of a client rectangle has the colour.
bool has_color(HWND hwnd, const RECT& area, COLORREF color);

// How far a picture may stray from its reference. Text is drawn with the
// DejaVu fonts that scripts/setup installs, through Debian 12's FreeType
// (2.12.1), and comes out the same on every such machine. Another FreeType
// may shade the edges of glyphs differently: the channel tolerance takes
// that in, and the few pixels allowed take a stray edge pixel; a glyph
// moved by a pixel is a change of its own and wants new references.
struct tolerance {
  int channel = 48;  // the largest difference of a red, green or blue value that counts as equal
  int pixels = 8;    // how many pixels may differ by more
};

// The pixels of actual that differ from expected by more than t.channel
// (pixels outside either picture count as differing); diff, when given, is
// drawn with the differing pixels red over a faded copy of expected.
int differing_pixels(const picture& actual, const picture& expected, int channel, picture* diff = nullptr);

// Repaints a window with its children and compares its picture with the
// reference <folder>/<name>.png.
::testing::AssertionResult matches_reference_in(const std::string& folder, HWND window, const std::string& name,
                                                tolerance t = {});

// Compares a picture taken before or put together by the test (one a
// program wrote, a window as it was left without repainting, several
// windows as the screen shows them) with the reference <folder>/<name>.png.
::testing::AssertionResult picture_matches_reference_in(const std::string& folder, const picture& actual,
                                                        const std::string& name, tolerance t = {});

#ifdef HB_REFERENCE_DIR
// The same with the folder the build gives the test program: the part's
// tests/pictures.
inline ::testing::AssertionResult matches_reference(HWND window, const std::string& name, tolerance t = {}) {
  return matches_reference_in(HB_REFERENCE_DIR, window, name, t);
}
inline ::testing::AssertionResult picture_matches_reference(const picture& actual, const std::string& name,
                                                            tolerance t = {}) {
  return picture_matches_reference_in(HB_REFERENCE_DIR, actual, name, t);
}
#endif

}  // namespace hbtest
