// make_point_font: a point size turned into a device font on the given DC.
#include "draw/point_font.h"

#include <cstdlib>
#include <cstring>

#include "style/style_records.h"

// Converts a size in tenths of a point to pixels and then to logical units of the given DC, and
// builds the font from the result. The DC's transform and origins are neutralised for the
// conversion, so the state saved at the start has to be restored on the way out. A requested width
// needs two passes: a first font is made to learn the face's average character width, then a
// second one with the scaled width replaces it.
HFONT make_point_font(HDC dc, const char* face, int size, int width, int style_bits, bool logical,
                      LOGFONTA* out) {
  const int saved = SaveDC(dc);
  SetGraphicsMode(dc, GM_ADVANCED);
  const XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  SetWorldTransform(dc, &identity);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);

  double xres, yres;
  if (logical) {
    xres = GetDeviceCaps(dc, LOGPIXELSX);
    yres = GetDeviceCaps(dc, LOGPIXELSY);
  } else {
    // A device that reports no physical size gets resolution 0 instead of a division by zero; y is
    // then 0, and so is the font height, which lets GDI choose its default.
    const int hsize = GetDeviceCaps(dc, HORZSIZE), vsize = GetDeviceCaps(dc, VERTSIZE);
    xres = hsize ? GetDeviceCaps(dc, HORZRES) * 25.4 / hsize : 0;
    yres = vsize ? GetDeviceCaps(dc, VERTRES) * 25.4 / vsize : 0;
  }
  POINT pt{static_cast<LONG>(width * xres / 72), static_cast<LONG>(size * yres / 72)};
  DPtoLP(dc, &pt, 1);
  // The DC's mapping mode may have an axis that runs the other way, so only the magnitudes count.
  const int x = std::abs(static_cast<int>(pt.x)), y = std::abs(static_cast<int>(pt.y));

  LOGFONTA lf{};
  // At 96 dpi a size of 120 gives y 160 in MM_TEXT, hence -16 here. The negative sign asks for
  // character height, not cell height.
  lf.lfHeight = -static_cast<LONG>(y * 0.1 + 0.5);
  lf.lfWeight = (style_bits & 1) ? FW_BOLD : FW_DONTCARE;
  lf.lfItalic = (style_bits & 2) ? 1 : 0;
  lf.lfUnderline = (style_bits & 4) ? 1 : 0;
  lf.lfStrikeOut = (style_bits & 8) ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectA(&lf);
  // A size under one point gives y 0: the width then stays the face's own
  // instead of dividing by zero.
  if (width != 0 && y != 0 && font) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The font must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    lf.lfWidth = x * tm.tmAveCharWidth / y;
    font = CreateFontIndirectA(&lf);
  }
  if (out) *out = lf;
  RestoreDC(dc, saved);
  return font;
}

HFONT make_caption_point_font(HDC dc, const header_style& header, int style_bits) {
  const LOGFONTA& f = header.caption_font;
  // The caption font's height is held in whole points, so 8 becomes 80 tenths.
  return make_point_font(dc, f.lfFaceName, f.lfHeight * 10, f.lfWidth, style_bits, true);
}
