// Random texts in the ordinary suite, from a fixed seed: token soups of the
// language, random characters, and sample scripts cut at every character.
// Each runs or stops with one error that has a known number and a place
// inside the text.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "../src/text_util.h"
#include "script_driver.h"

namespace {

using hb::script::narrow;
using hb::script::widen;

// A number outside this set fails the run, so an error number added to the engine has to be added
// here too. 0 is what a stopped script reports.
const std::set<int> kNumbers = {0,    5,    6,    7,    11,   13,   28,   35,   438,  450,  500,  501,  1002,
                                1005, 1006, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020,
                                1021, 1022, 1023, 1024, 1025, 1028, 1031, 1032, 1033, 1039, 1041, 1044, 1045};

// The line of the text that an error names, as the engine should give it.
std::u16string line_of(const std::u16string& text, int line) {
  size_t at = 0;
  for (int n = 0; n < line && at != std::u16string::npos; ++n) {
    size_t next = text.find_first_of(u"\r\n", at);
    if (next == std::u16string::npos) return {};
    at = next + (text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n' ? 2 : 1);
  }
  size_t end = text.find_first_of(u"\r\n", at);
  return text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
}

void run_one(const std::u16string& text) {
  hb::script::print_names print;
  hb::script::engine engine(&print);
  // Random words can form endless loops, such as a bare Do and Loop; the step limit ends them. The
  // engine is new for each text, so no names carry over.
  engine.set_step_limit(2000);
  hb::script::script_error error;
  if (engine.execute(text, 0, error)) return;
  SCOPED_TRACE(narrow(text));
  EXPECT_TRUE(kNumbers.count(error.number)) << error.number;
  EXPECT_FALSE(error.description.empty());
  EXPECT_GE(error.line, 0);
  EXPECT_GE(error.column, 0);
  if (!error.runtime) {
    // The text was given 0 as its first line, so error.line can be used as an index into it.
    EXPECT_EQ(error.line_text, line_of(text, error.line));
  }
}

TEST(ScriptFuzz, TokenSoups) {
  const char* const words[] = {
      "If", "Then", "Else", "ElseIf", "End", "Sub", "Function", "For", "To", "Step", "Next", "Do", "Loop",
      "While", "Until", "Wend", "Select", "Case", "Exit", "Dim", "Const", "Call", "Option", "Explicit",
      "ByVal", "ByRef", "And", "Or", "Not", "Xor", "Mod", "True", "False", "Empty", "Print", "x", "y", "f",
      "s", "Len", "Mid", "Set", "Rem", "=", "<>", "<", ">=", "+", "-", "*", "/", "\\", "^", "&", "(", ")",
      ",", ":", "\n", " _\n", "'c\n", "1", "0", "32767", "32768", "2147483648", "1.5E3", "&HFFFF", "\"a\"",
      "\"\"\"\"", ".", "#", "$",
  };
  // The seed fixes the generator's sequence, but how a distribution maps it is left to the
  // standard library, so another library may produce other texts.
  std::mt19937 random(74);
  // The upper bound is inclusive, hence the - 1.
  std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
  std::uniform_int_distribution<int> length(1, 40);
  for (int i = 0; i < 60000; ++i) {
    std::string text;
    // The inner parentheses return text, so the space lands after the word and keeps neighbours
    // apart: "x", "=" and "1" give "x = 1 ".
    for (int n = length(random); n > 0; --n) (text += words[pick(random)]) += ' ';
    run_one(widen(text));
  }
}

TEST(ScriptFuzz, RandomCharacters) {
  std::mt19937 random(75);
  std::uniform_int_distribution<int> length(0, 80);
  std::uniform_int_distribution<int> unit(0, 0x2100);
  for (int i = 0; i < 20000; ++i) {
    std::u16string text;
    // The first draw picks the range. About two of three characters fall in the 128 ASCII codes
    // and the others in 0 to 0x2100, which stays below the surrogates at 0xD800.
    for (int n = length(random); n > 0; --n) text += char16_t(unit(random) % 3 ? unit(random) % 128 : unit(random));
    run_one(text);
  }
}

TEST(ScriptFuzz, ScriptsCutAtEveryCharacter) {
  // Uncut, the script builds "1,2,6," from the factorials of 1 to 3. Its length of 6 leads to Case
  // Else, where the loop trims it to ",6,"; i goes from 4 down to 0 and up again to 2.
  const char* const scripts[] = {
      "Option Explicit\r\nConst N = 3\r\nDim i, s\r\nFunction f(ByVal n)\r\n  If n <= 1 Then f = 1 Else f = n * f(n - 1)\r\n"
      "End Function\r\nSub add(a, b)\r\n  a = a & b: Exit Sub\r\nEnd Sub\r\nFor i = 1 To N Step 1\r\n  add s, f(i) & \",\"\r\n"
      "Next\r\nSelect Case Len(s)\r\n  Case 1, 2: Print \"short\"\r\n  Case Else\r\n    Do While Len(s) > 3: s = Mid(s, 2): Loop\r\n"
      "End Select\r\nWhile i > 0: i = i - 1: Wend\r\nDo: i = i + 1: Loop Until i >= 2\r\nPrint s, i, &HFF, 1.5E-3, \"q\"\"q\"\r\n",
  };
  for (const char* script : scripts) {
    std::u16string text = widen(script);
    // The <= takes in the whole text, and cut 0 gives the empty one. A cut can also part "\r" from
    // its "\n".
    for (size_t cut = 0; cut <= text.size(); ++cut) run_one(text.substr(0, cut));
  }
}

}  // namespace
