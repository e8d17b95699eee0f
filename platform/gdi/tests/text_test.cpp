// Text layout checked by relations that hold whatever the font version.
#include <windows.h>
#include <hb_testing.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hb_pictures.h"
#include "hb_test.h"
#include "surface_fixture.h"

namespace {

struct TextDc : MemSurface {
  HFONT font;
  HGDIOBJ old_font;
  explicit TextDc(const char* face = "MS Shell Dlg", int height = -11, int weight = FW_NORMAL)
      : MemSurface(300, 100) {
    font = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    old_font = SelectObject(dc, font);
  }
  ~TextDc() {
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  SIZE extent(const char* s) {
    SIZE sz{};
    GetTextExtentPoint32A(dc, s, static_cast<int>(std::strlen(s)), &sz);
    return sz;
  }
  RECT calc(const char* s, UINT fmt, int width = 0) {
    RECT r{0, 0, width, 0};
    DrawTextA(dc, s, -1, &r, fmt | DT_CALCRECT);
    return r;
  }
  TEXTMETRICA tm() {
    TEXTMETRICA t{};
    GetTextMetricsA(dc, &t);
    return t;
  }
};

}  // namespace

TEST(GdiText, MetricsFollowTheRequestedHeight) {
  TextDc a("MS Shell Dlg", -11), b("MS Shell Dlg", -22), c("MS Shell Dlg", 20);
  TEXTMETRICA ta = a.tm(), tb = b.tm(), tc = c.tm();
  EXPECT_EQ(ta.tmHeight - ta.tmInternalLeading, 11);  // negative height = character height
  EXPECT_EQ(tc.tmHeight, 20);                         // positive height = cell height (within rounding)
  EXPECT_EQ(ta.tmAscent + ta.tmDescent, ta.tmHeight);
  EXPECT_GT(tb.tmHeight, ta.tmHeight * 3 / 2);
  EXPECT_GT(ta.tmAveCharWidth, 0);
  char face[LF_FACESIZE];
  GetTextFaceA(a.dc, sizeof face, face);
  EXPECT_STREQ(face, "MS Shell Dlg");
}

TEST(GdiText, ExtentsAddUpAndBoldIsWider) {
  TextDc t;
  SIZE ab = t.extent("ab"), a = t.extent("a"), b = t.extent("b");
  EXPECT_EQ(ab.cx, a.cx + b.cx);
  EXPECT_EQ(ab.cy, t.tm().tmHeight);
  TextDc bold("MS Shell Dlg", -11, FW_BOLD);
  EXPECT_GT(bold.extent("Harbelt Firewall").cx, t.extent("Harbelt Firewall").cx);
  int fit = 0, dx[5] = {};
  SIZE sz;
  GetTextExtentExPointA(t.dc, "abcde", 5, a.cx + b.cx, &fit, dx, &sz);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[1], a.cx + b.cx);
  EXPECT_EQ(dx[4], sz.cx);
}

TEST(GdiText, CalcRectOfOneLineIsItsExtent) {
  TextDc t;
  RECT r = t.calc("Allow all", DT_SINGLELINE);
  EXPECT_EQ(r.right, t.extent("Allow all").cx);
  EXPECT_EQ(r.bottom, t.tm().tmHeight);
  EXPECT_EQ(t.calc("", 0).bottom, 0);
}

TEST(GdiText, WordBreakMakesLinesThatFit) {
  TextDc t;
  const char* text = "The rule set could not be saved because the disk is full";
  int word = t.extent("because").cx;
  RECT wide = t.calc(text, DT_WORDBREAK, 1000);
  RECT narrow = t.calc(text, DT_WORDBREAK, word * 2);
  int h = t.tm().tmHeight;
  EXPECT_EQ(wide.bottom, h);
  EXPECT_GT(narrow.bottom, 2 * h);
  EXPECT_EQ(narrow.bottom % h, 0);
  EXPECT_LE(narrow.right, word * 2);
  // A word longer than the line stays whole, unless the text is an edit control's.
  RECT whole = t.calc("Supercalifragilistic", DT_WORDBREAK, word / 2);
  EXPECT_EQ(whole.bottom, h);
  EXPECT_GT(whole.right, word / 2);
  RECT broken = t.calc("Supercalifragilistic", DT_WORDBREAK | DT_EDITCONTROL, word / 2);
  EXPECT_GT(broken.bottom, h);
  // Explicit line breaks count unless the text is a single line.
  EXPECT_EQ(t.calc("one\r\ntwo\nthree", 0).bottom, 3 * h);
  EXPECT_EQ(t.calc("one\r\ntwo", DT_SINGLELINE).bottom, h);
}

