// The shared escape of echoed outside text: what it lets through, what it
// escapes and where it cuts.
#include <gtest/gtest.h>

#include <string>

#include "base/shown_text.h"

namespace {

// An outside text as a message echoes it: control bytes, C1 controls in
// UTF-8 and bytes of no character escaped; cut only between characters.
TEST(ShownText, CutsBetweenCharactersAndSaysTheWholeLength) {
  const struct {
    std::string text;
    size_t max;
    std::string shown;
  } cases[] = {
      {"plain", 5, "plain"},
      {"plain!", 5, "plain... (6 bytes)"},
      {"ab\xC3\xA9", 3, "ab... (4 bytes)"},                // not inside the two bytes of \xC3\xA9
      {"ab\xF0\x9F\x98\x80", 5, "ab... (6 bytes)"},     // nor inside four
      {"\xE2\x82", 10, "\\xE2\\x82"},                     // a character cut short is no UTF-8
      {"\xC0\xAF", 10, "\\xC0\\xAF"},                     // an overlong one neither
      {"\xED\xA0\x80", 10, "\\xED\\xA0\\x80"},           // nor a surrogate
      {"tab\there\x7F", 20, "tab\\x09here\\x7F"},
      {"\x1B[2J\xC2\x9B" "2J", 20, "\\x1B[2J\\xC2\\x9B2J"},  // a terminal's commands, in C0 and in C1
      {"caf\xC3\xA9 \xFF", 20, "caf\xC3\xA9 \\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_text(c.text, c.max), c.shown) << c.text;
}

}  // namespace
