// Fonts on DCs: creation, metrics, extents, TextOut and ExtTextOut.
#include "gdi/text.h"

#include <cstring>

#include "gdi/raster.h"

namespace hb::gdi {

sized_face& dc_face(dc_obj* d) {
  font_obj* f = font(d->st.font);
  if (!f) f = font(stock(SYSTEM_FONT));
  return face_for(f->lf);
}

namespace {

void blend_pixel(const draw_target& t, int x, int y, uint32_t colour, uint8_t a, const RECT* clip) {
  if (!a || !t.visible(x, y)) return;
  if (clip && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)) return;
  surface& s = *t.surf;
  if (a == 255) {
    s.set(x, y, colour);
    return;
  }
  uint32_t d = s.get(x, y);
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    uint32_t c = (colour >> (8 * k)) & 0xFF, b = (d >> (8 * k)) & 0xFF;
    out |= ((c * a + b * (255 - a) + 127) / 255) << (8 * k);
  }
  s.set(x, y, out);
}

void line_under(const draw_target& t, int x0, int x1, int y, int thick, uint32_t colour,
                const RECT* clip) {
  for (int k = 0; k < thick; ++k)
    for (int x = x0; x < x1; ++x) blend_pixel(t, x, y + k, colour, 255, clip);
}

}  // namespace

int draw_run(const draw_target& t, sized_face& f, int sx, int top, const std::u32string& text,
             const std::vector<int>* advances, const std::vector<size_t>* underline_at,
             const RECT* clip, bool glyphs) {
  uint32_t colour = argb_from_colorref(t.dc->st.text);
  int baseline = top + f.ascent;
  int x = sx;
  for (size_t i = 0; i < text.size(); ++i) {
    const glyph_image& g = f.glyph(text[i]);
    int gx = x + g.left, gy = baseline - g.top;
    for (int yy = 0; glyphs && yy < g.rows; ++yy)
      for (int xx = 0; xx < g.width; ++xx)
        blend_pixel(t, gx + xx, gy + yy, colour, g.coverage[static_cast<size_t>(yy) * g.width + xx], clip);
    int adv = advances && i < advances->size() ? (*advances)[i] : g.advance;
    if (underline_at)
      for (size_t u : *underline_at)
        if (u == i) line_under(t, x, x + adv, baseline + f.underline_pos, f.underline_thickness, colour, clip);
    x += adv;
  }
  if (glyphs && f.underline) line_under(t, sx, x, baseline + f.underline_pos, f.underline_thickness, colour, clip);
  if (glyphs && f.strikeout) line_under(t, sx, x, baseline - f.strikeout_pos, f.underline_thickness, colour, clip);
  return x - sx;
}

}  // namespace hb::gdi

using namespace hb::gdi;

WINBASEAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  gdi_guard g(lock());
  auto f = std::make_unique<font_obj>();
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(add(std::move(f)));
}

WINBASEAPI HFONT WINAPI CreateFontA(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
                                    DWORD strike, DWORD charset, DWORD out_prec, DWORD clip_prec, DWORD quality,
                                    DWORD pitch, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = h;
  lf.lfWidth = w;
  lf.lfEscapement = esc;
  lf.lfOrientation = orient;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_prec);
  lf.lfClipPrecision = static_cast<BYTE>(clip_prec);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

WINBASEAPI BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || !tm) return FALSE;
  fill_textmetric(dc_face(d), *tm);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR s, int n, int max_extent, LPINT fit, LPINT dx,
                                             LPSIZE size) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || (n > 0 && !s) || n < 0) return FALSE;
  sized_face& f = dc_face(d);
  std::vector<int> starts;
  std::u32string text = decode_utf8(s, n, &starts);
  int w = 0, fitted = 0;
  bool fitting = true;
  for (size_t i = 0; i < text.size(); ++i) {
    w += f.advance(text[i]);
    int end = i + 1 < starts.size() ? starts[i + 1] : n;
    if (fitting && max_extent >= 0 && w > max_extent) fitting = false;
    if (fitting) fitted = end;
    if (dx)
      for (int b = starts[i]; b < end; ++b) dx[b] = w;
  }
  if (fit) *fit = max_extent < 0 ? n : fitted;
  if (size) *size = SIZE{w, f.height};
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR s, int n, LPSIZE size) {
  if (!size) return FALSE;
  return GetTextExtentExPointA(hdc, s, n, -1, nullptr, nullptr, size);
}

