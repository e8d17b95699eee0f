// The icons a window manager shows for a window (_NET_WM_ICON): the layer
// window's own big and small icons, else its class's, as rows of ARGB.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

constexpr int kLargestIcon = 256;

// The window's icon of one size: asked of the window on its own thread
// (WM_GETICON), else its class's.
HICON icon_of(HWND hwnd, bool big) {
  HICON icon = nullptr;
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
    icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, big ? GCLP_HICON : GCLP_HICONSM));
  return icon;
}

std::vector<uint32_t> bits_of(HDC dc, HBITMAP bitmap, int width, int height) {
  std::vector<uint32_t> bits(static_cast<size_t>(width) * height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (!bitmap || GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS) != height)
    bits.clear();
  return bits;
}

// Appends one icon as the property has it: width, height, then its pixels.
// Icons without an alpha channel take their transparency from the mask.
void append_icon(HICON icon, std::vector<unsigned long>* out) {
  ICONINFO ii{};
  if (!icon || !GetIconInfo(icon, &ii)) return;
  BITMAP bm{};
  if (ii.hbmColor && GetObjectA(ii.hbmColor, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0 &&
      bm.bmWidth <= kLargestIcon && bm.bmHeight <= kLargestIcon) {
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<uint32_t> color = bits_of(dc, ii.hbmColor, bm.bmWidth, bm.bmHeight);
    std::vector<uint32_t> mask = bits_of(dc, ii.hbmMask, bm.bmWidth, bm.bmHeight);
    DeleteDC(dc);
    if (!color.empty()) {
      const bool alpha = std::any_of(color.begin(), color.end(), [](uint32_t c) { return (c >> 24) != 0; });
      out->push_back(static_cast<unsigned long>(bm.bmWidth));
      out->push_back(static_cast<unsigned long>(bm.bmHeight));
      for (size_t i = 0; i < color.size(); ++i) {
        const bool clear = !alpha && !mask.empty() && (mask[i] & 0xFFFFFF) != 0;
        out->push_back(alpha ? color[i] : clear ? 0 : 0xFF000000u | (color[i] & 0xFFFFFF));
      }
    }
  }
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
}

}  // namespace

std::vector<unsigned long> window_icons(HWND hwnd) {
  std::vector<unsigned long> out;
  HICON big = icon_of(hwnd, true), small = icon_of(hwnd, false);
  append_icon(big, &out);
  if (small != big) append_icon(small, &out);
  return out;
}

}  // namespace hb::present::x11
