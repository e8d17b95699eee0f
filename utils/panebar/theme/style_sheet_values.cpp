// Reading the style sheet's values: numbers, texts, colours, edges,
// alignments, font codes and images.
#include "theme/style_sheet_values.h"

#include <strings.h>

#include "theme/style_library.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A substring test, so the position of a part and the text around it do not matter.
bool contains(const std::string& word, const char* part) {
  return word.find(part) != std::string::npos;
}

// The code of the side named in the word, in the order left, center, right.
int32_t side_code(const std::string& word, const char* left, const char* center, const char* right,
                  const int32_t codes[4]) {
  // The sides are tried in order and the first found wins. The fourth code is the default for a
  // word that names none.
  if (contains(word, left)) return codes[0];
  if (contains(word, center)) return codes[1];
  if (contains(word, right)) return codes[2];
  return codes[3];
}

}  // namespace

// Takes exactly one word, whatever it holds; a word without a number is used up too and reads as
// 0.
int32_t read_number(uifile_tokenizer& words) {
  return style_number(words.next());
}

// The sheet holds the number of a string in the library, not the text itself. An absent string
// gives empty text, which callers test before writing.
std::string read_library_text(uifile_tokenizer& words) {
  return load_style_string(read_number(words));
}

style_colour hash_colour(const std::string& word) {
  uint8_t bytes[3] = {0, 0, 0};
  int count = 0, high = -1;
  // Starts after the "#". Characters that are not hex digits are passed over, and a last unpaired
  // digit is dropped: "#12345" gives red 0x12, green 0x34, blue 0.
  for (size_t i = 1; i < word.size() && count < 3; ++i) {
    const int d = hex_digit(word[i]);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      bytes[count++] = static_cast<uint8_t>(high << 4 | d);
      high = -1;
    }
  }
  // Fewer than six digits leave the bytes they do not give at 0.
  return style_colour{bytes[2], bytes[1], bytes[0], 255};
}

style_colour read_colour(uifile_tokenizer& words) {
  const std::string& word = words.peek();
  if (word == "rgb") {
    words.skip();
    // Declarators in one declaration are evaluated left to right, so the words are taken as r, g,
    // b. As arguments of one call their order would be unspecified.
    const int32_t r = read_number(words), g = read_number(words), b = read_number(words);
    return style_colour{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                        255};
  }
  if (word == "argb") {
    words.skip();
    const int32_t a = read_number(words), r = read_number(words), g = read_number(words),
                  b = read_number(words);
    // Without this case four zeros would come out with alpha 255 from the inversion below.
    if (a == 0 && r == 0 && g == 0 && b == 0) return style_colour{};
    // The sheet's alpha runs the other way: 55 is stored as 200, and 255 as 0.
    return style_colour{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                        static_cast<uint8_t>(255 - a)};
  }
  // Neither of the last two forms takes its word: the walk skips it later.
  if (!word.empty() && word[0] == '#') return hash_colour(word);
  return named_colour(word);
}

style_edges read_edges(uifile_tokenizer& words) {
  const int32_t left = read_number(words), top = read_number(words), right = read_number(words),
                bottom = read_number(words);
  return style_edges(left, top, right, bottom);
}

int32_t alignment_code(const std::string& word) {
  static constexpr int32_t top[4] = {7, 6, 8, 7}, middle[4] = {4, 3, 5, 4},
                           bottom[4] = {1, 0, 2, 1}, plain[4] = {4, 3, 5, 4};
  // The row is chosen first, then the side: "topright" gives 8. Without a row only the "wrap"
  // forms name a side, so a bare "right" gives 4 and "wrapright" gives 5.
  if (contains(word, "top")) return side_code(word, "left", "center", "right", top);
  if (contains(word, "middle")) return side_code(word, "left", "center", "right", middle);
  if (contains(word, "bottom")) return side_code(word, "left", "center", "right", bottom);
  return side_code(word, "wrapleft", "wrapcenter", "wrapright", plain);
}

bool alignment_wraps(const std::string& word) {
  return contains(word, "wrap");
}

int32_t font_style_code(const std::string& word) {
  if (word == "underline") return 4;
  if (word == "italic") return 1;
  if (word == "strikeout") return 3;
  return 2;
}

int32_t font_weight_code(const std::string& text) {
  return style_number(text) == 700 ? 0 : 2;
}

void apply_font_code(LOGFONTA& font, int32_t code) {
  // Codes 1, 3 and 4 add to what the font already has; only 2 clears, so the order of calls
  // matters.
  switch (code) {
    case 1: font.lfItalic = 1; break;
    case 2:
      font.lfWeight = 0;
      font.lfItalic = font.lfUnderline = font.lfStrikeOut = 0;
      break;
    case 3: font.lfStrikeOut = 1; break;
    case 4: font.lfUnderline = 1; break;
    default: break;
  }
}

// Takes three words after "rcbmp". At most one handle is set, and the caller must release it.
style_image read_image(uifile_tokenizer& words) {
  const std::string number = words.next();
  words.skip();
  const std::string third = words.next();
  style_image image;
  // The third word's colour (the bitmap's transparent colour) is read and
  // not used.
  if (!third.empty() && third[0] == '#')
    image.bitmap = load_style_bitmap(number);
  else
    image.icon = load_style_icon(number);
  return image;
}
