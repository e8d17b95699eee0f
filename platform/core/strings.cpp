// String helpers with the platform's names and semantics: lstr*, Char*,
// the C run-time's _str*/_wcs*/_mbs* helpers, _vsnprintf and MulDiv.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <hb_testing.h>

#include "core/handles.h"
#include "core/text.h"

namespace hb {
namespace {

// Only A to Z change, whatever the locale: 'A' (65) becomes 'a' (97). Bytes of 0x80 and up pass
// through, so UTF-8 sequences keep their bytes.
char ascii_fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Next code point of a UTF-8 string (invalid bytes stand for themselves).
char32_t next_cp(const unsigned char*& p) {
  // Callers test for the terminator first. The step below is at least one byte, so a call at the
  // end of the string would carry p past it.
  char32_t cp;
  size_t len = utf8_decode(p, std::strlen(reinterpret_cast<const char*>(p)), cp);
  if (len == 0) {
    cp = *p;
    len = 1;
  }
  p += len;
  return cp;
}

int sign(long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The platform's word sort, approximated: letters compare without case
// first; on a tie, lower case sorts before upper case.
int compare_text(const char* a, const char* b, bool ignore_case) {
  auto* pa = reinterpret_cast<const unsigned char*>(a);
  auto* pb = reinterpret_cast<const unsigned char*>(b);
  // Remembers the first difference in case alone, which counts only when nothing else differs.
  // "abC" against "aBc" gives -1: the lower case 'b' decides, and the later 'C' does not overrule
  // it.
  int tie = 0;
  while (*pa && *pb) {
    char32_t ca = next_cp(pa), cb = next_cp(pb);
    char32_t la = fold_lower(ca), lb = fold_lower(cb);
    if (la != lb) return la < lb ? -1 : 1;
    if (!tie && ca != cb) tie = (ca == la) ? -1 : 1;
  }
  // A string that continues where the other ends sorts after it, whatever the tie says: "A"
  // against "ab" sets tie to 1 but returns -1.
  if (*pa) return 1;
  if (*pb) return -1;
  return ignore_case ? 0 : tie;
}

// The same order as compare_text, but taken one WCHAR at a time without decoding, so a character
// made of two units is folded and compared half by half.
int compare_wide(const WCHAR* a, const WCHAR* b, bool ignore_case) {
  int tie = 0;
  for (; *a && *b; ++a, ++b) {
    char32_t la = fold_lower(*a), lb = fold_lower(*b);
    if (la != lb) return la < lb ? -1 : 1;
    if (!tie && *a != *b) tie = (*a == la) ? -1 : 1;
  }
  if (*a) return 1;
  if (*b) return -1;
  return ignore_case ? 0 : tie;
}

// Rewrites a UTF-8 string's case in place, where the new form has the same
// length.
void change_case(char* s, size_t n, bool upper) {
  auto* p = reinterpret_cast<unsigned char*>(s);
  size_t i = 0;
  // Ends at n or at a zero byte, whichever comes first, so n may be larger than the string.
  while (i < n && p[i]) {
    char32_t cp;
    // The decoder is given only the bytes left within n. A character cut by that limit does not
    // decode, and its bytes stay as they are.
    size_t len = utf8_decode(p + i, n - i, cp);
    if (len == 0) {
      ++i;
      continue;
    }
    char32_t to = upper ? fold_upper(cp) : fold_lower(cp);
    std::string enc;
    utf8_append(enc, to);
    // A form of another length would shift the rest of the string, and the buffer may have no room
    // for that. Such a character keeps its case.
    if (to != cp && enc.size() == len) std::memcpy(p + i, enc.data(), len);
    i += len;
  }
}

// Windows length modifiers ("%I64d", "%I32u", "%Id") in printf terms.
std::string translate_format(const char* fmt) {
  std::string out;
  for (const char* p = fmt; *p; ++p) {
    // The percent sign goes out first and the flags, width and precision follow unchanged. Only
    // the length modifier after them is rewritten.
    out += *p;
    if (*p != '%') continue;
    ++p;
    while (*p && std::strchr("-+ #0123456789.*", *p)) out += *p++;
    // The format ended inside a conversion. Leaving here keeps the loop's own ++p from stepping
    // over the terminator.
    if (!*p) break;
    // p stops on the last character of the modifier, and the loop's ++p moves to the conversion
    // letter, which is then copied as plain text: "%I64d" becomes "%lld", "%I32u" becomes "%u" and
    // "%Id" becomes "%zd".
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out += "ll";
      p += 2;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 2;
    } else if (p[0] == 'I' && std::strchr("diouxX", p[1])) {
      out += 'z';
    } else {
      // Taking the character here also consumes the second sign of "%%", which would otherwise be
      // read as the start of a new conversion.
      out += *p;
    }
  }
  return out;
}

}  // namespace
}  // namespace hb

