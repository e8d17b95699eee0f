// Unicode's simple case mappings of a code point, and the walks over UTF-8
// texts built on them: the case fold by which the dialect's text compares,
// sorts, groups, keys and like patterns ignore case, and the upper and lower
// case of UCase and LCase. Used by the driver's text functions and
// collation (text_functions.cpp) and by the like matcher (access_like.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hb::odbc {

// Code points first..last map to themselves plus delta (unicode_case_table.cpp).
struct case_range {
  char32_t first;
  char32_t last;
  int32_t delta;
};
extern const case_range kUpperRanges[];
extern const size_t kUpperRangesCount;
extern const case_range kLowerRanges[];
extern const size_t kLowerRangesCount;
extern const case_range kFoldRanges[];
extern const size_t kFoldRangesCount;

char32_t fold_case(char32_t c);
char32_t upper_case(char32_t c);
char32_t lower_case(char32_t c);

// The code point that starts at p (n > 0 bytes left) and its length in
// bytes. A byte that starts no well-formed sequence stands for itself, one
// byte long, as a value above every code point (kStrayByte plus the byte).
inline constexpr char32_t kStrayByte = 0x110000;
char32_t next_code_point(const unsigned char* p, size_t n, size_t& length);
// Appends the code point in UTF-8; a stray byte as the byte it stands for.
void append_utf8(std::string& out, char32_t c);

// Orders two texts by their case-folded code points (a prefix first):
// negative, zero or positive. Texts that differ only in case are equal.
int compare_folded(std::string_view a, std::string_view b);

// The text with each code point mapped; stray bytes stay as they are.
std::string upper_text(std::string_view s);
std::string lower_text(std::string_view s);

}  // namespace hb::odbc
