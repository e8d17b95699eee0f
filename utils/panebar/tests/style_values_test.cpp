// The style sheet's values: numbers, colours in every form and by name,
// alignments, font codes, and what the style library gives.
#include <climits>
#include <cstring>
#include <string>

#include "panebar_fixture.h"
#include "theme/shellstyle_ids.h"
#include "theme/style_library.h"
#include "theme/style_sheet_values.h"
#include "theme_fixture.h"

namespace {

// These checks turn style sheet text into values and compare them with tables of expected results.
// The colour and alignment cases are parameterised, so a new form needs only a new row, while
// numbers, font codes and edges are checked in plain tests. Colours are compared as text through
// one formatter, which keeps alpha visible and makes a failure readable. The library tests share
// one process-wide style library: they clear it, or load the built module for the length of a
// test, and then read sheet, string, bitmap and icon through it.
std::string text(const style_colour& c) {
  // The longest result, "FFFFFF/255", takes 11 bytes with its terminator, so 16 are enough.
  char s[16];
  std::snprintf(s, sizeof s, "%02X%02X%02X/%d", c.red, c.green, c.blue, c.alpha);
  return s;
}

struct colour_case {
  const char* words;
  const char* colour;
  const char* left;  // the word read_colour leaves at the position
};

class ColourForms : public ::testing::TestWithParam<colour_case> {};

// A function form is used up together with its numbers, so the next word is "next". A # form or a
// name is only looked at and stays at the position, so a caller has to step over it. The word
// added behind each case makes the two outcomes distinguishable.
TEST_P(ColourForms, GiveTheirColourAndLeaveTheirWord) {
  uifile_tokenizer words(std::string(GetParam().words) + " next\n");
  EXPECT_EQ(text(read_colour(words)), GetParam().colour);
  EXPECT_EQ(words.peek(), GetParam().left);
}

// The first number of argb counts transparency: 55 gives alpha 255 - 55 = 200. Hex digits are
// taken in pairs and other characters between them are skipped; "#1E3" has one whole pair, so
// green and blue stay 0, and digits after the third pair are ignored. Unknown names give alpha 0,
// unlike black with 255. Cases are named by index because test names cannot hold characters such
// as # or brackets.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourForms,
    ::testing::Values(colour_case{"rgb(49, 106, 197)", "316AC5/255", "next"},
                      colour_case{"argb(0, 255, 255, 255)", "FFFFFF/255", "next"},
                      colour_case{"argb(255, 0, 0, 0)", "000000/0", "next"},
                      colour_case{"argb(0, 0, 0, 0)", "000000/0", "next"},
                      colour_case{"argb(55, 1, 2, 3)", "010203/200", "next"},
                      colour_case{"#1E3C5A", "1E3C5A/255", "#1E3C5A"},
                      colour_case{"#1e3c5a", "1E3C5A/255", "#1e3c5a"},
                      colour_case{"#1E3C5AFF", "1E3C5A/255", "#1E3C5AFF"},
                      colour_case{"#1E-3C.5A", "1E3C5A/255", "#1E-3C.5A"},
                      colour_case{"#1E3", "1E0000/255", "#1E3"},
                      colour_case{"#", "000000/255", "#"},
                      colour_case{"navajowhite", "FFDEAD/255", "navajowhite"},
                      colour_case{"NAVAJOWHITE", "FFDEAD/255", "NAVAJOWHITE"},
                      colour_case{"Cream", "FFFBF0/255", "Cream"},
                      colour_case{"MintCream", "FFFBF0/255", "MintCream"},
                      colour_case{"Gray", "BEBEBE/255", "Gray"},
                      // The blanking of "rp" leaves "Pu" and "le" of this name.
                      colour_case{"Purple", "000000/0", "Pu"},
                      colour_case{"Navy", "000000/0", "Navy"},
                      colour_case{"Window", "000000/0", "Window"},
                      colour_case{"RGB(1, 2, 3)", "000000/0", "RGB"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct align_case {
  const char* word;
  // The codes form rows of three: bottom 0 to 2, middle 3 to 5, top 6 to 8, each in the order
  // centre, left, right. So "topright" is 6 + 2 = 8.
  int32_t code;
  bool wraps;
};

class Alignments : public ::testing::TestWithParam<align_case> {};

// The match may lie anywhere in the word: "wraptopright" gives 8 and "rightbottomleft" gives 1. It
// is case-sensitive, so "TopRight" falls back to 4, as does a bare "center".
TEST_P(Alignments, GoBySubstringInTheTablesOrder) {
  EXPECT_EQ(alignment_code(GetParam().word), GetParam().code);
  EXPECT_EQ(alignment_wraps(GetParam().word), GetParam().wraps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Alignments,
    ::testing::Values(align_case{"topright", 8, false}, align_case{"topleft", 7, false},
                      align_case{"topcenter", 6, false}, align_case{"top", 7, false},
                      align_case{"middle", 4, false}, align_case{"middleleft", 4, false},
                      align_case{"middlecenter", 3, false}, align_case{"middleright", 5, false},
                      align_case{"bottomleft", 1, false}, align_case{"bottomcenter", 0, false},
                      align_case{"bottomright", 2, false}, align_case{"bottom", 1, false},
                      align_case{"wrapleft", 4, true}, align_case{"wrapcenter", 3, true},
                      align_case{"wrapright", 5, true}, align_case{"center", 4, false},
                      align_case{"wraptopright", 8, true}, align_case{"rightbottomleft", 1, false},
                      align_case{"TopRight", 4, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Asked directly, the table knows purple in any case. In a sheet the word is broken up before the
// lookup, so the same name fails there.
TEST(StyleValues, TheColourTableHoldsNamesNoSheetCanSpell) {
  EXPECT_EQ(text(named_colour("purple")), "A020F0/255");
  EXPECT_EQ(text(named_colour("")), "000000/0");
}

TEST(StyleValues, FontStyleAndWeightCodes) {
  EXPECT_EQ(font_style_code("underline"), 4);
  EXPECT_EQ(font_style_code("italic"), 1);
  EXPECT_EQ(font_style_code("strikeout"), 3);
  // The words are case-sensitive, and one that is not recognised gets 2, the code for normal.
  EXPECT_EQ(font_style_code("Italic"), 2);
  EXPECT_EQ(font_style_code("normal"), 2);
  EXPECT_EQ(font_weight_code("400"), 2);
  EXPECT_EQ(font_weight_code("700"), 0);
  EXPECT_EQ(font_weight_code(""), 2);
  LOGFONTA f{};
  f.lfWeight = 700;
  apply_font_code(f, 0);
  EXPECT_EQ(f.lfWeight, 700);
  // Codes 1 and 4 add up on the same font: italic survives the underline. Code 2 below undoes both
  // and also sets the weight back to 0.
  apply_font_code(f, 1);
  apply_font_code(f, 4);
  EXPECT_TRUE(f.lfItalic && f.lfUnderline && !f.lfStrikeOut);
  apply_font_code(f, 2);
  EXPECT_TRUE(f.lfWeight == 0 && !f.lfItalic && !f.lfUnderline);
}

TEST(StyleValues, NumbersSaturateAtThirtyTwoBits) {
  EXPECT_EQ(style_number("42"), 42);
  EXPECT_EQ(style_number("12px"), 12);
  EXPECT_EQ(style_number("-7"), -7);
  EXPECT_EQ(style_number("abc"), 0);
  EXPECT_EQ(style_number(""), 0);
  EXPECT_EQ(style_number("2147483647"), INT_MAX);
  EXPECT_EQ(style_number("2147483648"), INT_MAX);
  // Twenty digits overflow even a 64-bit integer, so the limit must also hold when the wider
  // conversion itself runs over.
  EXPECT_EQ(style_number("99999999999999999999"), INT_MAX);
  EXPECT_EQ(style_number("-2147483648"), INT_MIN);
  EXPECT_EQ(style_number("-99999999999999999999"), INT_MIN);
}

TEST(StyleValues, EdgesAreReadLeftTopRightBottom) {
  uifile_tokenizer words("rect(1, 2, 3, 4)\n");  // the blanked wrapper leaves the numbers
  const style_edges e = read_edges(words);
  EXPECT_EQ(e.left, 1);
  EXPECT_EQ(e.top, 2);
  EXPECT_EQ(e.right, 3);
  EXPECT_EQ(e.bottom, 4);
}

TEST(StyleLibrary, WithoutALibraryEverythingIsEmpty) {
  // Clearing the library first keeps the result independent of one set earlier in the process.
  set_style_library(nullptr);
  EXPECT_EQ(read_style_sheet(), "");
  EXPECT_EQ(load_style_string(IDS_FACE), "");
  EXPECT_EQ(load_style_bitmap("100"), nullptr);
  EXPECT_EQ(load_style_icon("110"), nullptr);
}

TEST(StyleLibrary, ASheetABitmapAndAStringFromAModuleLoadedAsData) {
  // The destructor unloads the library, also when an assertion ends the test early.
  pbtest::loaded_style_library library;
  ASSERT_NE(library.module(), nullptr);
  const std::string sheet = read_style_sheet();
  EXPECT_EQ(sheet.rfind("<style resid=mainsectionss>", 0), 0u) << sheet.substr(0, 40);
  // Equal lengths show that no zero byte from the resource ended up inside or behind the sheet.
  EXPECT_EQ(sheet.size(), std::strlen(sheet.c_str()));
  EXPECT_EQ(load_style_string(IDS_FACE), "Verdana");
  EXPECT_EQ(load_style_string(99), "");
  HBITMAP caption = load_style_bitmap("101");
  ASSERT_NE(caption, nullptr);
  BITMAP bm{};
  GetObjectA(caption, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 120);
  EXPECT_EQ(bm.bmHeight, 25);
  // The loaded bitmap belongs to the caller, who has to delete it.
  DeleteObject(caption);
}

// The icon's mask from its alpha bytes; all bytes 0 of the mask are opaque.
std::vector<uint8_t> mask_bytes(HICON icon, int width, int height) {
  ICONINFO ii{};
  EXPECT_TRUE(GetIconInfo(icon, &ii));
  // Rows of a bitmap are padded to 32 bits: 21 pixels take 4 bytes, so 23 rows take 92.
  std::vector<uint8_t> bits(static_cast<size_t>(((width + 31) / 32) * 4) * height);
  // BITMAPINFO has room for one colour only, but a one-bit bitmap has two and GetDIBits writes
  // both.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = width;
  // A positive height asks for the rows bottom-up, so byte 0 belongs to the lowest row.
  info.h.biHeight = height;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, ii.hbmMask, 0, height, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // GetIconInfo makes copies of the bitmaps, which must be deleted here; the icon stays with the
  // caller.
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  return bits;
}

TEST(StyleLibrary, IconsComeOnlyFromWholeBottomUpThirtyTwoBitBitmaps) {
  pbtest::loaded_style_library library;
  HICON arrow = load_style_icon("110");
  ASSERT_NE(arrow, nullptr);
  const std::vector<uint8_t> arrow_mask = mask_bytes(arrow, 21, 23);
  // The corner is outside the disc (alpha 0): transparent; the centre shows.
  EXPECT_TRUE(arrow_mask[0] & 0x80);
  // Row 11 starts at byte 44. Its second byte begins at pixel 8, and the shift by 2 gives pixel
  // 10, the middle of 21.
  EXPECT_FALSE(arrow_mask[11 * 4 + 1] & (0x80 >> 2));
  DestroyIcon(arrow);

  HICON opaque = load_style_icon(std::to_string(IDB_NO_ALPHA));
  ASSERT_NE(opaque, nullptr);
  for (uint8_t b : mask_bytes(opaque, 8, 6)) EXPECT_EQ(b, 0);
  DestroyIcon(opaque);

  // Each refusal is a null icon. Bitmap 101 loads as a plain bitmap in the test above, so here it
  // is the icon loader that turns its format down.
  EXPECT_EQ(load_style_icon(std::to_string(IDB_TOP_DOWN)), nullptr);
  EXPECT_EQ(load_style_icon(std::to_string(IDB_CAPTION)), nullptr);  // 24 bits
  EXPECT_EQ(load_style_icon("999"), nullptr);
}

}  // namespace