using namespace hb;

int WINAPI lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }
int WINAPI lstrlenW(LPCWSTR s) { return s ? static_cast<int>(HbWcsLen(s)) : 0; }

LPSTR WINAPI lstrcpyA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return std::strcpy(d, s);
}
LPWSTR WINAPI lstrcpyW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  return HbWcsCpy(d, s);
}

LPSTR WINAPI lstrcpynA(LPSTR d, LPCSTR s, int n) {
  if (!d || !s) return nullptr;
  // With no room even for a terminator, the destination is left untouched.
  if (n <= 0) return d;
  int i = 0;
  // One place is kept for the terminator: n = 4 and "hello" give "hel" and a zero.
  for (; i < n - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}
LPWSTR WINAPI lstrcpynW(LPWSTR d, LPCWSTR s, int n) {
  if (!d || !s) return nullptr;
  if (n <= 0) return d;
  int i = 0;
  for (; i < n - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}

LPSTR WINAPI lstrcatA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return std::strcat(d, s);
}
LPWSTR WINAPI lstrcatW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  HbWcsCpy(d + HbWcsLen(d), s);
  return d;
}

// NULL sorts before every string, as on the platform.
int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return compare_text(a, b, false);
}
int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return compare_text(a, b, true);
}
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return compare_wide(a, b, false);
}
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return compare_wide(a, b, true);
}

// A pointer whose high bits are zero is one character, converted and
// returned in the low word.
LPSTR WINAPI CharUpperA(LPSTR s) {
  // NULL counts as such a value too, so the strlen below is not reached with it.
  if (IS_INTRESOURCE(s)) {
    auto c = static_cast<char32_t>(reinterpret_cast<uintptr_t>(s) & 0xFF);
    // A single byte of 0x80 or more is only a piece of a UTF-8 sequence, not a character, and
    // comes back unchanged.
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c < 0x80 ? fold_upper(c) : c));
  }
  change_case(s, std::strlen(s), true);
  return s;
}
LPSTR WINAPI CharLowerA(LPSTR s) {
  if (IS_INTRESOURCE(s)) {
    auto c = static_cast<char32_t>(reinterpret_cast<uintptr_t>(s) & 0xFF);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c < 0x80 ? fold_lower(c) : c));
  }
  change_case(s, std::strlen(s), false);
  return s;
}
DWORD WINAPI CharUpperBuffA(LPSTR s, DWORD n) {
  if (!s) return 0;
  change_case(s, n, true);
  // The count comes back whole even when change_case stopped earlier at a zero byte.
  return n;
}
DWORD WINAPI CharLowerBuffA(LPSTR s, DWORD n) {
  if (!s) return 0;
  change_case(s, n, false);
  return n;
}

LPSTR WINAPI CharNextA(LPCSTR s) {
  if (!s) return nullptr;
  // At the terminator the pointer stays put, so a loop that keeps calling cannot leave the string.
  if (!*s) return const_cast<LPSTR>(s);
  auto* p = reinterpret_cast<const unsigned char*>(s);
  char32_t cp;
  size_t len = utf8_decode(p, std::strlen(s), cp);
  return const_cast<LPSTR>(s + (len ? len : 1));
}

LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR cur) {
  if (!start || !cur) return nullptr;
  if (cur <= start) return const_cast<LPSTR>(start);
  const char* p = cur - 1;
  // Step back over continuation bytes of one sequence (at most three).
  for (int i = 0; i < 3 && p > start && (static_cast<unsigned char>(*p) & 0xC0) == 0x80; ++i) --p;
  // The step back holds only if one step forward from there lands on cur again. For 'a' followed
  // by a stray 0x80, p moves back to 'a', whose next character is the stray byte and not cur, so
  // the answer becomes the stray byte itself.
  if (p != cur - 1 && CharNextA(p) != cur) p = cur - 1;
  return const_cast<LPSTR>(p);
}

