// Code page conversions, string helpers, the platform's printf and MulDiv.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdarg>
#include <string>

#include <windows.h>
#include <hb_platform_ext.h>
#include <hb_testing.h>

namespace {

// The tests check the Windows-style text API against fixed bytes, UTF-16 text and return values.
// Conversion and printf calls go through small helpers, while the other functions are called
// directly. Table rows reach the code page, printf and MulDiv tests through parameterized
// fixtures, and the plain tests cover null arguments, short buffers and multi-byte characters.
// Narrow strings in the default code page are expected to be UTF-8 throughout, so the byte offsets
// and counts follow its character lengths.
std::u16string to_wide(UINT cp, const std::string& bytes) {
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

// The first call has no output buffer and only returns the byte count; the second fills a string
// of exactly that size. Passing the explicit length instead of -1 keeps a terminator out of the
// result. A refused conversion returns 0 and so yields an empty string, which shows up as a
// mismatch in the caller.
std::string to_bytes(UINT cp, const std::u16string& wide) {
  int n = WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Gives the tests a variadic front for _vsnprintf, which takes a va_list. The result is held in r
// because va_end has to run before the return.
int snprintf_win(char* buf, size_t n, const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  int r = _vsnprintf(buf, n, fmt, a);
  va_end(a);
  return r;
}

}  // namespace

// The bytes and text must be exact counterparts, since each row is converted in both directions. A
// sequence that decodes correctly but is not the one the encoder picks would fail.
struct CodePageCase {
  UINT cp;
  std::string bytes;
  std::u16string text;
};

class CodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePages, ConvertBothWays) {
  const auto& c = GetParam();
  EXPECT_EQ(to_wide(c.cp, c.bytes), c.text) << c.cp;
  EXPECT_EQ(to_bytes(c.cp, c.text), c.bytes) << c.cp;
}

// The same word differs by page: its first letter is CF in 1251 but F0 in 20866. The split before
// "e" in the first row ends the hex escape, which would otherwise take the e as another digit.
// Test names come from the page number, so a page can appear only once here.
INSTANTIATE_TEST_SUITE_P(
    Text, CodePages,
    ::testing::Values(CodePageCase{CP_ACP, "Gr\xC3\xBC\xC3\x9F" "e", u"Grüße"},
                      CodePageCase{CP_UTF8, "\xF0\x9F\x98\x80 \xD0\xAF", u"\U0001F600 Я"},
                      CodePageCase{1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
                      CodePageCase{20866, "\xF0\xD2\xC9\xD7\xC5\xD4", u"Привет"},
                      CodePageCase{28595, "\xBF\xE0\xD8\xD2\xD5\xE2", u"Привет"},
                      CodePageCase{866, "\x8F\xE0\xA8\xA2\xA5\xE2", u"Привет"},
                      CodePageCase{1252, "caf\xE9 \x80", u"café €"},
                      CodePageCase{1250, "\xB9\x9A", u"ąš"},
                      CodePageCase{20932, "\xC6\xFC\xCB\xDC", u"日本"},
                      CodePageCase{932, "\x93\xFA\x96\x7B", u"日本"},
                      CodePageCase{51932, "\xC6\xFC\xCB\xDC", u"日本"},
                      CodePageCase{21866, "\xA4\xA6", u"єі"},
                      CodePageCase{20949, "\xC7\xD1\xB1\xB9", u"한국"},
                      CodePageCase{51949, "\xC7\xD1\xB1\xB9", u"한국"},
                      CodePageCase{949, "\xC7\xD1\xB1\xB9", u"한국"},
                      CodePageCase{20936, "\xD6\xD0\xCE\xC4", u"中文"},
                      CodePageCase{51936, "\xD6\xD0\xCE\xC4", u"中文"},
                      CodePageCase{936, "\xD6\xD0\xCE\xC4", u"中文"},
                      CodePageCase{950, "\xA4\xA4\xA4\xE5", u"中文"},
                      CodePageCase{20000, "\xC4\xE3\xC5\xC6", u"中文"},
                      CodePageCase{20127, "abc", u"abc"},
                      CodePageCase{28592, "\xB1", u"ą"},
                      CodePageCase{28605, "\xA4", u"€"},
                      CodePageCase{1253, "\xE1", u"α"},
                      CodePageCase{1255, "\xE0", u"א"},
                      CodePageCase{1256, "\xC7", u"ا"},
                      CodePageCase{1257, "\xE0", u"ą"},
                      CodePageCase{1254, "\xFD", u"ı"},
                      CodePageCase{1258, "\xE0", u"à"}),
    [](const auto& info) { return "CodePage" + std::to_string(info.param.cp); });

// A page's converter is kept between calls: each call still starts in the
// page's initial state, whatever state the last one ended in.
TEST(Text, AKeptConverterStartsEachCallAfresh) {
  const std::string japanese = to_bytes(50220, u"日本");
  // This page is stateful: ESC $ B switches to two-byte characters, so a correct result has to
  // begin with that switch.
  EXPECT_EQ(japanese.substr(0, 3), "\x1b$B");
  // Repeating the round makes later calls follow ones that ended in another mode. Japanese output
  // must bring its own escape again, and "ab" must come out with none before it.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(to_bytes(50220, u"日本"), japanese) << round;
    EXPECT_EQ(to_bytes(50220, u"ab"), "ab") << round;
    EXPECT_EQ(to_wide(20866, "\xF0\xD2\xC9\xD7\xC5\xD4"), u"Привет") << round;
    EXPECT_EQ(to_bytes(20866, u"Привет"), "\xF0\xD2\xC9\xD7\xC5\xD4") << round;
  }
}

TEST(Text, LengthsBuffersAndTerminators) {
  WCHAR w[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 8), 4);  // with the NUL
  EXPECT_EQ(w[3], u'\0');
  // Six letters and the terminator need 7 units, so a buffer of 3 fails with 0 instead of
  // returning a shortened string.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, w, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A length of zero is an error, not an empty conversion; only -1 asks for the length to be
  // found.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, w, 8), 0);
  // A null output is accepted only for measuring, with size 0; together with a size of 8 it is
  // refused.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(99999, 0, "abc", 3, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char b[4];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Яя", -1, b, 4, nullptr, nullptr), 0);  // needs 5
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 4, nullptr, &used), 0);  // not for UTF-8
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Text, InvalidInputIsReplacedOrRefused) {
  WCHAR w[8];
  // FF cannot occur in UTF-8 and becomes one replacement character, so three bytes still give
  // three units. The literal is split so that b is not read as a hex digit.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF" "b", 3, w, 8), 3);
  EXPECT_EQ(w[1], u'\xFFFD');
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF" "b", 3, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\x80", 2, w, 8), 0);  // overlong
  // D800 is the first half of a surrogate pair, and u'b' cannot complete it.
  const WCHAR lone[] = {u'a', 0xD800, u'b'};
  char b[16];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, b, 16, nullptr, nullptr), 0);
  // Without the strict flag the lone surrogate becomes U+FFFD, three bytes in UTF-8: 1 + 3 + 1 =
  // 5.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, b, 16, nullptr, nullptr), 5);
  BOOL used = FALSE;
  // The Cyrillic page has no such character, so the caller's "#" takes its place and the flag
  // reports the substitution.
  EXPECT_EQ(WideCharToMultiByte(1251, 0, u"a日", 2, b, 16, "#", &used), 2);
  EXPECT_EQ(std::string(b, 2), "a#");
  EXPECT_TRUE(used);
  EXPECT_TRUE(IsValidCodePage(20866));
  EXPECT_FALSE(IsValidCodePage(12345));
}

