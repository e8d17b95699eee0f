// Fonts through FreeType: face names mapped to DejaVu files, sized faces and their glyphs.
#include "gdi/fonts.h"
#include "gdi/advance_store.h"

#include <freetype/freetype.h>
#include <freetype/ftdriver.h>
#include <freetype/ftmodapi.h>
#include <freetype/tttables.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include <hb_testing.h>

#include "core/text.h"
#include "gdi/objects.h"

namespace hb::gdi {
namespace {

enum class font_family { Sans, Mono, Serif };

struct face_entry {
  const char* name;
  font_family family;
};

const face_entry kFaces[] = {
    {"MS Shell Dlg", font_family::Sans},
    {"MS Shell Dlg 2", font_family::Sans},
    {"MS Sans Serif", font_family::Sans},
    {"Microsoft Sans Serif", font_family::Sans},
    {"Tahoma", font_family::Sans},
    {"Segoe UI", font_family::Sans},
    {"Arial", font_family::Sans},
    {"Verdana", font_family::Sans},
    {"Helvetica", font_family::Sans},
    {"System", font_family::Sans},
    {"Trebuchet MS", font_family::Sans},
    {"DejaVu Sans", font_family::Sans},
    {"Courier", font_family::Mono},
    {"Courier New", font_family::Mono},
    {"Lucida Console", font_family::Mono},
    {"Consolas", font_family::Mono},
    {"Fixedsys", font_family::Mono},
    {"Terminal", font_family::Mono},
    {"DejaVu Sans Mono", font_family::Mono},
    {"Times New Roman", font_family::Serif},
    {"Times", font_family::Serif},
    {"MS Serif", font_family::Serif},
    {"Georgia", font_family::Serif},
    {"DejaVu Serif", font_family::Serif},
};

const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

const face_entry* lookup(const char* name) {
  for (const face_entry& e : kFaces)
    if (strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}

font_family family_for(const LOGFONTA& lf) {
  if (const face_entry* e = lookup(lf.lfFaceName)) return e->family;
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
    return font_family::Mono;
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return font_family::Serif;
  return font_family::Sans;
}

std::string file_for(font_family f, bool bold, bool italic) {
  std::string base = f == font_family::Mono    ? "DejaVuSansMono"
                     : f == font_family::Serif ? "DejaVuSerif"
                                               : "DejaVuSans";
  std::string style;
  if (bold) style += "Bold";
  if (italic) style += f == font_family::Serif ? "Italic" : "Oblique";
  return std::string(kFontDir) + base + (style.empty() ? "" : "-" + style) + ".ttf";
}

const char* family_name(font_family f) {
  return f == font_family::Mono    ? "DejaVu Sans Mono"
         : f == font_family::Serif ? "DejaVu Serif"
                                   : "DejaVu Sans";
}

// A font file's bytes, mapped read-only for the life of the process (the
// faces made from it point into them). Empty when the file cannot be read.
struct font_bytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Maps a whole font file in one go.
font_bytes map_font_file(const std::string& path) {
  font_bytes out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      out.data = static_cast<const uint8_t*>(p);
      out.size = static_cast<size_t>(st.st_size);
    }
  }
  ::close(fd);
  return out;
}

// A font file's cell proportions, which the em size of a cell height needs.
struct cell_facts {
  int upem = 2048, win_ascent = 1901, win_descent = 483;
};

struct face_cache {
  FT_Library lib = nullptr;
  bool lib_tried = false;
  std::map<std::string, font_bytes> files;
  std::map<std::string, cell_facts> cells;
  std::map<std::string, std::unique_ptr<sized_face>> faces;
  int file_loads = 0;
  int sized_loads = 0;
  int advances_hinted = 0;
};

face_cache& cache() {
  static face_cache* c = new face_cache;
  return *c;
}

// FreeType, started when the first face is loaded: text measured with
// advances and metrics learnt before needs none.
FT_Library library() {
  face_cache& c = cache();
  if (!c.lib_tried) {
    c.lib_tried = true;
    if (FT_Init_FreeType(&c.lib) != 0) c.lib = nullptr;
    // The fonts' own hinting instructions in both directions, as the
    // platform's renderer applies them: stems land on whole pixels, so glyphs
    // at dialog sizes keep clear gaps instead of grey edges that run into
    // their neighbours ("00" joined by a smear).
    FT_UInt classic = TT_INTERPRETER_VERSION_35;
    if (c.lib) FT_Property_Set(c.lib, "truetype", "interpreter-version", &classic);
  }
  return c.lib;
}

const font_bytes* font_file(const std::string& path) {
  face_cache& c = cache();
  auto it = c.files.find(path);
  if (it != c.files.end()) return it->second.data ? &it->second : nullptr;
  ++c.file_loads;
  auto& slot = c.files[path];
  slot = map_font_file(path);
  return slot.data ? &slot : nullptr;
}

// A new FreeType face of the font file; null when it cannot be read.
FT_Face new_face(const std::string& path) {
  const font_bytes* bytes = font_file(path);
  FT_Library lib = bytes ? library() : nullptr;
  FT_Face face = nullptr;
  if (!lib || FT_New_Memory_Face(lib, bytes->data, static_cast<FT_Long>(bytes->size), 0, &face) != 0) return nullptr;
  return face;
}

void read_cell_facts(FT_Face face, cell_facts& out) {
  out.upem = face->units_per_EM;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    out.win_ascent = os2->usWinAscent;
    out.win_descent = os2->usWinDescent;
  }
}