BOOL WINAPI IsCharAlphaA(CHAR c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
BOOL WINAPI IsCharAlphaNumericA(CHAR c) { return IsCharAlphaA(c) || (c >= '0' && c <= '9'); }
BOOL WINAPI IsCharUpperA(CHAR c) { return c >= 'A' && c <= 'Z'; }
BOOL WINAPI IsCharLowerA(CHAR c) { return c >= 'a' && c <= 'z'; }

// The run-time's answer to a NULL string argument (its invalid-parameter
// path) instead of a crash.
constexpr int kNlsCompareError = 0x7FFFFFFF;

int _stricmp(const char* a, const char* b) {
  if (!a || !b) return kNlsCompareError;
  for (;; ++a, ++b) {
    // Compared as unsigned, so that bytes of 0x80 and up sort after ASCII even where char is
    // signed.
    int d = static_cast<unsigned char>(ascii_fold(*a)) - static_cast<unsigned char>(ascii_fold(*b));
    // Testing one string's end is enough: if only one has ended, d is not zero.
    if (d || !*a) return d;
  }
}

int _strnicmp(const char* a, const char* b, size_t n) {
  // With n = 0 nothing is read, so null pointers are accepted and compare equal.
  if (n && (!a || !b)) return kNlsCompareError;
  for (; n; --n, ++a, ++b) {
    int d = static_cast<unsigned char>(ascii_fold(*a)) - static_cast<unsigned char>(ascii_fold(*b));
    if (d || !*a) return d;
  }
  return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return kNlsCompareError;
  for (;; ++a, ++b) {
    // Folds beyond ASCII, unlike _stricmp, and returns only -1, 0 or 1 instead of the difference.
    long d = static_cast<long>(fold_lower(*a)) - static_cast<long>(fold_lower(*b));
    if (d || !*a) return sign(d);
  }
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
  if (n && (!a || !b)) return kNlsCompareError;
  for (; n; --n, ++a, ++b) {
    long d = static_cast<long>(fold_lower(*a)) - static_cast<long>(fold_lower(*b));
    if (d || !*a) return sign(d);
  }
  return 0;
}

size_t HbWcsLen(const WCHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

int HbWcsCmp(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  for (; *a && *a == *b; ++a, ++b) {
  }
  return sign(static_cast<long>(*a) - static_cast<long>(*b));
}

WCHAR* HbWcsCpy(WCHAR* d, const WCHAR* s) {
  if (!d || !s) return d;
  WCHAR* r = d;
  while ((*d++ = *s++)) {
  }
  return r;
}

// Pads with zeros up to n. When s has n or more characters, no terminator is written.
WCHAR* HbWcsNCpy(WCHAR* d, const WCHAR* s, size_t n) {
  if (!d || !s) return d;
  size_t i = 0;
  for (; i < n && s[i]; ++i) d[i] = s[i];
  for (; i < n; ++i) d[i] = 0;
  return d;
}

WCHAR* HbWcsChr(const WCHAR* s, WCHAR c) {
  if (!s) return nullptr;
  for (;; ++s) {
    // Matched before the end is tested, so a search for 0 finds the terminator. HbWcsRChr keeps
    // the same order.
    if (*s == c) return const_cast<WCHAR*>(s);
    if (!*s) return nullptr;
  }
}

WCHAR* HbWcsRChr(const WCHAR* s, WCHAR c) {
  if (!s) return nullptr;
  const WCHAR* last = nullptr;
  for (;; ++s) {
    if (*s == c) last = s;
    if (!*s) return const_cast<WCHAR*>(last);
  }
}

char* _strupr(char* s) {
  for (char* p = s; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
  return s;
}

char* _strlwr(char* s) {
  for (char* p = s; p && *p; ++p) *p = ascii_fold(*p);
  return s;
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  if (!format || (!buffer && count)) return -1;
  const bool measure_only = !buffer;  // (NULL, 0): the length it would take
  std::string fmt = translate_format(format);
  va_list copy;
  // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the real
  // formatting.
  va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int len = std::vsnprintf(nullptr, 0, fmt.c_str(), copy);
  va_end(copy);
  if (len < 0) return -1;
  // Formatted aside because vsnprintf gives up the last place to a terminator, while the caller's
  // buffer must be filled to the last byte when the text is cut.
  std::string text(static_cast<size_t>(len) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), fmt.c_str(), args);
#pragma GCC diagnostic pop
  size_t n = static_cast<size_t>(len);
  if (measure_only) return len;
  // With count = 5, "abcd" is stored with its terminator and returns 4, "abcde" fills the buffer
  // without one and returns 5, and "abcdef" leaves "abcde" and returns -1.
  if (n < count) {
    std::memcpy(buffer, text.c_str(), n + 1);
    return len;
  }
  // Cut (or exactly full): no terminator, as the platform's run-time does.
  if (count) std::memcpy(buffer, text.data(), count);
  return n == count ? len : -1;
}

int _snprintf(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return r;
}

unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  return reinterpret_cast<unsigned char*>(const_cast<char*>(std::strchr(reinterpret_cast<const char*>(s), static_cast<int>(c))));
}
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  return reinterpret_cast<unsigned char*>(const_cast<char*>(std::strrchr(reinterpret_cast<const char*>(s), static_cast<int>(c))));
}
// A byte search is enough: in valid UTF-8 a whole character cannot match in the middle of another.
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
  if (!s || !sub) return nullptr;
  return reinterpret_cast<unsigned char*>(
      const_cast<char*>(std::strstr(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(sub))));
}
int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  return _stricmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t n) {
  return _strnicmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n);
}
int _mbscmp(const unsigned char* a, const unsigned char* b) {
  if (!a || !b) return kNlsCompareError;
  return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}