// Measuring alone lays a text out as drawing does: tabs expanded in a text
// without tabs change nothing, so both ways must agree on every rectangle.
TEST(GdiText, MeasuringAloneLaysOutAsDrawingDoes) {
  TextDc t;
  const char* texts[] = {"",          "&",           "&&",          "a&",           "&File && Edit",
                         "one\r\ntwo\nthree", "\n",          "\r\n\r",      "trailing  \n  lead",
                         "The rule set could not be saved because the disk is full",
                         "Supercalifragilistic expialidocious", "  spaced   words  ", "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac 5 \xff"};
  const UINT formats[] = {0, DT_SINGLELINE, DT_WORDBREAK, DT_WORDBREAK | DT_EDITCONTROL, DT_WORDBREAK | DT_NOPREFIX,
                          DT_WORDBREAK | DT_SINGLELINE, DT_EXTERNALLEADING | DT_WORDBREAK};
  for (const char* text : texts)
    for (UINT format : formats)
      for (int width : {0, 30, 75, 1000}) {
        const RECT alone = t.calc(text, format, width), laid_out = t.calc(text, format | DT_EXPANDTABS, width);
        EXPECT_EQ(alone.right, laid_out.right) << text << " " << format << " " << width;
        EXPECT_EQ(alone.bottom, laid_out.bottom) << text << " " << format << " " << width;
      }
}

TEST(GdiText, PrefixesAreRemovedUnlessNoPrefix) {
  TextDc t;
  EXPECT_EQ(t.calc("&File", 0).right, t.extent("File").cx);
  EXPECT_EQ(t.calc("Fish && Chips", 0).right, t.extent("Fish & Chips").cx);
  EXPECT_EQ(t.calc("&File", DT_NOPREFIX).right, t.extent("&File").cx);
}

TEST(GdiText, PrefixedLetterIsUnderlined) {
  TextDc plain, marked;
  plain.fill(RGB(255, 255, 255));
  marked.fill(RGB(255, 255, 255));
  RECT r{0, 0, 200, 40};
  DrawTextA(plain.dc, "File", -1, &r, DT_SINGLELINE);
  DrawTextA(marked.dc, "&File", -1, &r, DT_SINGLELINE);
  int diff = 0;
  for (int i = 0; i < plain.w * plain.h; ++i) diff += plain.px[i] != marked.px[i];
  EXPECT_GT(diff, 2);
  int below = 0;  // the difference lies under the baseline
  int base = plain.tm().tmAscent;
  for (int y = base; y < plain.h; ++y)
    for (int x = 0; x < plain.w; ++x) below += plain.px[y * plain.w + x] != marked.px[y * plain.w + x];
  EXPECT_EQ(below, diff);
}