struct PrintfCase {
  size_t size;
  const char* expect;  // bytes written (no terminator when cut)
  int result;
  bool terminated;
};

class WindowsPrintf : public ::testing::TestWithParam<PrintfCase> {};

TEST_P(WindowsPrintf, CutsWithoutTerminatorAndReturnsMinusOne) {
  const auto& c = GetParam();
  char buf[32];
  // The filler makes a missing terminator visible: the byte after the expected text must still be
  // '#' when none was written.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(snprintf_win(buf, c.size, "%s=%d", "abc", 42), c.result);
  EXPECT_EQ(std::string(buf, std::strlen(c.expect)), c.expect);
  EXPECT_EQ(buf[std::strlen(c.expect)], c.terminated ? '\0' : '#');
}

// The full text is 6 characters. Size 7 holds it with its terminator; size 6 holds it without one
// and still returns 6. Size 4 keeps "abc=" and returns -1, and size 0 leaves the buffer untouched.
// A result of 6 therefore does not prove that the string is terminated.
INSTANTIATE_TEST_SUITE_P(Text, WindowsPrintf,
                         ::testing::Values(PrintfCase{32, "abc=42", 6, true}, PrintfCase{7, "abc=42", 6, true},
                                           PrintfCase{6, "abc=42", 6, false}, PrintfCase{4, "abc=", -1, false},
                                           PrintfCase{0, "", -1, false}),
                         [](const auto& info) { return "Buffer" + std::to_string(info.param.size); });

