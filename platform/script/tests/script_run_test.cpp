// Scripts run by the driver with a recording Print global: statements,
// operators and their coercions, procedures, scopes across texts, built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../src/text_util.h"
#include "script_driver.h"

namespace {

using hb::script::narrow;
using hb::script::widen;

// Feeds short script texts to the driver and compares what they print with an expected string. In
// the table-driven tests, check hands a row's texts to run, which widens them, runs them in order
// and joins the printed lines, and the row's name goes into the trace of a mismatch. The tests
// after the tables leave check aside: one gives an engine its own resolver to watch a variable
// written by reference, one runs a long loop, and one decodes raw bytes without running a script.
struct run_case {
  const char* name;
  std::vector<const char*> texts;
  const char* output;  // the printed lines, joined by '|'
};

// Returns whatever was printed, even when the script fails part way. The message of a failure goes
// to *error when the caller gives one and otherwise fails the running test, so a row of a table
// cannot fail unnoticed. After a success *error is left as it was.
std::string run(const std::vector<const char*>& texts, std::string* error = nullptr) {
  std::vector<std::u16string> wide;
  for (const char* t : texts) wide.push_back(widen(t));
  hb::script::print_names out;
  hb::script::script_error e;
  bool ok = hb::script::run_texts(wide, out, e);
  std::string joined;
  // The bar goes before each line but the first, so two lines "a" and "c" give "a|c" with none at
  // the end. The arguments of a single Print are already one line, parted by blanks.
  for (size_t i = 0; i < out.lines.size(); ++i) joined += (i ? "|" : "") + narrow(out.lines[i]);
  if (!ok && error) *error = narrow(hb::script::error_message(e));
  if (!ok && !error) ADD_FAILURE() << narrow(hb::script::error_message(e));
  return joined;
}

// Several rows pin down what a loop leaves behind. With Step -3 from 10 to 1 the counter prints
// 10, 7, 4, 1 and then holds -2, the first value past the bound; a For that never runs still sets
// its counter, here to 5. Do with the test at Loop runs its body once, so 10 becomes 11. In the
// one-line If everything after Else up to the line's end belongs to that branch, so a false
// condition prints "no" and "?" and skips "!".
const run_case kStatements[] = {
    {"assignment and Dim", {"Dim a, b\na = 1: b = a + 1\nPrint a, b"}, "1 2"},
    {"comments and Rem", {"' a comment\nRem another\nx = 5 ' trailing\nPrint x: Rem after a colon\nIf x Then Rem a block If\nElse Rem none\nEnd If"}, "5"},
    {"line continuation", {"x = 1 + _\n    2\nPrint _\n  x"}, "3"},
    {"names without case", {"DIM Value\nvalue = 3\nPRINT VALUE"}, "3"},
    {"block If", {"x = 2\nIf x = 1 Then\nPrint \"one\"\nElseIf x = 2 Then\nPrint \"two\"\nElse\nPrint \"many\"\nEnd If"}, "two"},
    {"If falls to Else", {"If False Then\nPrint 1\nElse\nPrint 2\nEnd If"}, "2"},
    {"one-line If with Else", {"x = 0\nIf x Then Print \"yes\": Print \"!\" Else Print \"no\": Print \"?\"\nPrint \"end\""}, "no|?|end"},
    {"one-line If without Else", {"If 1 < 2 Then Print \"a\"\nIf 1 > 2 Then Print \"b\"\nPrint \"c\""}, "a|c"},
    {"For with Step", {"For i = 10 To 1 Step -3: Print i: Next\nPrint i"}, "10|7|4|1|-2"},
    {"For bounds evaluated once", {"n = 3\nFor i = 1 To n: n = 10: Print i: Next"}, "1|2|3"},
    {"For that never runs", {"For i = 5 To 1\nPrint i\nNext\nPrint i"}, "5"},
    {"Do While", {"i = 0\nDo While i < 3\ni = i + 1\nLoop\nPrint i"}, "3"},
    {"Do Until", {"i = 0\nDo Until i >= 2\ni = i + 1\nLoop\nPrint i"}, "2"},
    {"Do Loop While runs once", {"i = 10\nDo\ni = i + 1\nLoop While i < 5\nPrint i"}, "11"},
    {"Do Loop Until", {"i = 0\nDo\ni = i + 2\nLoop Until i > 5\nPrint i"}, "6"},
    {"While Wend", {"i = 0\nWhile i < 4\ni = i + 1\nWend\nPrint i"}, "4"},
    {"nested Exit", {"For i = 1 To 3\nDo\nIf i = 2 Then Exit For\nExit Do\nLoop\nPrint i\nNext\nPrint \"after\", i"}, "1|after 2"},
    {"Exit Do from While in Do", {"Do\nWhile True\nExit Do\nWend\nLoop\nPrint \"out\""}, "out"},
    {"Exit Sub and Function", {"Sub s\nPrint 1\nExit Sub\nPrint 2\nEnd Sub\nFunction f\nf = 3\nExit Function\nf = 4\nEnd Function\ns\nPrint f"}, "1|3"},
    {"Const", {"Const A = 5, B = \"x\", C = -2\nPrint A, B, C"}, "5 x -2"},
    {"Option Explicit with Dim", {"Option Explicit\nDim x\nx = 1\nPrint x"}, "1"},
    {"undeclared reads Empty", {"Print IsEmpty(nothing_here), TypeName(nothing_here)"}, "True Empty"},
};

// A Case may list several values, and Case Else takes what is left, as name(9) shows. Without a
// match or an Else the whole block is passed over. The last row shows that the comparison coerces:
// the text "2" meets the number 2.
const run_case kSelect[] = {
    {"values and lists", {"Function name(n)\nSelect Case n\nCase 1\nname = \"one\"\nCase 2, 3\nname = \"few\"\nCase Else\nname = \"many\"\nEnd Select\nEnd Function\nPrint name(1), name(3), name(9)"}, "one few many"},
    {"no match without Else", {"Select Case \"b\"\nCase \"a\": Print 1\nEnd Select\nPrint 2"}, "2"},
    {"text against number", {"Select Case \"2\"\nCase 2: Print \"num\"\nEnd Select"}, "num"},
};

const run_case kOperators[] = {
    {"precedence", {"Print 2 + 3 * 4, (2 + 3) * 4, -2 ^ 2, 2 ^ -1, 7 \\ 2 * 2, 10 Mod 4 + 1"}, "14 20 -4 0.5 1 3"},
    {"comparison below arithmetic, Not below comparison", {"Print 1 + 1 = 2, Not 1 = 2, Not 0"}, "True True -1"},
    {"logic on Booleans and numbers", {"Print True And False, True Or False, True Xor True, 12 And 10, 12 Or 3, 5 Xor 1"}, "False True False 8 15 4"},
    {"True is -1", {"Print CInt(True), True + 0, TypeName(True + True)"}, "-1 -1 Integer"},
    {"Empty as 0 and as text", {"Print e + 1, e & \"x\", TypeName(e + e), e = 0, e = \"\", Len(e)"}, "1 x Integer True True 0"},
    {"plus of texts concatenates", {"Print \"1\" + \"2\", \"1\" + 2, TypeName(\"1\" + 2), \"a\" & 1 & True"}, "12 3 Double a1True"},
    {"number against numeric text", {"Print 10 = \"10\", 9 < \"10\", \"9\" < \"10\", 5 < \"abc\""}, "True True False True"},
    {"Integer into Long into Double", {"a = 32767\nb = a + 1\nc = 2147483647\nd = c + 1\nPrint TypeName(a), TypeName(b), b, TypeName(d), d, TypeName(-(-32768)), TypeName(300 * 300)"}, "Integer Long 32768 Double 2147483648 Long Long"},
    {"literal kinds", {"Print TypeName(1), TypeName(40000), TypeName(3000000000), TypeName(1.5), TypeName(&HFF), &HFFFF, &HFFFF&, TypeName(1E3)"}, "Integer Long Double Double Integer -1 65535 Double"},
    {"division and integer division", {"Print 7 / 2, TypeName(6 / 3), 7.5 \\ 2, 8.5 \\ 2, -7 \\ 2, -7 Mod 3, 5.5 Mod 3, TypeName(7 \\ 2), TypeName(\"7\" \\ 2)"}, "3.5 Double 4 4 -3 -1 0 Integer Long"},
    {"doubles as text", {"Print 0.1 + 0.2, 1E+20, 1.5E-07, 1 / 3, 100000 * 100000"}, "0.3 1E+20 1.5E-07 0.333333333333333 10000000000"},
    {"strings with doubled quotes", {"s = \"say \"\"hi\"\"\"\nPrint s, Len(s)"}, "say \"hi\" 8"},
    {"unary minus of Empty and text", {"Print -e, TypeName(-e), -\"3\", TypeName(-\"3\")"}, "0 Integer -3 Double"},
    {"Not of Long and Double", {"Print Not 70000, TypeName(Not 70000), Not 1.6"}, "-70001 Long -3"},
    {"condition from text", {"If \"True\" Then Print \"t\"\nIf \"0\" Then Print \"x\" Else Print \"f\""}, "t|f"},
};

// The parentheses decide between reference and value. In inc (x) they make an expression, so x
// stays 1; in Call inc(x) they belong to the call, so x becomes 2. In add (1) + 2, 3 they only
// open the first argument, which is 3, and the sum is 6. A name first assigned inside a Sub stays
// local unless a global exists, so h is still Empty outside while g has changed.
const run_case kProcedures[] = {
    {"ByRef by default", {"Sub inc(n)\nn = n + 1\nEnd Sub\nx = 1\ninc x\nPrint x"}, "2"},
    {"ByVal copies", {"Sub inc(ByVal n)\nn = n + 1\nEnd Sub\nx = 1\ninc x\nPrint x"}, "1"},
    {"expression passed by value", {"Sub inc(n)\nn = n + 1\nEnd Sub\nx = 1\ninc x + 0\nPrint x"}, "1"},
    {"parenthesised statement argument by value", {"Sub inc(n)\nn = n + 1\nEnd Sub\nx = 1\ninc (x)\nPrint x\nCall inc(x)\nPrint x"}, "1|2"},
    {"parentheses opening the first argument", {"Sub add(a, b)\nPrint a + b\nEnd Sub\nadd (1) + 2, 3"}, "6"},
    {"ByRef in a function call", {"Function bump(n)\nn = n * 2\nbump = n\nEnd Function\nx = 3\ny = bump(x)\nPrint x, y"}, "6 6"},
    {"recursion to a thousand calls", {"Function depth(n)\nIf n > 1 Then depth = depth(n - 1) + 1 Else depth = 1\nEnd Function\nPrint depth(1000)"}, "1000"},
    {"recursion", {"Function fact(n)\nIf n <= 1 Then\nfact = 1\nElse\nfact = n * fact(n - 1)\nEnd If\nEnd Function\nPrint fact(10)"}, "3628800"},
    {"procedures hoisted", {"Print twice(4)\nFunction twice(v)\ntwice = v * 2\nEnd Function"}, "8"},
    {"locals shadow globals", {"x = 1\nSub s\nDim x\nx = 5\nEnd Sub\ns\nPrint x"}, "1"},
    {"undeclared name in a Sub is local unless global", {"g = 1\nSub s\ng = 2\nh = 3\nEnd Sub\ns\nPrint g, IsEmpty(h)"}, "2 True"},
    {"function without result is Empty", {"Function f\nEnd Function\nPrint TypeName(f)"}, "Empty"},
    {"function called as statement", {"Function f(a)\nPrint a\nf = 1\nEnd Function\nf 7\nCall f(8)"}, "7|8"},
};

// The texts of one row share variables and procedures. A second Dim does not clear the 4, so count
// reaches 5. A procedure is looked up when it is called, not when its caller is read: outer comes
// from the first text yet runs the second text's inner and prints 2. Option Explicit does not
// carry over, so b needs no Dim.
const run_case kTexts[] = {
    {"function of a first text called from a second", {"Function greet(n)\ngreet = \"hi \" & n\nEnd Function", "Print greet(\"you\")"}, "hi you"},
    {"variable declared again keeps its value", {"Dim count\ncount = 4", "Dim count\ncount = count + 1\nPrint count"}, "5"},
    {"procedure defined again replaces it", {"Sub say\nPrint \"old\"\nEnd Sub\nsay", "Sub say\nPrint \"new\"\nEnd Sub\nsay"}, "old|new"},
    {"earlier procedure sees the new one", {"Sub inner\nPrint 1\nEnd Sub\nSub outer\ninner\nEnd Sub", "Sub inner\nPrint 2\nEnd Sub\nouter"}, "2"},
    {"Option Explicit per text", {"Option Explicit\nDim a\na = 1", "b = 2\nPrint a + b"}, "3"},
};

// Positions count from 1 and are given from the start of the whole text, even when the search
// begins later: InStr from 4 in "abcabc" finds the c at 6. Replace with a start drops what lies
// before it, so "abcabc" from 3 gives "caBc". CInt rounds halves to even (2.5 to 2, 3.5 to 4),
// whereas Int goes down, so -1.5 gives -2. Hex follows the width of its argument: -1 is FFFF as an
// Integer and FFFFFFFF as a Long.
const run_case kBuiltins[] = {
    {"parts of texts", {"s = \"Harbelt\"\nPrint Len(s), Left(s, 3), Right(s, 4), Mid(s, 2, 3), Mid(s, 5), Mid(s, 20) = \"\""}, "7 Har belt arb elt True"},
    {"searches", {"Print InStr(\"abcabc\", \"c\"), InStr(4, \"abcabc\", \"c\"), InStr(\"abc\", \"C\"), InStr(1, \"abc\", \"C\", 1), InStr(\"abc\", \"\"), InStr(\"\", \"a\")"}, "3 6 0 3 1 0"},
    {"searches from the end", {"Print InStrRev(\"abcabc\", \"b\"), InStrRev(\"abcabc\", \"b\", 4), InStrRev(\"abc\", \"B\", -1, 1), InStrRev(\"abc\", \"x\")"}, "5 2 2 0"},
    {"case and blanks", {"Print LCase(\"AbC\") & UCase(\"xY\") & \"[\" & Trim(\"  a b  \") & \"][\" & LTrim(\" a \") & \"][\" & RTrim(\" a \") & \"]\""}, "abcXY[a b][a ][ a]"},
    {"Replace", {"Print Replace(\"a.b.c\", \".\", \"\\\"), Replace(\"aXbxc\", \"x\", \"-\", 1, -1, 1), Replace(\"abcabc\", \"b\", \"B\", 3), Replace(\"aaa\", \"a\", \"b\", 1, 2)"}, "a\\b\\c a-b-c caBc bba"},
    {"StrComp", {"Print StrComp(\"a\", \"b\"), StrComp(\"b\", \"a\"), StrComp(\"A\", \"a\"), StrComp(\"A\", \"a\", vbTextCompare)"}, "-1 1 -1 0"},
    {"Space, String, Chr, Asc", {"Print \"[\" & Space(3) & \"]\", String(3, \"xy\"), String(2, 65), Chr(72) & Chr(105), Asc(\"A\")"}, "[   ] xxx AA Hi 65"},
    {"Hex", {"Print Hex(255), Hex(-1), Hex(CLng(-1)), Hex(70000), Hex(e)"}, "FF FFFF FFFFFFFF 11170 0"},
    {"conversions", {"Print CStr(1.5), CInt(2.5), CInt(3.5), CLng(\"12\"), CDbl(\"1e2\"), CBool(\"false\"), CBool(2), TypeName(CLng(1))"}, "1.5 2 4 12 100 False True Long"},
    {"Int and Abs", {"Print Int(-1.5), Int(2.7), Abs(-3), TypeName(Abs(-32768)), Abs(\"-2.5\")"}, "-2 2 3 Long 2.5"},
    {"kinds", {"Print IsEmpty(e), IsNumeric(\"12\"), IsNumeric(\"1e5\"), IsNumeric(\"x\"), IsNumeric(\"\"), VarType(\"s\"), VarType(1), VarType(True), TypeName(1.5)"}, "True True True False False 8 2 11 Double"},
    {"constants", {"Print Len(vbCrLf), Asc(vbTab), vbYesNo + vbQuestion, vbYes, vbString, vbBoolean, Len(vbNullString)"}, "2 9 36 6 8 11 0"},
};

// EXPECT_EQ does not end the test, so the rows after a mismatch still run; the trace is what tells
// which row it was.
void check(const run_case& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(run(c.texts), c.output);
}

TEST(ScriptRun, Statements) {
  for (const run_case& c : kStatements) check(c);
}
TEST(ScriptRun, SelectCase) {
  for (const run_case& c : kSelect) check(c);
}
TEST(ScriptRun, Operators) {
  for (const run_case& c : kOperators) check(c);
}
TEST(ScriptRun, Procedures) {
  for (const run_case& c : kProcedures) check(c);
}
TEST(ScriptRun, TextsShareOneNamespace) {
  for (const run_case& c : kTexts) check(c);
}
TEST(ScriptRun, Builtins) {
  for (const run_case& c : kBuiltins) check(c);
}

// A method of the embedding with a ByRef position, as the named items have:
// it reads the variable and writes the next position back.
class position_names final : public hb::script::resolver {
 public:
  class next_position final : public hb::script::host_name {
   public:
    // Any count but one is refused with 450 before args[0] is read; 0 is returned once the
    // position has been written.
    int call(std::span<hb::script::argument> args, hb::script::value* result) override {
      if (args.size() != 1) return 450;
      // A reference and not a copy: the assignment below has to reach the script's variable when
      // the argument came by reference.
      hb::script::value& pos = *args[0].v;
      // A text counts as position 0, so its next position is 1. The value is read before pos is
      // overwritten.
      int32_t now = pos.type == hb::script::kind::string ? 0 : pos.i;
      pos = hb::script::value::long_(now + 1);
      // A caller that wants no result passes null. The text returned lets the script itself print
      // how its argument arrived.
      if (result) *result = hb::script::value::string(args[0].by_ref ? u"ref" : u"val");
      return 0;
    }
    int put(const hb::script::value&) override { return 450; }
  };
  // Names other than NextPos go on to print, without which the script would have no Print and
  // names.print.lines would stay empty. A new object for each lookup is enough, since
  // next_position keeps nothing between calls.
  std::shared_ptr<hb::script::host_name> find(std::u16string_view name) override {
    if (hb::script::equal_text(name, u"NextPos")) return std::make_shared<next_position>();
    return print.find(name);
  }
  hb::script::print_names print;
};

// pos goes from 1 to 2 in the function call and to 3 in the statement. The parenthesised statement
// and pos + 0 work on values, so pos stays 3 and the fourth line is "val 3". In walk the variable
// passes through two references, p and then NextPos; without both the loop would never reach 6.
TEST(ScriptRun, EmbeddingMethodsWriteByRefVariables) {
  position_names names;
  // The engine is given a pointer to names, which is declared first and so is destroyed after it.
  hb::script::engine engine(&names);
  hb::script::script_error error;
  ASSERT_TRUE(engine.execute(widen("Dim pos\npos = 1\nkind = NextPos(pos)\nPrint pos, kind\n"
                                   "NextPos pos\nPrint pos\nNextPos (pos)\nPrint pos\n"
                                   "Print NextPos(pos + 0), pos\n"
                                   "Sub walk(p)\nDo While p < 6\nNextPos p\nLoop\nEnd Sub\nwalk pos\nPrint pos"),
                             0, error))
      << narrow(error.description);
  std::string joined;
  // Here the bar follows each line, unlike in run, so the expected text ends with one.
  for (const auto& line : names.print.lines) joined += narrow(line) + "|";
  EXPECT_EQ(joined, "2 ref|3|3|val 3|6|");
}

// The sum is 100000 * 100001 / 2 = 5000050000, too large for a Long, hence Double. The text gains
// ten pieces: nine of five digits and a comma make 54, and "100000," adds 7, giving 61.
TEST(ScriptRun, LongLoopBuildsItsTextInPlace) {
  EXPECT_EQ(run({"t = 0: s = \"\"\nFor i = 1 To 100000\nt = t + i\nIf i Mod 10000 = 0 Then s = s & i & \",\"\nNext\n"
                 "Print t, TypeName(t), Len(s)"}),
            "5000050000 Double 61");
}

TEST(ScriptRun, DecodesUtf16AndCodePageFiles) {
  // The bytes FF FE mark little-endian UTF-16, so each ASCII character follows as its own byte and
  // then a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Print 1")) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(hb::script::decode_script(utf16), u"Print 1");
  // Without a mark the bytes C3 A9 are taken as UTF-8 and become the single character U+00E9, not
  // two.
  EXPECT_EQ(hb::script::decode_script("Print \"\xC3\xA9\""), u"Print \"\u00e9\"");
}

}  // namespace