// The cell proportions of a font file, read once from a face of its own.
const cell_facts& cell_facts_of(const std::string& path) {
  face_cache& c = cache();
  auto it = c.cells.find(path);
  if (it != c.cells.end()) return it->second;
  cell_facts facts;
  if (FT_Face probe = new_face(path)) {
    read_cell_facts(probe, facts);
    FT_Done_Face(probe);
  }
  return c.cells.emplace(path, facts).first->second;
}

int scale(int units, int em, int upem) { return static_cast<int>(std::lround(static_cast<double>(units) * em / upem)); }

}  // namespace

namespace {

// Control characters (tabs not expanded, stray line breaks) take no room.
bool takes_room(char32_t c) { return c >= 0x20 && c != 0x7F; }

}  // namespace

int sized_face::advance(char32_t c) {
  if (c >= ascii_advances.size()) return measured_advance(c);
  int& a = ascii_advances[c];
  if (a < 0) a = measured_advance(c);
  return a;
}

int sized_face::measured_advance(char32_t c) {
  if (auto it = glyphs.find(c); it != glyphs.end()) return it->second.advance;
  if (auto it = advances.find(c); it != advances.end()) return it->second;
  // Measuring alone (dialogs laid out at a module's load) hints the outline
  // as drawing does, which gives the same advance, and renders nothing.
  int a = 0;
  auto ft = takes_room(c) ? static_cast<FT_Face>(ft_face()) : nullptr;
  if (ft) {
    const FT_Int32 flags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    ++cache().advances_hinted;
    if (FT_Load_Char(ft, c, flags) == 0 || FT_Load_Char(ft, U'?', flags) == 0)
      a = static_cast<int>((ft->glyph->advance.x + 32) >> 6);
  }
  advances.emplace(c, a);
  keep_advance(advance_store, c, a);
  return a;
}

const glyph_image& sized_face::glyph(char32_t c) {
  auto it = glyphs.find(c);
  if (it != glyphs.end()) return it->second;
  glyph_image g;
  auto ft = takes_room(c) ? static_cast<FT_Face>(ft_face()) : nullptr;
  if (ft) {
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Char(ft, c, flags) == 0 || FT_Load_Char(ft, U'?', flags) == 0) {
      FT_GlyphSlot s = ft->glyph;
      g.advance = static_cast<int>((s->advance.x + 32) >> 6);
      g.left = s->bitmap_left;
      g.top = s->bitmap_top;
      g.width = static_cast<int>(s->bitmap.width);
      g.rows = static_cast<int>(s->bitmap.rows);
      g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
      for (int y = 0; y < g.rows; ++y) {
        const uint8_t* row = s->bitmap.buffer + static_cast<ptrdiff_t>(y) * s->bitmap.pitch;
        for (int x = 0; x < g.width; ++x) {
          uint8_t v = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0)
                                                                 : row[x];
          g.coverage[static_cast<size_t>(y) * g.width + x] = v;
        }
      }
    }
  }
  return glyphs.emplace(c, std::move(g)).first->second;
}