TEST(GdiText, EllipsesShortenTextToFit) {
  TextDc t;
  const char* long_text = "Harbelt Firewall rule editor window";
  int width = t.extent("Harbelt Fire").cx;
  RECT r = t.calc(long_text, DT_SINGLELINE | DT_END_ELLIPSIS, width);
  EXPECT_LE(r.right, width);
  char buf[64];
  std::strcpy(buf, long_text);
  RECT d{0, 0, width, 20};
  DrawTextA(t.dc, buf, -1, &d, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  std::string shown = buf;
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_EQ(std::string(long_text).rfind(shown.substr(0, shown.size() - 3), 0), 0u);
  EXPECT_LE(t.extent(buf).cx, width);

  char path[128] = "C:\\Program Files\\Harbelt\\Logs\\firewall.log";
  int pw = t.extent("C:\\Prog\\firewall.log").cx + t.extent("...").cx;
  RECT p{0, 0, pw, 20};
  DrawTextA(t.dc, path, -1, &p, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
  std::string ps = path;
  EXPECT_EQ(ps.substr(ps.size() - 13), "\\firewall.log");
  EXPECT_NE(ps.find("..."), std::string::npos);
  EXPECT_EQ(ps.rfind("C:\\", 0), 0u);
  EXPECT_LE(t.extent(path).cx, pw);

  // Text that fits is left alone.
  char fits[32] = "short";
  RECT f{0, 0, 500, 20};
  DrawTextA(t.dc, fits, -1, &f, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_STREQ(fits, "short");
}

TEST(GdiText, DrawingPlacesTextInItsRectangle) {
  TextDc t;
  t.fill(RGB(255, 255, 255));
  SetTextColor(t.dc, RGB(0, 0, 0));
  SetBkMode(t.dc, TRANSPARENT);
  RECT r{100, 10, 200, 60};
  DrawTextA(t.dc, "Ok", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      if (t.rgb(x, y) != kWhite) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
      }
  ASSERT_GE(maxx, 0);
  EXPECT_GE(minx, 100);
  EXPECT_LT(maxx, 200);
  EXPECT_NEAR((minx + maxx) / 2.0, 150, 3);
  EXPECT_NEAR((miny + maxy) / 2.0, 35, 4);
  // Clipped to the rectangle unless DT_NOCLIP.
  t.fill(RGB(255, 255, 255));
  RECT small{0, 0, 5, 5};
  DrawTextA(t.dc, "Wide text", -1, &small, DT_SINGLELINE);
  for (int x = 5; x < 60; ++x) EXPECT_EQ(t.rgb(x, 3), kWhite);
}

// What a process measured in one size: a text's width and the font's metrics.
struct measured {
  LONG cx = -1, hinted = 0, height = 0, ascent = 0, ave = 0, max = 0, sized_loads = 0;
};

constexpr char kStoredText[] = "Stored advances: 0123 WAVY?";

measured measure_in(int height) {
  measured m;
  const int hinted = HbGdiAdvancesHinted(), loads = HbGdiSizedFaceLoads();
  TextDc t("MS Shell Dlg", height);
  m.cx = t.extent(kStoredText).cx;
  const TEXTMETRICA tm = t.tm();
  m.height = tm.tmHeight;
  m.ascent = tm.tmAscent;
  m.ave = tm.tmAveCharWidth;
  m.max = tm.tmMaxCharWidth;
  m.hinted = HbGdiAdvancesHinted() > hinted ? 1 : 0;
  m.sized_loads = HbGdiSizedFaceLoads() - loads;
  return m;
}

// What a child process measures first in one size.
measured measure_in_child(int height) {
  int pipe_ends[2];
  measured got;
  if (::pipe(pipe_ends) != 0) return got;
  const pid_t child = ::fork();
  if (child == 0) {
    const measured m = measure_in(height);
    (void)!::write(pipe_ends[1], &m, sizeof m);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  if (child > 0 && hbtest::read_within(pipe_ends[0], &got, sizeof got) != static_cast<long>(sizeof got))
    got = measured{};
  ::close(pipe_ends[0]);
  if (child > 0) {
    EXPECT_TRUE(hbtest::child_ended(child, hbtest::kWaitMs, "the measuring child's end"));
  }
  return got;
}

// Another process measuring a size first leaves its advances and the font's
// metrics behind: this one then measures the same without hinting a glyph
// or loading the font.
TEST(GdiText, AdvancesLearntByAnotherProcessAreReadBackTheSame) {
  const measured first = measure_in_child(-23);
  EXPECT_EQ(first.hinted, 1);  // the first process of this size hinted its glyphs
  EXPECT_EQ(first.sized_loads, 1);
  EXPECT_GT(first.cx, 0);
  const measured again = measure_in(-23);
  EXPECT_EQ(again.cx, first.cx);
  EXPECT_EQ(again.height, first.height);
  EXPECT_EQ(again.ascent, first.ascent);
  EXPECT_EQ(again.ave, first.ave);
  EXPECT_EQ(again.max, first.max);
  EXPECT_EQ(again.hinted, 0);
  EXPECT_EQ(again.sized_loads, 0);
}

// Stored records that no font of the size could have are not believed: the
// font is loaded and measures as it did.
TEST(GdiText, StoredRecordsOutOfRangeAreIgnored) {
  const measured first = measure_in_child(-25);
  ASSERT_GT(first.cx, 0);
  const std::string runtime = HbRuntimePath();
  int rewritten = 0;
  for (const auto& e : std::filesystem::directory_iterator(runtime)) {
    if (e.path().filename().string().rfind("advances-", 0) != 0) continue;
    std::vector<int32_t> records;
    for (uint32_t metric = 0xFFFFFF00u; metric < 0xFFFFFF07u; ++metric) records.insert(records.end(), {int32_t(metric), 100000});
    for (const char* c = kStoredText; *c; ++c) records.insert(records.end(), {*c, *c % 2 ? -3 : 100000});
    std::FILE* f = std::fopen(e.path().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(records.data(), sizeof(int32_t), records.size(), f);
    std::fclose(f);
    ++rewritten;
  }
  ASSERT_GT(rewritten, 0);
  const measured again = measure_in(-25);
  EXPECT_EQ(again.cx, first.cx);
  EXPECT_EQ(again.height, first.height);
  EXPECT_EQ(again.ascent, first.ascent);
  EXPECT_EQ(again.ave, first.ave);
  EXPECT_EQ(again.max, first.max);
  EXPECT_EQ(again.sized_loads, 1);
}

TEST(GdiText, FontsAreLoadedOncePerFileAndSize) {
  TextDc warm;
  warm.extent("x");
  int files = HbGdiFontFileLoads(), sized = HbGdiSizedFaceLoads();
  for (int i = 0; i < 20; ++i) {
    TextDc t;
    RECT r{0, 0, 100, 20};
    DrawTextA(t.dc, "Caption", -1, &r, DT_SINGLELINE);
  }
  EXPECT_EQ(HbGdiFontFileLoads(), files);
  EXPECT_EQ(HbGdiSizedFaceLoads(), sized);
}

TEST(GdiText, AScreenDcThatOnlyMeasuresMakesNoScreenImage) {
  const int before = HbGdiScreenImages();
  HDC dc = GetDC(nullptr);
  ASSERT_TRUE(dc);
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, "Measured", 8, &size));
  EXPECT_GT(size.cx, 0);
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1280);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 1280);
  EXPECT_EQ(HbGdiScreenImages(), before);
  // Drawing on it is what makes the pixels, once.
  EXPECT_TRUE(SetPixel(dc, 3, 4, RGB(1, 2, 3)) != CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 3, 4), RGB(1, 2, 3));
  EXPECT_EQ(HbGdiScreenImages(), before == 0 ? 1 : before);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

namespace {
int CALLBACK found(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM p) {
  *reinterpret_cast<int*>(p) += 1;
  return 0;
}
}  // namespace

TEST(GdiText, EnumeratesOnlyFacesOfTheTable) {
  HDC dc = GetDC(nullptr);
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  int n = 0;
  std::strcpy(lf.lfFaceName, "Tahoma");
  EnumFontFamiliesExA(dc, &lf, found, reinterpret_cast<LPARAM>(&n), 0);
  EXPECT_EQ(n, 1);
  n = 0;
  std::strcpy(lf.lfFaceName, "MS UI Gothic");
  EnumFontFamiliesExA(dc, &lf, found, reinterpret_cast<LPARAM>(&n), 0);
  EXPECT_EQ(n, 0);
  ReleaseDC(nullptr, dc);
}

TEST(GdiText, DrawStateEmbossesDisabledText) {
  TextDc normal, disabled;
  normal.fill(RGB(255, 0, 0));
  disabled.fill(RGB(255, 0, 0));
  const char* caption = "&Apply";
  SetTextColor(normal.dc, RGB(0, 0, 0));
  DrawStateA(normal.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(caption), 0, 5, 5, 0, 0, DST_PREFIXTEXT);
  DrawStateA(disabled.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(caption), 0, 5, 5, 0, 0,
             DST_PREFIXTEXT | DSS_DISABLED);
  int black = 0, highlight = 0, shadow = 0;
  for (int i = 0; i < normal.w * normal.h; ++i) {
    black += (normal.px[i] & 0xFFFFFF) == 0;
    highlight += (disabled.px[i] & 0xFFFFFF) == 0xFFFFFF;
    shadow += (disabled.px[i] & 0xFFFFFF) == 0xA0A0A0;
  }
  EXPECT_GT(black, 10);
  EXPECT_GT(highlight, 3);
  EXPECT_GT(shadow, 10);
  EXPECT_EQ(GetTextColor(disabled.dc), GetTextColor(normal.dc));  // the DC's colours are restored
}

TEST(GdiText, TextOutAlignsAndExtTextOutFillsAndClips) {
  TextDc t;
  t.fill(RGB(255, 255, 255));
  SetBkMode(t.dc, TRANSPARENT);
  int w = t.extent("Wide").cx;
  SetTextAlign(t.dc, TA_RIGHT | TA_TOP);
  TextOutA(t.dc, 100, 10, "Wide", 4);
  int minx = 1000, maxx = -1;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      if (t.rgb(x, y) != kWhite) minx = std::min(minx, x), maxx = std::max(maxx, x);
  EXPECT_LT(maxx, 100);
  EXPECT_GE(minx, 100 - w);
  // With TA_UPDATECP the current position moves past the text.
  SetTextAlign(t.dc, TA_UPDATECP);
  MoveToEx(t.dc, 10, 50, nullptr);
  TextOutA(t.dc, 0, 0, "Wide", 4);
  POINT p;
  GetCurrentPositionEx(t.dc, &p);
  EXPECT_EQ(p.x, 10 + w);
  SetTextAlign(t.dc, TA_LEFT | TA_TOP);

  t.fill(RGB(255, 255, 255));
  SetBkColor(t.dc, RGB(0, 0, 255));
  RECT r{20, 20, 40, 30};
  ExtTextOutA(t.dc, 20, 20, ETO_OPAQUE | ETO_CLIPPED, &r, "Clipped text", 12, nullptr);
  EXPECT_EQ(t.rgb(20, 29), kBlue);  // the rectangle is filled with the back colour
  for (int y = 0; y < t.h; ++y) EXPECT_EQ(t.rgb(45, y), kWhite);  // nothing past the clip
  // UTF-8 text measures by characters.
  EXPECT_GT(t.extent("\xC3\xA9").cx, 0);
  EXPECT_LT(t.extent("\xC3\xA9").cx, t.extent("ee").cx);
}

TEST(GdiText, UnderlineAndStrikeOutAddLines) {
  // Blanks have no ink of their own: any ink is a line, below or above the baseline.
  auto ink = [](BYTE underline, BYTE strike, int& below, int& above) {
    MemSurface s(120, 30);
    s.fill(RGB(255, 255, 255));
    HFONT f = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, underline, strike, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(s.dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(s.dc, &tm);
    SetBkMode(s.dc, TRANSPARENT);
    TextOutA(s.dc, 0, 0, "    ", 4);
    below = above = 0;
    for (int x = 0; x < s.w; ++x)
      for (int y = 0; y < s.h; ++y)
        if (s.rgb(x, y) != kWhite) ++(y >= tm.tmAscent ? below : above);
    SelectObject(s.dc, old);
    DeleteObject(f);
  };
  int below, above;
  ink(0, 0, below, above);
  EXPECT_EQ(below + above, 0);
  ink(1, 0, below, above);
  EXPECT_GT(below, 10);
  EXPECT_EQ(above, 0);
  ink(0, 1, below, above);
  EXPECT_EQ(below, 0);
  EXPECT_GT(above, 10);
}

TEST(GdiText, TabsExpandToEightAverageCharacters) {
  TextDc t;
  RECT plain = t.calc("a\tb", DT_SINGLELINE);
  RECT expanded = t.calc("a\tb", DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_EQ(plain.right, t.extent("ab").cx);  // an unexpanded tab takes no room
  EXPECT_GE(expanded.right, 8 * t.tm().tmAveCharWidth);
}

namespace {

// The memory surface as a picture, for the comparison with a reference.
hbtest::picture picture_of_surface(const MemSurface& s) {
  hbtest::picture p(s.w, s.h);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const uint32_t v = s.rgb(x, y);
      p.set_pixel(x, y, RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    }
  return p;
}

}  // namespace

TEST(GdiText, AdjacentGlyphsStaySeparateAtTheDialogSize) {
  TextDc t;
  t.fill(RGB(0xF0, 0xF0, 0xF0));
  SetBkMode(t.dc, TRANSPARENT);
  TextOutA(t.dc, 2, 2, "000 100 0.0", 11);
  // Where two zeros meet, every row of their bodies keeps a column that is
  // (nearly) the background: the zeros do not run into each other.
  const int advance = t.extent("0").cx, baseline = 2 + t.tm().tmAscent;
  for (int y = baseline - 7; y < baseline - 1; ++y) {
    int lightest = 0;
    for (int x = 2 + advance - 2; x <= 2 + advance + 1; ++x) lightest = std::max<int>(lightest, t.rgb(x, y) & 0xFF);
    EXPECT_GE(lightest, 0xD8) << "the zeros are joined on row " << y;
  }
  hbtest::picture shown = picture_of_surface(t);
  EXPECT_TRUE(hbtest::picture_matches_reference(shown, "zeros_apart"));
}
