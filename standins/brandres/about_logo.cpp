// The About box's logo: a new bitmap of the product's name on a blue band.
#include <windows.h>

#include "about_logo.h"

namespace hb::host {
namespace {

// Paints the logo into a memory bitmap: make_about_logo() sets up the device context, then the
// band, the shield and the name are drawn in that order, each over what is already there.
constexpr int kWidth = 180;
constexpr int kHeight = 64;

void draw_band(HDC dc) {
  // Dark to light blue, top to bottom.
  for (int y = 0; y < kHeight; ++y) {
    // Integer steps from 40 at row 0 to 158 at row 63 (63 * 120 / 64 is 118), so the colour runs
    // from RGB(0, 20, 100) to RGB(0, 79, 218).
    int light = 40 + y * 120 / kHeight;
    HBRUSH row = CreateSolidBrush(RGB(0, light / 2, light + 60));
    RECT r{0, y, kWidth, y + 1};
    FillRect(dc, &r, row);
    DeleteObject(row);
  }
}

void draw_shield(HDC dc) {
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ old_brush = SelectObject(dc, white);
  // Without a pen the polygon gets no outline.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  POINT shield[] = {{14, 12}, {38, 8}, {62, 12}, {58, 38}, {38, 56}, {18, 38}};
  Polygon(dc, shield, 6);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(white);
}

void draw_name(HDC dc) {
  HFONT name = CreateFontA(-22, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                           "DejaVu Sans");
  HFONT line = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                           0, "DejaVu Sans");
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc, name);
  TextOutA(dc, 72, 12, "Harbelt", 7);
  SelectObject(dc, line);
  TextOutA(dc, 74, 38, "Firewall", 8);
  // Both fonts must be out of the context before they are deleted.
  SelectObject(dc, old);
  DeleteObject(name);
  DeleteObject(line);
}

}  // namespace

HBITMAP make_about_logo() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context: a new memory context holds a monochrome bitmap and would yield
  // another.
  HBITMAP logo = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  if (!dc || !logo) {
    if (dc) DeleteDC(dc);
    if (logo) DeleteObject(logo);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, logo);
  draw_band(dc);
  draw_shield(dc);
  draw_name(dc);
  // Deselects the logo so the caller can use it once the context is gone.
  SelectObject(dc, old);
  DeleteDC(dc);
  return logo;
}

}  // namespace hb::host