int sized_face::width_of(const std::u32string& s) {
  int w = 0;
  for (char32_t c : s) w += advance(c);
  return w;
}

void* sized_face::ft_face() {
  if (face_tried_) return face_;
  face_tried_ = true;
  if (FT_Face ft = new_face(file)) {
    ++cache().sized_loads;
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em));
    face_ = ft;
  }
  return face_;
}

namespace {

// The metrics of the face at its em size, read from the face itself.
face_metrics metrics_of(FT_Face ft, int em) {
  cell_facts cell;
  read_cell_facts(ft, cell);
  const int upem = cell.upem;
  face_metrics m;
  m.ascent = scale(cell.win_ascent, em, upem);
  m.descent = scale(cell.win_descent, em, upem);
  m.ave_width = em / 2;
  m.strikeout_pos = 3;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
    m.ave_width = std::max(1, scale(os2->xAvgCharWidth, em, upem));
    m.strikeout_pos = std::max(1, scale(os2->yStrikeoutPosition, em, upem));
  }
  m.max_width = std::max(1, scale(static_cast<int>(ft->max_advance_width), em, upem));
  m.underline_pos = std::max(1, scale(-ft->underline_position, em, upem));
  m.underline_thickness = std::max(1, scale(ft->underline_thickness, em, upem));
  return m;
}

// A new sized face: its metrics and advances as earlier processes of the
// root learnt them, else from the face, loaded now.
std::unique_ptr<sized_face> make_face(font_family fam, const std::string& path, int em, bool mono) {
  auto f = std::make_unique<sized_face>();
  f->family = family_name(fam);
  f->file = path;
  f->em = em;
  f->mono = mono;
  f->fixed_pitch = fam == font_family::Mono;
  face_metrics m;
  bool stored = false;
  f->advance_store = open_advance_store(path, em, mono, f->advances, m, stored);
  if (!stored) {
    if (auto ft = static_cast<FT_Face>(f->ft_face())) {
      m = metrics_of(ft, em);
      keep_metrics(f->advance_store, m);
      stored = true;
    }
  }
  if (stored) {
    f->ascent = m.ascent;
    f->descent = m.descent;
    f->ave_width = m.ave_width;
    f->max_width = m.max_width;
    f->strikeout_pos = m.strikeout_pos;
    f->underline_pos = m.underline_pos;
    f->underline_thickness = m.underline_thickness;
  } else {
    // No font file: a box font keeps measuring and layout working.
    f->ascent = em * 4 / 5 + 1;
    f->descent = em / 5 + 1;
    f->ave_width = f->max_width = std::max(1, em / 2);
  }
  f->height = f->ascent + f->descent;
  f->internal_leading = std::max(0, f->height - em);
  return f;
}

sized_face& find_face(const LOGFONTA& lf) {
  face_cache& c = cache();
  font_family fam = family_for(lf);
  bool bold = lf.lfWeight >= 600;
  bool italic = lf.lfItalic != 0;
  bool mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  std::string path = file_for(fam, bold, italic);
  // Heights: negative = character (em) height, positive = cell height, whose
  // em size depends on the font's own cell proportions.
  int em;
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight;
  } else if (lf.lfHeight > 0) {
    const cell_facts& cell = cell_facts_of(path);
    em = std::max(1, scale(lf.lfHeight, cell.upem, cell.win_ascent + cell.win_descent));
  } else {
    em = 13;
  }
  std::string key = path + "#" + std::to_string(em) + (mono ? "m" : "a");
  auto it = c.faces.find(key);
  if (it == c.faces.end()) it = c.faces.emplace(key, make_face(fam, path, em, mono)).first;
  return *it->second;
}

}  // namespace