TEST(Text, NullArgumentsAnswerWithoutCrashing) {
  EXPECT_EQ(snprintf_win(nullptr, 0, "%d", 12345), 5);  // measures
  EXPECT_EQ(snprintf_win(nullptr, 4, "%d", 1), -1);
  // A null string gives the largest int, so a caller testing only the sign sees "greater".
  EXPECT_EQ(_stricmp(nullptr, "a"), 0x7FFFFFFF);
  EXPECT_EQ(_wcsicmp(u"a", nullptr), 0x7FFFFFFF);
  EXPECT_EQ(_mbschr(nullptr, 'a'), nullptr);
  // Here null has a place in the order, before "a", and two nulls compare equal.
  EXPECT_EQ(lstrcmpA(nullptr, "a"), -1);
  EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
  EXPECT_EQ(lstrcatA(nullptr, "a"), nullptr);
  EXPECT_EQ(CharNextA(nullptr), nullptr);
  EXPECT_EQ(CharUpperA(nullptr), nullptr);
  EXPECT_EQ(HbWcsChr(nullptr, u'a'), nullptr);
  EXPECT_EQ(HbPathLastSeparator(nullptr), nullptr);
}

TEST(Text, MbsnbcpyNeverCutsACharacterAndPads) {
  unsigned char dest[8];
  std::memset(dest, '#', sizeof dest);
  const auto* src = reinterpret_cast<const unsigned char*>("ab\xD0\xAF");  // ab, then a 2-byte letter
  // Three bytes would end in the middle of the letter, so the copy stops after "ab" and fills the
  // third byte with NUL. The fourth byte lies outside the count and keeps its filler.
  _mbsnbcpy(dest, src, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dest), 3), std::string("ab\0", 3));
  EXPECT_EQ(dest[3], '#');
  // The four source bytes fit now, and the remaining two of the six are padded with NULs.
  _mbsnbcpy(dest, src, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dest), 6), std::string("ab\xD0\xAF\0\0", 6));
}

TEST(Text, WindowsLengthModifiers) {
  char buf[64];
  // The compiler checks formats by the C library's rules, which know no I64.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
  EXPECT_EQ(_snprintf(buf, sizeof buf, "%I64d|%I64u|%5I64x", -5ll, 18446744073709551615ull, 255ull), 29);
#pragma GCC diagnostic pop
  // The lengths add up to the returned 29: 2 for -5, 20 for the largest unsigned value, 5 for the
  // padded ff and 2 bars.
  EXPECT_STREQ(buf, "-5|18446744073709551615|   ff");
}

struct MulDivCase {
  int a, b, c, result;
};
class MulDivs : public ::testing::TestWithParam<MulDivCase> {};
TEST_P(MulDivs, RoundHalfAwayFromZero) {
  const auto& c = GetParam();
  EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}
