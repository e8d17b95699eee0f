// The like matcher by pattern and text: the step back to the last * at a
// mismatch, characters beyond ASCII, and what is not a pattern.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "access_like.h"

namespace {

TEST(LikePattern, MatchesByTheDialectsRules) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"*ab", "aab", true},          {"*a*b", "xaxxb", true},     {"a*b*c", "abbcbc", true},
      {"a*b", "abba", false},        {"*", "", true},             {"?", "", false},
      {"?", "日", true},             {"??", "日", false},         {"#", "５", false},
      {"k*", "\u212Aelvin", true},   {"ÄR*", "ärger", true},      {"[a-c]x", "Bx", true},
      {"[!a-c]x", "Bx", false},      {"[-a]", "-", true},         {"[a-]", "-", true},
      {"a[]b", "ab", true},          {"[!]", "x", true},          {"]", "]", true},
      {"%_", "%_", true},            {"%_", "ab", false},         {"a[*]*", "a*bc", true},
  };
  for (const Case& c : cases) {
    const auto pattern = hb::odbc::like_pattern::compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->matches(c.text), c.matches) << c.pattern << " " << c.text;
  }
  for (const char* invalid : {"a[b", "[c-a]", "[a--z]", "["})
    EXPECT_FALSE(hb::odbc::like_pattern::compile(invalid)) << invalid;
}

// The reference: a table of which pattern prefixes match which text
// prefixes (patterns of letters, digits, * ? # only; ASCII texts).
bool reference_match(const std::string& p, const std::string& t) {
  std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(t.size() + 1, 0));
  m[0][0] = 1;
  for (size_t i = 1; i <= p.size(); ++i) {
    const char c = p[i - 1];
    for (size_t j = 0; j <= t.size(); ++j) {
      if (c == '*') {
        m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
        continue;
      }
      if (j == 0) continue;
      const char x = t[j - 1];
      const bool one = c == '?' || (c == '#' && x >= '0' && x <= '9') ||
                       (c != '#' && std::tolower(static_cast<unsigned char>(c)) == std::tolower(static_cast<unsigned char>(x)));
      m[i][j] = one && m[i - 1][j - 1];
    }
  }
  return m[p.size()][t.size()];
}

// Patterns long enough to be matched by their runs between stars agree with
// the reference, whatever the placement of stars, and a long pattern over a
// long text that repeats its near-misses is matched.
TEST(LikePattern, LongPatternsMatchAsShortOnesDo) {
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 300; ++round) {
    std::string pattern, text;
    const size_t length = 65 + next(40);
    for (size_t k = 0; k < length; ++k) pattern += "aab?#*A1"[next(8)];
    const std::string source = "aAb1";
    for (size_t k = 0, n = next(160); k < n; ++k) text += source[next(4)];
    // Half of the texts are made to match: the pattern with its wild parts filled.
    if (round % 2 == 0) {
      text.clear();
      for (char c : pattern) text += c == '*' ? std::string(next(3), 'b') : c == '?' ? "a" : c == '#' ? "7" : std::string(1, c);
    }
    const auto compiled = hb::odbc::like_pattern::compile(pattern);
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->matches(text), reference_match(pattern, text)) << pattern << " " << text;
  }
  const std::string near_miss = "*" + std::string(5000, 'a') + "b*";
  const auto compiled = hb::odbc::like_pattern::compile(near_miss);
  ASSERT_TRUE(compiled);
  EXPECT_FALSE(compiled->matches(std::string(200000, 'a')));
  EXPECT_TRUE(compiled->matches(std::string(200000, 'a') + "b"));
}

}  // namespace
