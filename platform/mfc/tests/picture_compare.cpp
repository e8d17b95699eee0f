// Pixel comparison of a window's picture with its committed reference.
#include "picture_compare.h"

#include <hb_testing.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "hb_test.h"

namespace mfctest {
namespace {

// Saves a window's picture as a PNG and compares it with a stored PNG. matches_reference has both
// files decoded by read_png, so the new picture passes through the same encoding and decoding as
// the reference and both arrive in one pixel format. Sizes are compared before pixels, because the
// pixel loop uses one index for both vectors. In update mode the new file replaces the reference
// and nothing is compared.
struct pixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> bits;  // top-down rows of 0x00RRGGBB
};

bool read_png(const std::string& path, pixels* out) {
  HBITMAP bitmap = HbLoadPicture(path.c_str());
  if (!bitmap) return false;
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks GetDIBits for top-down rows, which the index arithmetic in
  // matches_reference relies on: at width 100, index 250 is reported as (50, 2).
  header.bmiHeader.biHeight = -info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  out->width = info.bmWidth;
  out->height = info.bmHeight;
  out->bits.assign(static_cast<size_t>(info.bmWidth) * info.bmHeight, 0);
  HDC dc = GetDC(nullptr);
  int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), out->bits.data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  DeleteObject(bitmap);
  // BI_RGB leaves the high byte of a 32-bit pixel without meaning, so it is cleared to keep it
  // from counting as a difference.
  for (DWORD& p : out->bits) p &= 0x00FFFFFFu;
  return rows == info.bmHeight;
}

}  // namespace

testing::AssertionResult matches_reference(HWND window, const std::string& name) {
  namespace fs = std::filesystem;
  std::string dir = hbtest::test_dir() + "/mfc_pictures";
  fs::create_directories(dir);
  std::string actual = dir + "/" + name + ".png";
  std::string reference = std::string(MFC_TEST_PICTURES) + "/" + name + ".png";
  if (!HbSaveWindowPicture(window, actual.c_str())) return testing::AssertionFailure() << "no picture of the window";
  // Only a value starting with 1 updates. This returns before any decoding, so a new picture needs
  // no earlier reference.
  if (const char* update = std::getenv("HB_UPDATE_PICTURES"); update && *update == '1') {
    fs::copy_file(actual, reference, fs::copy_options::overwrite_existing);
    return testing::AssertionSuccess() << "reference written";
  }
  pixels got, want;
  if (!read_png(actual, &got)) return testing::AssertionFailure() << "cannot read " << actual;
  if (!read_png(reference, &want)) return testing::AssertionFailure() << "no reference " << reference << " (see " << actual << ")";
  if (got.width != want.width || got.height != want.height)
    return testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", reference " << want.width << "x"
                                       << want.height << " (see " << actual << ")";
  // Stops at the first mismatch in row order; std::hex comes after the coordinates, so those stay
  // decimal and only the pixel values print in hexadecimal.
  for (size_t i = 0; i < got.bits.size(); ++i)
    if (got.bits[i] != want.bits[i])
      return testing::AssertionFailure() << "first difference at (" << i % static_cast<size_t>(got.width) << ", "
                                         << i / static_cast<size_t>(got.width) << "): " << std::hex << got.bits[i]
                                         << " instead of " << want.bits[i] << " (see " << actual << ")";
  return testing::AssertionSuccess();
}

}  // namespace mfctest
