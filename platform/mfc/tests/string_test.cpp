// CString as tables: searching, cutting, comparing, formatting, buffers and
// strings from the current module's resources.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <functional>
#include <string>

#include "test_ids.h"

namespace {

// One search per row. The start is handed to Find unchanged, so rows may hold starts below zero or
// past the end, and -1 as the expected value means not found.
struct find_case {
  const char* text;
  const char* sub;  // NULL: search for the character ch
  char ch;
  int start;
  int expected;
};

// Pins the edges of the search: an empty sub is found at the start itself (3 gives 3), while a
// negative start or one at or past the end finds nothing. From 5, the search in "hello world"
// passes over the "o" at 4 and answers 7, an index counted from the beginning of the text.
TEST(CStrings, Find) {
  const find_case cases[] = {
      {"hello world", "o", 0, 0, 4},     {"hello world", "o", 0, 5, 7},  {"hello world", "xyz", 0, 0, -1},
      {"hello world", "", 0, 3, 3},      {"hello", "lo", 0, 5, -1},      {"hello", "h", 0, 6, -1},
      {"hello", "h", 0, -1, -1},         {"hello", nullptr, 'l', 0, 2},  {"hello", nullptr, 'l', 3, 3},
      {"hello", nullptr, 'z', 0, -1},    {"", nullptr, 'a', 0, -1},      {"a.b.c", nullptr, '.', 2, 3},
  };
  for (const auto& c : cases) {
    CString s(c.text);
    int found = c.sub ? s.Find(c.sub, c.start) : s.Find(c.ch, c.start);
    EXPECT_EQ(found, c.expected) << c.text << " / " << (c.sub ? c.sub : std::string(1, c.ch)) << " @" << c.start;
  }
  // Without a start both overloads search from the beginning, so the first of two matches is the
  // answer.
  EXPECT_EQ(CString("abcabc").Find("c"), 2);
  EXPECT_EQ(CString("abcabc").Find('b'), 1);
}

// For Mid a count of exactly -1 selects the overload without a count, so a row that tests a
// negative count needs another value, such as -5. Left ignores the count.
struct cut_case {
  const char* text;
  const char* op;
  int first;
  int count;
  const char* expected;
};

// Ranges outside the text are cut down instead of failing: Mid(4, 10) of six characters gives the
// last two. A negative first becomes 0 before the count is applied, so Mid(-3, 2) gives "ab", not
// an empty string.
TEST(CStrings, LeftAndMidClampTheirRanges) {
  const cut_case cases[] = {
      {"abcdef", "Left", 3, 0, "abc"},  {"abcdef", "Left", 0, 0, ""},     {"abcdef", "Left", 99, 0, "abcdef"},
      {"abcdef", "Left", -2, 0, ""},    {"abcdef", "Mid", 2, -1, "cdef"}, {"abcdef", "Mid", 2, 2, "cd"},
      {"abcdef", "Mid", 4, 10, "ef"},   {"abcdef", "Mid", 9, -1, ""},     {"abcdef", "Mid", -3, 2, "ab"},
      {"abcdef", "Mid", 1, -5, ""},     {"", "Mid", 0, 1, ""},
  };
  for (const auto& c : cases) {
    CString s(c.text);
    CString out = std::string(c.op) == "Left" ? s.Left(c.first) : c.count == -1 ? s.Mid(c.first) : s.Mid(c.first, c.count);
    EXPECT_STREQ(out, c.expected) << c.op << "(" << c.first << ", " << c.count << ") of " << c.text;
  }
}

struct compare_case {
  const char* a;
  const char* b;
  int compare;         // sign
  int compare_no_case; // sign
};

// The tables fix only the direction of a comparison, so its result is reduced to -1, 0 or 1; for 7
// that is 1 - 0.
int sign(int v) { return (v > 0) - (v < 0); }

// The two comparisons can disagree in direction: "Zeta" sorts before "alpha" by character code,
// since capitals come first, but after it once case is folded.
TEST(CStrings, CompareAndCompareNoCase) {
  const compare_case cases[] = {
      {"abc", "abc", 0, 0},   {"abc", "ABC", 1, 0},  {"abc", "abd", -1, -1}, {"ab", "abc", -1, -1},
      {"b", "A", 1, 1},       {"", "", 0, 0},        {"", "a", -1, -1},      {"Zeta", "alpha", -1, 1},
      {"\xC3\xA9", "\xC3\x89", 1, 1},  // only ASCII letters fold
  };
  for (const auto& c : cases) {
    CString s(c.a);
    EXPECT_EQ(sign(s.Compare(c.b)), c.compare) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(s.CompareNoCase(c.b)), c.compare_no_case) << c.a << " vs " << c.b;
    // The operators must agree with Compare, here with the CString on the left and below with a
    // CString made from the other text.
    EXPECT_EQ(s == c.b, c.compare == 0) << c.a << " == " << c.b;
    EXPECT_EQ(CString(c.b) != s, c.compare != 0) << c.b << " != " << c.a;
  }
  EXPECT_EQ(sign(CString("x").Compare(nullptr)), 1);
}