// Counts bytes, so a two-byte character adds 2. This agrees with _mbsinc and _mbsdec, which move
// by one byte.
size_t _mbslen(const unsigned char* s) { return !s ? 0 : std::strlen(reinterpret_cast<const char*>(s)); }
unsigned char* _mbsinc(const unsigned char* s) { return s ? const_cast<unsigned char*>(s + 1) : nullptr; }
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* cur) {
  return start && cur > start ? const_cast<unsigned char*>(cur - 1) : nullptr;
}
unsigned char* _mbsupr(unsigned char* s) {
  _strupr(reinterpret_cast<char*>(s));
  return s;
}
unsigned char* _mbslwr(unsigned char* s) {
  _strlwr(reinterpret_cast<char*>(s));
  return s;
}
unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count) {
  if (!dest || !src) return dest;
  size_t n = 0;
  while (n < count && src[n]) {
    char32_t cp;
    // count is in bytes. With count = 4 and "abc" followed by a two-byte character, one byte is
    // left at n = 3, so the copy ends there and the fourth byte becomes zero.
    size_t len = utf8_decode(src + n, count - n, cp);
    if (len == 0) {
      // A character cut by the count ends the copy; a stray byte is copied.
      if (utf8_decode(src + n, std::strlen(reinterpret_cast<const char*>(src + n)), cp) != 0) break;
      len = 1;
    }
    n += len;
  }
  std::memcpy(dest, src, n);
  // n cannot exceed count, since the decoder saw only count - n bytes. If n equals count, nothing
  // is padded and dest has no terminator.
  std::memset(dest + n, 0, count - n);
  return dest;
}

unsigned char* _mbstok(unsigned char* s, const unsigned char* delim) {
  if (!delim) return nullptr;
  // Each thread has one position, which a call with a null s continues from. Starting on another
  // string drops the earlier one.
  static thread_local char* state = nullptr;
  return reinterpret_cast<unsigned char*>(
      ::strtok_r(reinterpret_cast<char*>(s), reinterpret_cast<const char*>(delim), &state));
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  // Two 32-bit factors give at most 2 to the 62nd in size, so neither the product nor its negation
  // overflows.
  int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  uint64_t magnitude = static_cast<uint64_t>(product < 0 ? -product : product);
  // Widened before the sign changes, because the lowest int has no positive counterpart in 32
  // bits.
  uint64_t divisor = static_cast<uint64_t>(nDenominator < 0 ? -static_cast<int64_t>(nDenominator) : nDenominator);
  // Adding half the divisor to the magnitude rounds halves away from zero: 5 * 1 / 2 gives (5 + 1)
  // / 2 = 3, and -5 * 1 / 2 gives -3.
  uint64_t q = (magnitude + divisor / 2) / divisor;
  bool negative = (product < 0) != (nDenominator < 0);
  // The negative side reaches one further, to -2147483648. The -1 for overflow or a zero
  // denominator can also be a true result, so callers cannot tell them apart by the value.
  if (q > (negative ? 2147483648ull : 2147483647ull)) return -1;
  return negative ? static_cast<int>(-static_cast<int64_t>(q)) : static_cast<int>(q);
}
