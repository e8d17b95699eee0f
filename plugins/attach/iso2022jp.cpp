// The ISO-2022-JP family to UTF-16: escape sequences pick a character set,
// whose runs go through the matching code page.
#include "mail_decode.h"

#include <cstring>
#include <new>

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kShiftOut = 0x0E;
constexpr unsigned char kShiftIn = 0x0F;
constexpr int kAscii = 11;

struct escape_entry {
  const char* bytes;
  int mode;
  int shift_mode;
};

const escape_entry kEscapes[] = {
    {"\x1B(B", 11, 11},        {"\x1B(J", 11, 0},        {"\x1B(I", 0, 0},
    {"\x1B$@", 1, 1},          {"\x1B$B", 1, 1},         {"\x1B$(@", 1, 1},
    {"\x1B$(B", 1, 1},         {"\x1B&@\x1B$B", 1, 1},   {"\x1B$(D", 2, 2},
    {"\x1B$)C", 5, 5},         {"\x1B$)A", 7, 7},        {"\x1B$)G", 9, 9},
    {"\x1B$*H", 10, 10},
};

UINT mode_code_page(int mode) {
  switch (mode) {
    case 0: case 1: case 2: return 20932;
    case 5: return 20949;
    case 7: return 20936;
    case 9: case 10: return 20000;
    default: return CP_ACP;
  }
}

// Windows' Japanese tables and the mail clients disagree on these; the
// order matters (U+00A5 becomes U+005C and then U+FF3C).
WCHAR fix_up(WCHAR c) {
  static const WCHAR kPairs[][2] = {
      {0x00A5, 0x005C}, {0x203E, 0x007E}, {0x2014, 0x2015}, {0x005C, 0xFF3C}, {0x301C, 0xFF5E},
      {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2},
  };
  for (const auto& pair : kPairs)
    if (c == pair[0]) c = pair[1];
  return c;
}

// Selects by the escape at bytes[pos]; answers the bytes consumed (0 when
// the sequence is unknown or cut off).
int select_escape(const unsigned char* bytes, int count, int pos, int& mode, int& shift_mode) {
  for (const auto& e : kEscapes) {
    int len = static_cast<int>(std::strlen(e.bytes));
    if (count - pos >= len && std::memcmp(bytes + pos, e.bytes, len) == 0) {
      mode = e.mode;
      shift_mode = e.shift_mode;
      return len;
    }
  }
  mode = kAscii;
  shift_mode = kAscii;
  return 0;
}

// Collects a run in the current mode into run, in its code page's form.
int collect_run(const unsigned char* bytes, int count, int& pos, int mode, unsigned char* run) {
  int n = 0;
  if (mode == kAscii) {
    while (pos < count && bytes[pos] == kShiftIn) ++pos;
    while (pos < count && bytes[pos] != kEsc && bytes[pos] != kShiftOut) run[n++] = bytes[pos++];
    return n;
  }
  while (pos < count && bytes[pos] == kShiftOut) ++pos;
  if (mode == 0) {
    while (pos < count && bytes[pos] != kEsc && bytes[pos] != kShiftIn) {
      run[n++] = 0x8E;
      run[n++] = bytes[pos++] | 0x80;
    }
    return n;
  }
  bool second_plain = mode == 2 || mode == 10;
  while (count - pos >= 2 && bytes[pos] != kEsc && bytes[pos] != kShiftIn) {
    run[n++] = bytes[pos] | 0x80;
    run[n++] = second_plain ? bytes[pos + 1] : (bytes[pos + 1] | 0x80);
    pos += 2;
  }
  return n;
}

}  // namespace

int iso2022jp_to_unicode(const unsigned char* bytes, int count, WCHAR* destination, int capacity) {
  if (!bytes || count < 0 || capacity < 0 || (capacity > 0 && !destination)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (capacity > 0) std::memset(destination, 0, static_cast<size_t>(capacity) * sizeof(WCHAR));
  // A run at most doubles its bytes (half-width katakana), and none of its
  // bytes gives more than one character.
  const size_t work = 2 * static_cast<size_t>(count) + 1;
  auto* run = new (std::nothrow) unsigned char[work];
  auto* wide = new (std::nothrow) WCHAR[work];
  if (!run || !wide) {
    delete[] run;
    delete[] wide;
    SetLastError(ERROR_OUTOFMEMORY);
    return 0;
  }
  int mode = kAscii, shift_mode = kAscii, written = 0, pos = 0;
  bool fits = true;
  while (pos < count) {
    if (bytes[pos] == kEsc) {
      pos += select_escape(bytes, count, pos, mode, shift_mode);
    } else if (bytes[pos] == kShiftOut) {
      mode = shift_mode;
      ++pos;
    } else if (bytes[pos] == kShiftIn) {
      mode = kAscii;
      ++pos;
    }
    int n = collect_run(bytes, count, pos, mode, run);
    if (n == 0) break;
    int got = MultiByteToWideChar(mode_code_page(mode), 0, reinterpret_cast<const char*>(run), n, wide, static_cast<int>(work));
    if (written + got > capacity) {
      fits = false;
      break;
    }
    for (int i = 0; i < got; ++i) destination[written++] = fix_up(wide[i]);
  }
  delete[] run;
  delete[] wide;
  if (!fits) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return written;
}