// The steps run in order on one string, so each expected text depends on the steps before it:
// Mid(1, 2) gives "ai" only because "tail" was assigned just before. A new or moved step changes
// what follows. Some steps read the string while it is being replaced, which must not spoil the
// source.
TEST(CStrings, AssignAppendFormatAndEmpty) {
  struct step {
    const char* what;
    std::function<void(CString&)> act;
    const char* expected;
  };
  CString other("tail");
  const step steps[] = {
      {"construct from NULL", [](CString& s) { s = CString(static_cast<LPCTSTR>(nullptr)); }, ""},
      {"assign text", [](CString& s) { s = "alpha"; }, "alpha"},
      {"append text", [](CString& s) { s += "-beta"; }, "alpha-beta"},
      {"append char", [](CString& s) { s += '!'; }, "alpha-beta!"},
      {"append itself", [](CString& s) { s += s; }, "alpha-beta!alpha-beta!"},
      {"assign a CString", [&](CString& s) { s = other; }, "tail"},
      {"assign its own middle", [](CString& s) { s = s.Mid(1, 2); }, "ai"},
      {"assign char", [](CString& s) { s = 'z'; }, "z"},
      {"format", [](CString& s) { s.Format("%s=%d (%.1f) %08X", "n", -42, 2.5, 0xBEEFu); }, "n=-42 (2.5) 0000BEEF"},
      {"format from itself", [](CString& s) { s.Format("[%s]", static_cast<LPCTSTR>(s)); }, "[n=-42 (2.5) 0000BEEF]"},
      {"format to nothing", [](CString& s) { s.Format("%s", ""); }, ""},
      {"repeat", [](CString& s) { s = CString('-', 3); }, "---"},
      {"make lower", [](CString& s) { s = "MiXeD 12 \xC3\x89"; s.MakeLower(); }, "mixed 12 \xC3\x89"},
      {"empty", [](CString& s) { s.Empty(); }, ""},
  };
  CString s;
  for (const auto& st : steps) {
    st.act(s);
    EXPECT_STREQ(s, st.expected) << st.what;
    // The text comparison stops at the first terminator, so the stored length is checked
    // separately.
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(st.expected))) << st.what;
    EXPECT_EQ(s.IsEmpty(), *st.expected == 0) << st.what;
  }
  CString copy(other);
  copy += "!";
  EXPECT_STREQ(other, "tail");  // copies are independent
  CString moved(std::move(copy));
  EXPECT_STREQ(moved, "tail!");
  EXPECT_STREQ(CString("abcdef", 3), "abc");
}

TEST(CStrings, BufferRoundTrip) {
  CString s("abc");
  // Asks for room for 100 characters, since the text copied in below is longer than the three
  // characters held now.
  char* buffer = s.GetBuffer(100);
  EXPECT_STREQ(buffer, "abc");  // the text is in the buffer
  std::strcpy(buffer, "a much longer text than before");
  // With no argument the new length is found from the terminator, which strcpy wrote after 30
  // characters.
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "a much longer text than before");
  EXPECT_EQ(s.GetLength(), 30);
  buffer = s.GetBuffer(0);
  buffer[6] = 'X';
  // An explicit length cuts the text without looking for a terminator: index 6, the space after "a
  // much", became X, and seven characters are kept.
  s.ReleaseBuffer(7);
  EXPECT_STREQ(s, "a muchX");
  CString empty;
  // Five characters and their terminator are six bytes, so the buffer must have room for one more
  // than the count asked for.
  std::strcpy(empty.GetBuffer(5), "12345");
  empty.ReleaseBuffer();
  EXPECT_STREQ(empty, "12345");
  CString untouched;
  untouched.GetBuffer(0);
  untouched.ReleaseBuffer();
  EXPECT_TRUE(untouched.IsEmpty());
}

// The string starts with old text to show that a load replaces it, and that a failed load empties
// it rather than keeping the text loaded before.
TEST(CStrings, LoadStringReadsTheCurrentResourceHandle) {
  // The test program's own string table.
  CString s("old");
  EXPECT_TRUE(s.LoadString(IDS_TEST_TEXT));
  EXPECT_STREQ(s, "Text from the test program");
  EXPECT_FALSE(s.LoadString(IDS_MISSING));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.LoadString(IDS_LONG_TEXT));
  EXPECT_EQ(s.GetLength(), 300);  // longer than the first buffer
}

}  // namespace