WINBASEAPI int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR name) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d) return 0;
  font_obj* f = font(d->st.font);
  std::string face = face_name_for(f ? f->lf : LOGFONTA{});
  if (!name) return static_cast<int>(face.size()) + 1;
  if (c <= 0) return 0;
  size_t n = std::min(face.size(), static_cast<size_t>(c - 1));
  std::memcpy(name, face.data(), n);
  name[n] = 0;
  return static_cast<int>(n) + 1;
}

WINBASEAPI BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT n,
                                   const INT* lpdx) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t) || (n && !s)) return FALSE;
  dc_obj* d = t.dc;
  sized_face& f = dc_face(d);
  std::vector<int> starts;
  std::u32string text = decode_utf8(s, static_cast<int>(n), &starts);
  std::vector<int> adv;
  for (size_t i = 0; i < text.size(); ++i) adv.push_back(lpdx ? lpdx[starts[i]] : f.advance(text[i]));
  int width = 0;
  for (int a : adv) width += a;
  UINT align = d->st.text_align;
  if (align & TA_UPDATECP) {
    x = d->st.pos.x;
    y = d->st.pos.y;
  }
  if ((align & TA_CENTER) == TA_CENTER)
    x -= width / 2;
  else if (align & TA_RIGHT)
    x -= width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    y -= f.ascent;
  else if (align & TA_BOTTOM)
    y -= f.height;
  if (align & TA_UPDATECP) d->st.pos.x = (align & TA_RIGHT) ? x : x + width;
  RECT clip_s{};
  if (rc) clip_s = t.to_surface(*rc);
  if ((options & ETO_OPAQUE) && rc) solid_rect(t, clip_s, argb_from_colorref(d->st.bk));
  POINT p = t.to_surface(x, y);
  if (d->st.bk_mode == OPAQUE && !(options & ETO_OPAQUE)) {
    RECT cell{p.x, p.y, p.x + width, p.y + f.height};
    if (rc && (options & ETO_CLIPPED)) cell = intersect(cell, clip_s);
    solid_rect(t, cell, argb_from_colorref(d->st.bk));
  }
  draw_run(t, f, p.x, p.y, text, &adv, nullptr, rc && (options & ETO_CLIPPED) ? &clip_s : nullptr);
  return TRUE;
}

WINBASEAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR s, int n) {
  if (n < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, s, static_cast<UINT>(n), nullptr);
}

WINBASEAPI int WINAPI EnumFontFamiliesExA(HDC hdc, LPLOGFONTA want, FONTENUMPROCA proc, LPARAM param, DWORD flags) {
  if (!proc || !want) return 0;
  std::vector<std::string> names;
  {
    gdi_guard g(lock());
    if (!dc(hdc)) return 0;
    if (want->lfFaceName[0] == 0)
      names = known_faces();
    else if (face_known(want->lfFaceName))
      names.push_back(face_name_for(*want));
  }
  int result = 1;
  for (const std::string& name : names) {
    ENUMLOGFONTEXA elf{};
    LOGFONTA& lf = elf.elfLogFont;
    std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    std::strncpy(reinterpret_cast<char*>(elf.elfFullName), name.c_str(), LF_FULLFACESIZE - 1);
    std::strncpy(reinterpret_cast<char*>(elf.elfStyle), "Regular", LF_FACESIZE - 1);
    std::strncpy(reinterpret_cast<char*>(elf.elfScript), "Western", LF_FACESIZE - 1);
    NEWTEXTMETRICEXA ntm{};
    {
      gdi_guard g(lock());
      TEXTMETRICA tm;
      fill_textmetric(face_for(lf), tm);
      std::memcpy(&ntm.ntmTm, &tm, sizeof(tm));
    }
    lf.lfPitchAndFamily = ntm.ntmTm.tmPitchAndFamily & 0xF0;
    // The callback runs without the drawing lock: it may draw or measure.
    result = proc(&lf, reinterpret_cast<const TEXTMETRICA*>(&ntm), TRUETYPE_FONTTYPE, param);
    if (!result) break;
  }
  return result;
}

WINBASEAPI int WINAPI AddFontResourceExA(LPCSTR name, DWORD fl, PVOID res) { return 0; }