// 10*3/4 is 7.5 and gives 8; 3*1/-2 is -1.5 and gives -2. 2000000000*2 exceeds 32 bits, yet
// dividing by 2 brings it back into range, so the product needs a wider type. A zero divisor or a
// result that does not fit gives -1, which is also the proper answer for -1*1/2.
INSTANTIATE_TEST_SUITE_P(Text, MulDivs,
                         ::testing::Values(MulDivCase{10, 3, 4, 8}, MulDivCase{1, 1, 2, 1}, MulDivCase{-1, 1, 2, -1},
                                           MulDivCase{3, 1, -2, -2}, MulDivCase{-3, -1, -2, -2},
                                           MulDivCase{7, 1, 3, 2}, MulDivCase{5, 0, 3, 0}, MulDivCase{1, 2, 0, -1},
                                           MulDivCase{2000000000, 2, 2, 2000000000},
                                           MulDivCase{2000000000, 2, 1, -1}, MulDivCase{96, 72, 96, 72}),
                         [](const auto& info) {
                           // Test names cannot contain a minus sign, so -3, -1, -2 becomes
                           // Minus3TimesMinus1ByMinus2.
                           auto number = [](int n) { return (n < 0 ? "Minus" : "") + std::to_string(n < 0 ? -n : n); };
                           const MulDivCase& c = info.param;
                           return number(c.a) + "Times" + number(c.b) + "By" + number(c.c);
                         });

TEST(Text, LstrFunctions) {
  char buf[8];
  // The count includes the terminator, so 5 leaves room for four letters.
  EXPECT_EQ(lstrcpynA(buf, "abcdefghij", 5), buf);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"Привет"), 6);
  EXPECT_EQ(lstrcpyA(nullptr, "x"), nullptr);
  EXPECT_EQ(lstrcmpiA("HELLO", "hello"), 0);
  EXPECT_LT(lstrcmpA("a", "B"), 0);  // word sort, not byte order
  // Case only breaks the tie, with lower case first; comparing bytes would give the opposite, as
  // 'a' is 97 and 'A' is 65.
  EXPECT_LT(lstrcmpA("a", "A"), 0);
  EXPECT_GT(lstrcmpA("abc", "ab"), 0);
  EXPECT_EQ(lstrcmpiW(u"ПРИВЕТ", u"привет"), 0);
  // Ignoring case works letter by letter: ß is not expanded to "ss".
  EXPECT_EQ(_wcsicmp(u"Straße", u"STRASSE") != 0, true);
  EXPECT_EQ(_stricmp("ABC", "abc"), 0);
  // Only the first three letters count, and c sorts before D once case is ignored.
  EXPECT_LT(_strnicmp("abcX", "ABDy", 3), 0);
  EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
  WCHAR w[16];
  lstrcpyW(w, u"ab");
  lstrcatW(w, u"cd");
  EXPECT_EQ(HbWcsLen(w), 4u);
  EXPECT_EQ(HbWcsRChr(w, u'c'), w + 2);
}

TEST(Text, CharHelpersStepOverWholeCharacters) {
  // The characters start at offsets 0, 1 and 3, and the terminator is at 6.
  const char* s = "a\xD0\xAF\xE2\x82\xAC";  // a, Я, €
  const char* p = CharNextA(s);
  EXPECT_EQ(p, s + 1);
  p = CharNextA(p);
  EXPECT_EQ(p, s + 3);
  EXPECT_EQ(CharNextA(s + 6), s + 6);  // stays on the terminator
  // Stepping back from 6 must pass all three bytes of the euro sign; at the start of the string
  // there is nowhere to go, and the pointer stays.
  EXPECT_EQ(CharPrevA(s, s + 6), s + 3);
  EXPECT_EQ(CharPrevA(s, s + 3), s + 1);
  EXPECT_EQ(CharPrevA(s, s), s);
  // Both cases of this letter take two bytes, so the change can be made in place.
  char up[] = "abc \xD1\x8F";  // я
  CharUpperA(up);
  EXPECT_STREQ(up, "ABC \xD0\xAF");
  CharLowerA(up);
  EXPECT_STREQ(up, "abc \xD1\x8F");
  // A character code passed in place of a pointer is converted by value and returned the same way,
  // without being dereferenced.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>('q')))),
            static_cast<uintptr_t>('Q'));
  // The backslashes are at offsets 1 and 3, so the search from the end gives 3, while "b\" is
  // found at 2.
  const unsigned char* m = reinterpret_cast<const unsigned char*>("a\\b\\c");
  EXPECT_EQ(_mbsrchr(m, '\\'), m + 3);
  EXPECT_EQ(_mbsstr(m, reinterpret_cast<const unsigned char*>("b\\")), m + 2);
  EXPECT_EQ(_mbsicmp(reinterpret_cast<const unsigned char*>("AbC"), reinterpret_cast<const unsigned char*>("aBc")), 0);
}
