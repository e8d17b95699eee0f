// Unicode's simple case mappings looked up, and UTF-8 texts compared and
// mapped by them.
#include "unicode_case.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace hb::odbc {
namespace {

// The code points below this bound (the two-byte sequences, which hold the
// scripts most texts use) are looked up in a table; the rest by search.
constexpr char32_t kTableBound = 0x800;

// The arrays hold offsets to add to a code point, not the mapped code points, so a zero entry
// means that the character maps to itself.
struct case_maps {
  std::array<int32_t, kTableBound> upper{}, lower{}, fold{};
};

// Finds the last range that starts at or before c by a binary search, so the ranges must be sorted
// by first and must not overlap.
char32_t search(const case_range* ranges, size_t count, char32_t c) {
  const case_range* end = ranges + count;
  const case_range* r =
      std::upper_bound(ranges, end, c, [](char32_t v, const case_range& x) { return v < x.first; });
  // A c below the first range has no range before it, and stepping back would leave the array.
  if (r == ranges) return c;
  --r;
  // The range found may end before c. A c in the gap between two ranges maps to itself.
  return c <= r->last ? static_cast<char32_t>(static_cast<int32_t>(c) + r->delta) : c;
}

// Each entry comes from the same search that serves the higher code points, so the table and the
// search cannot disagree.
void fill(std::array<int32_t, kTableBound>& deltas, const case_range* ranges, size_t count) {
  for (char32_t c = 0; c < kTableBound; ++c)
    deltas[c] = static_cast<int32_t>(search(ranges, count, c)) - static_cast<int32_t>(c);
}

// The tables are built on the first call and then only read. C++ makes this initialization happen
// once even when several threads arrive together.
const case_maps& maps() {
  static const case_maps m = [] {
    case_maps built;
    fill(built.upper, kUpperRanges, kUpperRangesCount);
    fill(built.lower, kLowerRanges, kLowerRangesCount);
    fill(built.fold, kFoldRanges, kFoldRangesCount);
    return built;
  }();
  return m;
}

// The table must be the one filled from these ranges, as it answers for them below the bound.
char32_t mapped(const std::array<int32_t, kTableBound>& table, const case_range* ranges,
                size_t count, char32_t c) {
  if (c < kTableBound) return static_cast<char32_t>(static_cast<int32_t>(c) + table[c]);
  return search(ranges, count, c);
}

bool continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

unsigned char ascii_fold(unsigned char b) {
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  // This test has to come first, because a stray byte's value would otherwise enter the four-byte
  // branch. 0x1100E9 goes out as the single byte E9.
  if (c >= kStrayByte) {
    out += static_cast<char>(c - kStrayByte);
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example, U+00E9 gives C3 (its upper bits, 3) and A9 (its lower six bits, 0x29).
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// The result can differ in length from s, since a mapped character may need more or fewer bytes;
// the reserve is only a first estimate.
template <typename Map>
std::string map_text(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    size_t length = 1;
    const char32_t c = p[i] < 0x80 ? p[i] : next_code_point(p + i, s.size() - i, length);
    append_utf8(out, map(c));
    i += length;
  }
  return out;
}

}  // namespace

char32_t fold_case(char32_t c) {
  return mapped(maps().fold, kFoldRanges, kFoldRangesCount, c);
}
char32_t upper_case(char32_t c) {
  return mapped(maps().upper, kUpperRanges, kUpperRangesCount, c);
}
char32_t lower_case(char32_t c) {
  return mapped(maps().lower, kLowerRanges, kLowerRangesCount, c);
}

char32_t next_code_point(const unsigned char* p, size_t n, size_t& length) {
  length = 1;
  const unsigned char b = p[0];
  if (b < 0x80) return b;
  size_t extra;
  char32_t c;
  char32_t least;
  // C0 and C1 could begin only overlong forms, and F5 and above only values past 0x10FFFF, so
  // these bytes are stray, like a continuation byte without a lead.
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, c = b & 0x07, least = 0x10000;
  } else {
    return kStrayByte + b;
  }
  if (n <= extra) return kStrayByte + b;
  for (size_t k = 1; k <= extra; ++k) {
    if (!continuation(p[k])) return kStrayByte + b;
    c = (c << 6) | (p[k] & 0x3F);
  }
  // Refuses overlong forms, values past Unicode's end and surrogates. E0 80 AF would decode to
  // 0x2F, below the 0x800 that three bytes must reach.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kStrayByte + b;
  length = extra + 1;
  return c;
}

int compare_folded(std::string_view a, std::string_view b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  const size_t common = std::min(a.size(), b.size());
  // Equal bytes are equal code points: the common start is passed over a
  // word at a time, then the comparison starts at the code point where the
  // texts first differ (every byte that continues no sequence begins one).
  size_t i = 0;
  for (uint64_t u, v; i + 8 <= common; i += 8) {
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    if (u != v) break;
  }
  while (i < common && x[i] == y[i]) ++i;
  // For é (C3 A9) against è (C3 A8) the bytes differ at index 1, and the step back to index 0 lets
  // both be decoded whole.
  if (i < common)
    while (i > 0 && (continuation(x[i]) || continuation(y[i]))) --i;
  // The two positions part from here on, because equal folds can have different lengths: the
  // Kelvin sign takes three bytes and folds to the one-byte k.
  size_t j = i;
  while (i < a.size() && j < b.size()) {
    if (x[i] < 0x80 && y[j] < 0x80) {
      const unsigned char fx = ascii_fold(x[i]), fy = ascii_fold(y[j]);
      if (fx != fy) return fx < fy ? -1 : 1;
      ++i, ++j;
      continue;
    }
    size_t lx = 1, ly = 1;
    const char32_t fx = fold_case(next_code_point(x + i, a.size() - i, lx));
    const char32_t fy = fold_case(next_code_point(y + j, b.size() - j, ly));
    if (fx != fy) return fx < fy ? -1 : 1;
    i += lx, j += ly;
  }
  // One text has run out with all folds equal: 0 if both have, otherwise the one with something
  // left is the greater.
  return static_cast<int>(i < a.size()) - static_cast<int>(j < b.size());
}

std::string upper_text(std::string_view s) {
  return map_text(s, upper_case);
}
std::string lower_text(std::string_view s) {
  return map_text(s, lower_case);
}

}  // namespace hb::odbc
