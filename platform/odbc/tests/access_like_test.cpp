// The like matcher by pattern and text: the step back to the last * at a
// mismatch, characters beyond ASCII, and what is not a pattern.
#include <gtest/gtest.h>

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

}  // namespace