sized_face& face_for(const LOGFONTA& lf) {
  // Text is measured and drawn many times over in one font (a dialog's
  // layout, a list's rows): the face found last is kept with the font's
  // description, and faces are never freed.
  thread_local LOGFONTA last_font{};
  thread_local sized_face* last_face = nullptr;
  LOGFONTA font = lf;
  const size_t name = strnlen(font.lfFaceName, LF_FACESIZE);
  std::memset(font.lfFaceName + name, 0, LF_FACESIZE - name);
  if (!last_face || std::memcmp(&font, &last_font, sizeof font) != 0) {
    last_face = &find_face(font);
    last_font = font;
  }
  sized_face* sf = last_face;
  sf->weight = lf.lfWeight >= 600 ? FW_BOLD : FW_NORMAL;
  sf->italic = lf.lfItalic != 0;
  sf->underline = lf.lfUnderline != 0;
  sf->strikeout = lf.lfStrikeOut != 0;
  return *sf;
}

std::string face_name_for(const LOGFONTA& lf) {
  if (const face_entry* e = lookup(lf.lfFaceName)) return e->name;
  return family_name(family_for(lf));
}

std::vector<std::string> known_faces() {
  std::vector<std::string> v;
  for (const face_entry& e : kFaces) v.emplace_back(e.name);
  return v;
}

bool face_known(const char* name) { return lookup(name) != nullptr; }

void fill_textmetric(sized_face& f, TEXTMETRICA& tm) {
  tm = TEXTMETRICA{};
  tm.tmHeight = f.height;
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.descent;
  tm.tmInternalLeading = f.internal_leading;
  tm.tmExternalLeading = f.external_leading;
  tm.tmAveCharWidth = f.ave_width;
  tm.tmMaxCharWidth = f.max_width;
  tm.tmWeight = f.weight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = screen_logpixels();
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = f.italic;
  tm.tmUnderlined = f.underline;
  tm.tmStruckOut = f.strikeout;
  // TMPF_FIXED_PITCH set means variable pitch, as the platform defines it.
  tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (f.fixed_pitch ? 0 : TMPF_FIXED_PITCH) |
                                          (f.fixed_pitch ? FF_MODERN : f.family == "DejaVu Serif" ? FF_ROMAN : FF_SWISS));
  tm.tmCharSet = ANSI_CHARSET;
}

void decode_utf8_into(const char* s, int n, std::u32string& out, std::vector<int>* starts) {
  // At most one character a byte: written in place, then cut to length.
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  char32_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  int i = 0;
  while (i < n) {
    if (starts) starts->push_back(i);
    if (p[i] < 0x80) {  // most text is ASCII
      *o++ = p[i++];
      continue;
    }
    char32_t cp = 0;
    size_t len = utf8_decode(p + i, static_cast<size_t>(n - i), cp);
    if (len == 0) {  // a stray byte stands for itself, as the old code pages did
      cp = p[i];
      len = 1;
    }
    *o++ = cp;
    i += static_cast<int>(len);
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

std::u32string decode_utf8(const char* s, int n, std::vector<int>* starts) {
  std::u32string out;
  decode_utf8_into(s, n, out, starts);
  return out;
}

std::string encode_utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) utf8_append(out, c);
  return out;
}

}  // namespace hb::gdi

WINBASEAPI int HbGdiFontFileLoads(void) {
  hb::gdi::gdi_guard g(hb::gdi::lock());
  return hb::gdi::cache().file_loads;
}

WINBASEAPI int HbGdiSizedFaceLoads(void) {
  hb::gdi::gdi_guard g(hb::gdi::lock());
  return hb::gdi::cache().sized_loads;
}

WINBASEAPI int HbGdiAdvancesHinted(void) {
  hb::gdi::gdi_guard g(hb::gdi::lock());
  return hb::gdi::cache().advances_hinted;
}
