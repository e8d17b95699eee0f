// Fonts through FreeType with the DejaVu fonts: a fixed table maps the face
// names the system asks for to DejaVu files; font files and sized faces are
// loaded once per process, when first needed, and kept, with their rendered
// glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/gdi_types.h"

namespace hb::gdi {

struct glyph_image {
  int advance = 0;  // pixels
  int left = 0;     // bitmap offset from the pen position
  int top = 0;      // bitmap top above the baseline
  int width = 0, rows = 0;
  std::vector<uint8_t> coverage;  // width * rows, 0..255
};

struct sized_face {
  std::string family;  // "DejaVu Sans", ...
  int em = 0;
  int ascent = 0, descent = 0, height = 0;
  int internal_leading = 0, external_leading = 0;
  int ave_width = 0, max_width = 0;
  int weight = FW_NORMAL;
  bool italic = false, underline = false, strikeout = false, fixed_pitch = false;
  int underline_pos = 1, underline_thickness = 1;  // below the baseline
  int strikeout_pos = 3;                           // above the baseline
  std::string file;                                // the font file
  bool mono = false;
  std::unordered_map<char32_t, glyph_image> glyphs;
  // Advances of glyphs measured and not drawn yet.
  std::unordered_map<char32_t, int> advances;
  int advance_store = -1;  // where new advances are kept for later processes
  // Advances of the ASCII characters, -1 until known: most text measured is
  // ASCII, and a lookup here costs a fraction of the maps'.
  std::array<int, 128> ascii_advances = filled(-1);

  const glyph_image& glyph(char32_t c);
  // A glyph's advance in pixels, as glyph(c).advance, without rendering it.
  int advance(char32_t c);
  int width_of(const std::u32string& s);
  // The FreeType face (FT_Face), loaded at its first use; null when the
  // font file cannot be read.
  void* ft_face();

 private:
  void* face_ = nullptr;
  bool face_tried_ = false;
  int measured_advance(char32_t c);
  static std::array<int, 128> filled(int v) {
    std::array<int, 128> a;
    a.fill(v);
    return a;
  }
};

// The sized face for a LOGFONT (underline and strike-out taken from it).
sized_face& face_for(const LOGFONTA& lf);
// The face name GetTextFaceA reports for a LOGFONT.
std::string face_name_for(const LOGFONTA& lf);
// Face names the table knows (EnumFontFamiliesExA), in table order.
std::vector<std::string> known_faces();
bool face_known(const char* name);

// The "ANSI" text of the layer is UTF-8; invalid bytes stand for themselves.
std::u32string decode_utf8(const char* s, int n, std::vector<int>* byte_starts = nullptr);
// The same into a buffer the caller keeps.
void decode_utf8_into(const char* s, int n, std::u32string& out, std::vector<int>* byte_starts = nullptr);
std::string encode_utf8(const std::u32string& s);

void fill_textmetric(sized_face& f, TEXTMETRICA& tm);

}  // namespace hb::gdi
