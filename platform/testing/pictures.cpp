// Window pictures in memory, pixel probes, and the comparison of a window's
// picture with its committed reference.
#include <hb_testing.h>
#include "hb_pictures.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "hb_test.h"

namespace fs = std::filesystem;

namespace hbtest {

picture::picture(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rgb_(static_cast<size_t>(width_) * height_ * 3) {}

picture picture::load(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  picture p(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, p.rgb_.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  return p;
}

bool picture::save(const std::string& path) const {
  if (empty()) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb_.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

COLORREF picture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  const uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  return RGB(p[0], p[1], p[2]);
}

void picture::set_pixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  p[0] = GetRValue(color);
  p[1] = GetGValue(color);
  p[2] = GetBValue(color);
}

picture picture_of(HWND hwnd) {
  const std::string path = make_temp_dir("picture") + "/window.png";
  if (!HbSaveWindowPicture(hwnd, path.c_str())) return {};
  picture p = picture::load(path);
  fs::remove(path);
  return p;
}

void repaint(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  HbPumpMessages();
}

COLORREF pixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

bool has_color(HWND hwnd, const RECT& area, COLORREF color) {
  HDC dc = GetDC(hwnd);
  bool found = false;
  for (int y = area.top; y < area.bottom && !found; ++y)
    for (int x = area.left; x < area.right && !found; ++x) found = GetPixel(dc, x, y) == color;
  ReleaseDC(hwnd, dc);
  return found;
}

namespace {

bool near(COLORREF a, COLORREF b, int channel) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= channel && std::abs(GetGValue(a) - GetGValue(b)) <= channel &&
         std::abs(GetBValue(a) - GetBValue(b)) <= channel;
}

// A pixel of the reference faded towards white, for the background of a diff.
COLORREF faded(COLORREF c) {
  const int grey = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
  const auto v = static_cast<BYTE>(128 + grey / 2);
  return RGB(v, v, v);
}

// "Suite.Test" of the running test, safe as part of a file name.
std::string running_test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  return name;
}

bool update_asked() {
  const char* v = std::getenv("HB_UPDATE_REFERENCES");
  return v && *v && std::string(v) != "0";
}

}  // namespace

int differing_pixels(const picture& actual, const picture& expected, int channel, picture* diff) {
  const int w = std::max(actual.width(), expected.width()), h = std::max(actual.height(), expected.height());
  if (diff) *diff = picture(w, h);
  int count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF a = actual.pixel(x, y), e = expected.pixel(x, y);
      const bool same = a != CLR_INVALID && e != CLR_INVALID && near(a, e, channel);
      if (!same) ++count;
      if (diff) diff->set_pixel(x, y, same ? faded(e) : RGB(255, 0, 0));
    }
  return count;
}

::testing::AssertionResult matches_reference_in(const std::string& folder, HWND window, const std::string& name,
                                                tolerance t) {
  // Painted at once, without dispatching: inside a modal loop the input a
  // script queued stays for the loop.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const picture actual = picture_of(window);
  if (actual.empty()) return ::testing::AssertionFailure() << "no picture of the window for " << name;
  return picture_matches_reference_in(folder, actual, name, t);
}

::testing::AssertionResult picture_matches_reference_in(const std::string& folder, const picture& actual,
                                                        const std::string& name, tolerance t) {
  if (actual.empty()) return ::testing::AssertionFailure() << "no picture to compare with " << name;
  const std::string reference = folder + "/" + name + ".png";
  const picture expected = picture::load(reference);
  const fs::path out = fs::path(test_dir()) / "pictures";
  const std::string stem = (out / (running_test_name() + "-" + name)).string();
  std::error_code ec;
  fs::remove(stem + ".png", ec);
  fs::remove(stem + ".diff.png", ec);

  picture diff;
  const int exact = expected.empty() ? -1 : differing_pixels(actual, expected, 0);
  if (update_asked() && exact != 0) {
    fs::create_directories(folder, ec);
    if (!actual.save(reference)) return ::testing::AssertionFailure() << "cannot write the reference " << reference;
    std::cout << "[ reference ] " << reference << " written\n";
    return ::testing::AssertionSuccess();
  }
  const int differing = expected.empty() ? -1 : differing_pixels(actual, expected, t.channel, &diff);
  if (differing >= 0 && differing <= t.pixels) return ::testing::AssertionSuccess();

  fs::create_directories(out, ec);
  actual.save(stem + ".png");
  auto failure = ::testing::AssertionFailure();
  if (expected.empty()) {
    failure << "no reference picture " << reference << "; the actual picture is " << stem
            << ".png (HB_UPDATE_REFERENCES=1 makes it the reference)";
  } else {
    diff.save(stem + ".diff.png");
    failure << differing << " pixels of " << name << " differ from " << reference << " by more than " << t.channel
            << " (at most " << t.pixels << " may); actual " << actual.width() << "x" << actual.height()
            << ", reference " << expected.width() << "x" << expected.height() << "; see " << stem << ".png and " << stem
            << ".diff.png";
  }
  return failure;
}

}  // namespace hbtest
