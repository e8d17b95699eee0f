// The value forms of the style sheet: numbers, library texts, colours (with
// the named colours), edges, alignments, font codes and images. Used by the
// style-sheet reader.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "style/style_values.h"
#include "theme/uifile_tokenizer.h"

int32_t read_number(uifile_tokenizer& words);
// The style library's string of the number that follows.
std::string read_library_text(uifile_tokenizer& words);
// "rgb" r g b, "argb" a r g b, "#" and hex digits, or a colour name; the
// last two forms leave their word in place.
style_colour read_colour(uifile_tokenizer& words);
// Four numbers: left, top, right, bottom.
style_edges read_edges(uifile_tokenizer& words);

// The colour of a "#" word: pairs of hex digits, the first three red,
// green, blue; alpha 255.
style_colour hash_colour(const std::string& word);
// The colour of a name, compared without case; all four bytes 0 for a name
// not in the table.
style_colour named_colour(const std::string& name);

// contentalign: the alignment code of a word, and whether it asks to wrap.
int32_t alignment_code(const std::string& word);
bool alignment_wraps(const std::string& word);

// fontstyle and fontweight codes, and what a code does to the caption font:
// 0 nothing, 1 italic, 2 plain (weight 0, no italic, underline, strikeout),
// 3 strikeout, 4 underline.
int32_t font_style_code(const std::string& word);
int32_t font_weight_code(const std::string& text);
void apply_font_code(LOGFONTA& font, int32_t code);

// An image read after "rcbmp": a bitmap (the third word begins with "#") or
// an icon made from a 32-bit bitmap; either may be null.
struct style_image {
  HBITMAP bitmap = nullptr;
  HICON icon = nullptr;
};
style_image read_image(uifile_tokenizer& words);
