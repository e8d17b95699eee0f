// Faulty scripts: each compilation and run-time error with its number,
// text, line, position and line text, and every construct the subset
// refuses by name.
#include <gtest/gtest.h>

#include <pthread.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../src/text_util.h"
#include "hb_waits.h"
#include "script_driver.h"

namespace {

using hb::script::narrow;
using hb::script::widen;

// Line and column count from zero, and a column may lie one past the last character: "x = 1 +" has
// 7 characters, and its missing operand is reported at column 7.
struct error_case {
  const char* script;
  int number;
  const char* description;
  int line;
  int column;
};

// Runs the texts in order through one engine, so a later text meets the names that earlier ones
// left, and returns the error of the first text that fails. Each text gets the same start_line.
// texts must not be empty, because the message for a run without errors reads its last element.
hb::script::script_error first_error(const std::vector<const char*>& texts, int start_line = 0,
                                     hb::script::resolver* names = nullptr) {
  hb::script::print_names print;
  hb::script::engine e(names ? names : &print);
  hb::script::script_error error;
  for (const char* t : texts)
    if (!e.execute(widen(t), start_line, error)) return error;
  ADD_FAILURE() << "no error in " << texts.back();
  return error;
}

// Uses a fresh engine and start_line 0, which makes the expected line an index into the script
// itself. runtime states the phase that must refuse the script: false for compilation, true for
// execution.
void check(const error_case& c, bool runtime) {
  SCOPED_TRACE(c.script);
  hb::script::script_error e = first_error({c.script});
  EXPECT_EQ(e.runtime, runtime);
  EXPECT_EQ(e.number, c.number);
  EXPECT_EQ(narrow(e.description), c.description);
  EXPECT_EQ(e.line, c.line);
  EXPECT_EQ(e.column, c.column);
}

const error_case kCompilation[] = {
    {"x = 1 +", 1023, "Expected expression", 0, 7},
    {"If x Then\nPrint 1", 1014, "Expected 'End'", 1, 7},
    {"If x\nEnd If", 1017, "Expected 'Then'", 0, 4},
    {"For i = 1 2\nNext", 1013, "Expected 'To'", 0, 10},
    {"For i 1 To 2\nNext", 1011, "Expected '='", 0, 6},
    {"For = 1 To 2\nNext", 1010, "Expected identifier", 0, 4},
    {"For i = 1 To 2\nPrint i", 1020, "Expected 'Next'", 1, 7},
    {"For i = 1 To 2\nNext i", 1025, "Expected end of statement", 1, 5},
    {"Do\nx = 1", 1019, "Expected 'Loop'", 1, 5},
    {"Do x\nLoop", 1028, "Expected 'While', 'Until' or end of statement", 0, 3},
    {"While True\nx = 1", 1018, "Expected 'Wend'", 1, 5},
    {"Select x\nEnd Select", 1021, "Expected 'Case'", 0, 7},
    {"Select Case 1\nx = 1\nEnd Select", 1021, "Expected 'Case'", 1, 0},
    {"Select Case x\nCase 1\nEnd Sub", 1022, "Expected 'Select'", 2, 4},
    {"Sub s\nEnd Function", 1016, "Expected 'Sub'", 1, 4},
    {"Function f\nEnd Sub", 1015, "Expected 'Function'", 1, 4},
    {"If x Then\nEnd Sub", 1012, "Expected 'If'", 1, 4},
    {"x = (1 + 2", 1006, "Expected ')'", 0, 10},
    {"Sub s x\nEnd Sub", 1005, "Expected '('", 0, 6},
    {"Print 1 2", 1025, "Expected end of statement", 0, 8},
    {"Exit Do", 1039, "Invalid 'exit' statement", 0, 0},
    {"Sub s\n  Exit Function\nEnd Sub", 1039, "Invalid 'exit' statement", 1, 2},
    {"Dim a, A", 1041, "Name redefined", 0, 7},
    {"Sub s\nEnd Sub\nFunction s\nEnd Function", 1041, "Name redefined", 2, 9},
    {"Sub s(a, a)\nEnd Sub", 1041, "Name redefined", 0, 9},
    {"Function f\nDim f\nEnd Function", 1041, "Name redefined", 1, 4},
    {"Sub s(a, b)\nEnd Sub\ns(1, 2)", 1044, "Cannot use parentheses when calling a Sub", 2, 1},
    {"Const c = x", 1045, "Expected literal constant", 0, 10},
    {"x = 1.5e", 1031, "Invalid number", 0, 4},
    {"x = &H", 1031, "Invalid number", 0, 4},
    {"x = $", 1032, "Invalid character", 0, 4},
    {"x = 1 _ y", 1032, "Invalid character", 0, 6},
    {"x = \"abc", 1033, "Unterminated string constant", 0, 4},
    {"Sub s\nSub t\nEnd Sub\nEnd Sub", 1002, "Syntax error", 1, 0},
    {"x = 1\nOption Explicit", 1002, "Syntax error", 1, 0},
    {"Loop", 1024, "Expected statement", 0, 0},
    {"= 1", 1024, "Expected statement", 0, 0},
    // The first error in the text wins, wherever the lexer or parser meets it.
    {"x = (\ny = $", 1023, "Expected expression", 0, 5},
};

// Refusals come from compilation and share the number 1002. The column points at the refused word
// or sign: 4 for New in "x = New Foo", 5 for the parenthesis in "Dim a(3)", 7 for the dot in "x =
// obj.Prop".
const error_case kRefused[] = {
    {"Set x = y", 1002, "Syntax error (not supported: Set)", 0, 0},
    {"x = New Foo", 1002, "Syntax error (not supported: New)", 0, 4},
    {"x = Nothing", 1002, "Syntax error (not supported: Nothing)", 0, 4},
    {"If x Is y Then x = 1", 1002, "Syntax error (not supported: Is)", 0, 5},
    {"x = Null", 1002, "Syntax error (not supported: Null)", 0, 4},
    {"Class C\nEnd Class", 1002, "Syntax error (not supported: Class)", 0, 0},
    {"With x\nEnd With", 1002, "Syntax error (not supported: With)", 0, 0},
    {"Property Get p\nEnd Property", 1002, "Syntax error (not supported: Property)", 0, 0},
    {"For Each v In c\nNext", 1002, "Syntax error (not supported: For Each)", 0, 4},
    {"Dim a(3)", 1002, "Syntax error (not supported: array)", 0, 5},
    {"ReDim a(2)", 1002, "Syntax error (not supported: ReDim)", 0, 0},
    {"Erase a", 1002, "Syntax error (not supported: Erase)", 0, 0},
    {"Dim a\nx = a(1)", 1002, "Syntax error (not supported: array index)", 1, 4},
    {"Sub s\nDim a\na(1) = 2\nEnd Sub", 1002, "Syntax error (not supported: array index)", 2, 1},
    {"On Error Resume Next", 1002, "Syntax error (not supported: On Error)", 0, 0},
    {"x = Err.Number", 1002, "Syntax error (not supported: Err)", 0, 4},
    {"x = &O17", 1002, "Syntax error (not supported: octal number)", 0, 4},
    {"x = #1/1/2000#", 1002, "Syntax error (not supported: date literal)", 0, 4},
    {"x = a Eqv b", 1002, "Syntax error (not supported: Eqv)", 0, 6},
    {"x = a Imp b", 1002, "Syntax error (not supported: Imp)", 0, 6},
    {"Execute \"x = 1\"", 1002, "Syntax error (not supported: Execute)", 0, 0},
    {"ExecuteGlobal \"x = 1\"", 1002, "Syntax error (not supported: ExecuteGlobal)", 0, 0},
    {"x = Eval(\"1\")", 1002, "Syntax error (not supported: Eval)", 0, 4},
    {"x = GetRef(\"s\")", 1002, "Syntax error (not supported: GetRef)", 0, 4},
    {"Randomize", 1002, "Syntax error (not supported: Randomize)", 0, 0},
    {"x = Rnd", 1002, "Syntax error (not supported: Rnd)", 0, 4},
    {"MsgBox \"hi\"", 1002, "Syntax error (not supported: MsgBox)", 0, 0},
    {"x = Now", 1002, "Syntax error (not supported: Now)", 0, 4},
    {"x = vbRed", 1002, "Syntax error (not supported: vbRed)", 0, 4},
    {"x = obj.Prop", 1002, "Syntax error (not supported: object member)", 0, 7},
};

// A run-time error is placed at the start of the failing statement, not at the operand: "  If i =
// 2 Then x = 1 / 0" gives column 16, where the inner assignment begins. CInt(40000) overflows
// because the 16-bit range ends at 32767. depth(1001) needs 1001 nested calls, one for each n down
// to 1, and is stopped with error 28.
const error_case kRuntime[] = {
    {"Print 1\nx = 1 / 0", 11, "Division by zero", 1, 0},
    {"x = 0 / 0", 6, "Overflow", 0, 0},
    {"x = CInt(40000)", 6, "Overflow", 0, 0},
    {"x = \"a\" * 2", 13, "Type mismatch", 0, 0},
    {"If \"maybe\" Then x = 1", 13, "Type mismatch", 0, 0},
    {"x = Left(\"a\", -1)", 5, "Invalid procedure call or argument", 0, 0},
    {"x = 1\nx = Space(100000000)", 7, "Out of memory", 1, 0},
    {"Sub s\n  s\nEnd Sub\ns", 28, "Out of stack space", 1, 2},
    {"Function depth(n)\nIf n > 1 Then depth = depth(n - 1) + 1 Else depth = 1\nEnd Function\nx = depth(1001)", 28,
     "Out of stack space", 1, 14},
    {"undefined_sub 1", 35, "Sub or Function not defined: 'undefined_sub'", 0, 0},
    {"Sub s(a)\nEnd Sub\ns", 450, "Wrong number of arguments or invalid property assignment: 's'", 2, 0},
    {"x = Len(1, 2)", 450, "Wrong number of arguments or invalid property assignment: 'Len'", 0, 0},
    {"Option Explicit\nDim a\na = 1\nb = 2", 500, "Variable is undefined: 'b'", 3, 0},
    {"Option Explicit\nSub s\n  y = 1\nEnd Sub\ns", 500, "Variable is undefined: 'y'", 2, 2},
    {"Const c = 1\nc = 2", 501, "Illegal assignment: 'c'", 1, 0},
    {"For i = 1 To 3\n  If i = 2 Then x = 1 / 0\nNext", 11, "Division by zero", 1, 16},
};

TEST(ScriptErrors, Compilation) {
  for (const error_case& c : kCompilation) check(c, false);
}

TEST(ScriptErrors, RefusedConstructsAreNamed) {
  for (const error_case& c : kRefused) check(c, false);
}

TEST(ScriptErrors, Runtime) {
  for (const error_case& c : kRuntime) check(c, true);
}

// A later text may declare a variable again and define a procedure again,
// but never give a name another kind, nor define a constant again.
TEST(ScriptErrors, LaterTextsKeepEachNamesKind) {
  const std::vector<std::vector<const char*>> cases = {
      {"Sub s\nEnd Sub", "Dim s"},
      {"Dim v", "Sub v\nEnd Sub"},
      {"Const c = 1", "Const c = 2"},
      {"Const c = 1", "Dim c"},
  };
  for (const auto& texts : cases) {
    SCOPED_TRACE(texts[1]);
    hb::script::script_error e = first_error(texts);
    EXPECT_EQ(e.number, 1041);
    const std::string second = texts[1];
    // Shows that the second text was refused and not the first: for "Dim v" followed by "Sub
    // v\nEnd Sub" the expected line is "Sub v". Without a line break find gives npos, and substr
    // then keeps the whole text.
    EXPECT_EQ(narrow(e.line_text), second.substr(0, second.find('\n')));
  }
}

// Nesting the evaluator could not walk within its stack is refused by name;
// the deepest accepted nesting runs.
TEST(ScriptErrors, NestingBeyondTheLimitsIsRefused) {
  // nested(2) builds "x = ((1))", so the value is 1 at whatever depth.
  auto nested = [](int levels) { return "x = " + std::string(size_t(levels), '(') + "1" + std::string(size_t(levels), ')'); };
  // chain(2) builds "x = 1 + 1 + 1". The value is one more than the number of operators, so a
  // printed result tells whether the whole chain was evaluated.
  auto chain = [](int operators) {
    std::string s = "x = 1";
    for (int i = 0; i < operators; ++i) s += " + 1";
    return s;
  };
  std::string blocks;
  // The blocks are all closed again below, so depth is the only thing left to refuse: 101 open
  // blocks against a limit of 100.
  for (int i = 0; i < 101; ++i) blocks += "If True Then\n";
  for (int i = 0; i < 101; ++i) blocks += "End If\n";
  const struct {
    std::string script;
    const char* description;
  } refused[] = {
      {nested(101), "Syntax error (not supported: nesting deeper than 100 levels)"},
      {chain(1000), "Syntax error (not supported: expressions deeper than 1000 operators)"},
      {blocks, "Syntax error (not supported: nesting deeper than 100 levels)"},
  };
  for (const auto& c : refused) {
    hb::script::script_error e = first_error({c.script.c_str()});
    EXPECT_EQ(e.number, 1002);
    EXPECT_EQ(narrow(e.description), c.description);
  }
  hb::script::print_names print;
  hb::script::engine engine(&print);
  hb::script::script_error error;
  // 100 parentheses and 999 operators are each one below the counts refused above. The second
  // assignment replaces the first, so Print shows 999 + 1 = 1000.
  EXPECT_TRUE(engine.execute(widen(nested(100) + "\n" + chain(999) + "\nPrint x"), 0, error))
      << narrow(error.description);
  // An assertion ends the test here, since reading lines[0] of an empty list would be undefined.
  ASSERT_EQ(print.lines.size(), 1u);
  EXPECT_EQ(narrow(print.lines[0]), "1000");
}

// On a thread with a small stack, recursion stops with Out of stack space
// before the stack runs out, also with a deep expression at every level.
TEST(ScriptErrors, RecursionStopsWithinASmallStack) {
  // Carries the outcome out of the thread. The test reads it after pthread_join, so it needs no
  // lock. ran starts as true, so a body that stored no outcome would fail the check below.
  struct run {
    hb::script::script_error error;
    bool ran = true;
    // Static, because pthread_create takes a plain function pointer; the run object arrives
    // through the void pointer.
    static void* body(void* self) {
      auto* r = static_cast<run*>(self);
      hb::script::print_names print;
      hb::script::engine engine(&print);
      // f has no end condition, so only a limit of the engine can stop it. The 300 additions
      // appended below stay under the accepted number of operators, so the text compiles, and they
      // wait for the inner call's result at each level.
      std::string script = "Function f(n)\n  f = f(n + 1)";
      for (int i = 0; i < 300; ++i) script += " + 1";
      script += "\nEnd Function\nx = f(1)";
      r->ran = engine.execute(widen(script), 0, r->error);
      return nullptr;
    }
  } r;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The size has to be set before pthread_create, which takes the attributes for the new thread
  // from attr.
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  // An assertion, because joining a thread that was not created is undefined.
  ASSERT_EQ(pthread_create(&thread, &attr, &run::body, &r), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.error.number, 28);
  EXPECT_EQ(r.error.line, 1);
}

TEST(ScriptErrors, LinesCountFromTheCallersFirstLineWithTheLineText) {
  // With a first line of 10, the script's second line is 11. "  y = (1 +" is 10 characters long,
  // so the missing operand is reported at column 10, and line_text leaves out the line break.
  hb::script::script_error e = first_error({"x = 1\n  y = (1 +\n"}, 10);
  EXPECT_EQ(e.line, 11);
  EXPECT_EQ(e.column, 10);
  EXPECT_EQ(narrow(e.line_text), "  y = (1 +");
  EXPECT_EQ(narrow(e.source()), "Microsoft VBScript compilation error");

  e = first_error({"Sub fail\n  x = 1 / 0\nEnd Sub", "\n\nfail"}, 5);
  EXPECT_TRUE(e.runtime);
  EXPECT_EQ(e.line, 6);  // the failing statement, in the text that defined it
  EXPECT_EQ(e.column, 2);
  EXPECT_EQ(narrow(e.line_text), "  x = 1 / 0");
  EXPECT_EQ(narrow(e.source()), "Microsoft VBScript runtime error");
}

TEST(ScriptErrors, FailedAppendLeavesTheVariable) {
  hb::script::print_names print;
  hb::script::engine engine(&print);
  hb::script::script_error error;
  // The last statement fails on its last operand, when s & a may already have been joined. Joining
  // in place would leave "xy" in s; the assignment must take effect only once the whole expression
  // has a value.
  EXPECT_FALSE(engine.execute(u"Option Explicit\nDim s, a\ns = \"x\": a = \"y\"\ns = s & a & missing", 0, error));
  EXPECT_EQ(error.number, 500);
  // The engine keeps what the statements before the failure did, so the next text can still print
  // s.
  EXPECT_TRUE(engine.execute(u"Print s", 0, error));
  ASSERT_EQ(print.lines.size(), 1u);
  EXPECT_EQ(narrow(print.lines[0]), "x");
}

TEST(ScriptErrors, TextThatDoesNotCompileAddsNothing) {
  hb::script::print_names print;
  hb::script::engine engine(&print);
  hb::script::script_error error;
  // Refused before any of it runs.
  EXPECT_FALSE(engine.execute(u"Print 1\nSet x = y", 0, error));
  // Print 1 stands before the faulty line, so an empty list shows that the whole text is compiled
  // before its first statement runs.
  EXPECT_TRUE(print.lines.empty());
  // s is complete before the fault on the third line, yet it must not enter the namespace.
  EXPECT_FALSE(engine.execute(u"Sub s\nEnd Sub\nx = (", 0, error));
  EXPECT_FALSE(error.runtime);
  // The call itself compiles, because a missing procedure is found only at run time; error 35 then
  // shows that s was not kept.
  EXPECT_FALSE(engine.execute(u"s", 0, error));
  EXPECT_TRUE(error.runtime);
  EXPECT_EQ(error.number, 35);
}

// An embedding's name that fails the way a named item does.
class failing_names final : public hb::script::resolver {
 public:
  class item final : public hb::script::host_name {
   public:
    // The engine makes this number the script's run-time error; an item that succeeds returns 0,
    // as ready_names does below.
    int call(std::span<hb::script::argument>, hb::script::value*) override { return 438; }
    int put(const hb::script::value&) override { return 438; }
  };
  // A null pointer says that the name is not the embedding's. The script's "Item" has to match
  // u"item", so the comparison ignores case.
  std::shared_ptr<hb::script::host_name> find(std::u16string_view name) override {
    return hb::script::equal_text(name, u"item") ? std::make_shared<item>() : nullptr;
  }
};

TEST(ScriptErrors, EmbeddingErrorsStopTheScript) {
  failing_names names;
  // A statement with arguments goes through call. The description quotes the name as the script
  // spells it, "Item", not as the resolver does.
  hb::script::script_error e = first_error({"x = 1\nItem 1, 2"}, 0, &names);
  EXPECT_EQ(e.number, 438);
  EXPECT_EQ(narrow(e.description), "Object doesn't support this property or method: 'Item'");
  EXPECT_EQ(e.line, 1);
  // An assignment goes through put instead, and must stop the script with the same number.
  e = first_error({"Item = 3"}, 0, &names);
  EXPECT_EQ(e.number, 438);
}

// Each way a script can hold strings: in globals, in the locals of a
// recursion, and in temporaries its expressions keep while they call.
TEST(ScriptErrors, ValuesPastTheMemoryBoundStopTheRunWithError7) {
  // 1 << 20 is 1,048,576, the number that the expected description spells out, so the two must
  // change together.
  constexpr size_t kBound = 1 << 20;
  // A character takes two bytes, so Space(100000) takes 200,000. Five levels of either recursion
  // fit the bound and a sixth would not, well before the 100 levels asked for. The last loop adds
  // 2,000 bytes a round, so it must stop by round 525, at 1,050,000 bytes.
  const struct {
    const char* script;
    int line;
  } cases[] = {
      {"a = Space(50000)\nb = a & a\nc = b & b\nPrint \"after\"", 2},
      {"Sub f(n)\n  Dim s\n  s = Space(100000)\n  If n > 0 Then f n - 1\nEnd Sub\nf 100", 2},
      {"Function f(n)\n  If n = 0 Then f = \"\" Else f = Space(100000) & f(n - 1)\nEnd Function\nx "
       "= f(100)",
       1},
      {"Do\n  s = s & Space(1000)\nLoop", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    hb::script::print_names print;
    hb::script::engine e(&print);
    e.set_memory_limit(kBound);
    hb::script::script_error error;
    ASSERT_FALSE(e.execute(widen(c.script), 0, error));
    EXPECT_EQ(error.number, 7);
    EXPECT_EQ(narrow(error.description),
              "Out of memory (the script's values would pass their bound of 1048576 bytes)");
    EXPECT_EQ(error.line, c.line);
    // A refused value must not stay counted once the run has ended.
    EXPECT_LE(e.memory_in_use(), kBound);
    EXPECT_TRUE(print.lines.empty());
  }
  // What the namespace keeps still counts in the next text; what it lets go
  // is free again.
  hb::script::print_names print;
  hb::script::engine e(&print);
  e.set_memory_limit(kBound);
  hb::script::script_error error;
  // The limit belongs to the engine and holds for the texts below too. The 300,000 characters take
  // 600,000 bytes, which stay in use after the run because a keeps them.
  ASSERT_TRUE(e.execute(u"a = Space(300000)", 0, error));
  EXPECT_GE(e.memory_in_use(), 600000u);
  // b would need a second 600,000 bytes beside those of a, 1,200,000 in all.
  EXPECT_FALSE(e.execute(u"b = a & \"\"", 0, error));
  // Assigning Empty releases the 600,000 bytes of a before b takes its 400,000.
  ASSERT_TRUE(e.execute(u"a = Empty\nb = Space(200000)\nPrint Len(b)", 0, error))
      << narrow(error.description);
  EXPECT_EQ(print.lines, std::vector<std::u16string>{u"200000"});
  EXPECT_EQ(hb::script::engine::kDefaultMemoryLimit, size_t(256) << 20);
}

// A name that tells the test the script runs, then lets it go on.
struct ready_names final : hb::script::resolver {
  // A promise can be fulfilled only once, so one ready_names serves a single run that calls Ready
  // a single time; the test makes a new one for each loop.
  std::promise<void> ready;
  struct item final : hb::script::host_name {
    // Refers to the promise inside the ready_names that made the item, which must therefore
    // outlive it.
    std::promise<void>& ready;
    explicit item(std::promise<void>& r) : ready(r) {}
    int call(std::span<hb::script::argument>, hb::script::value*) override {
      ready.set_value();
      return 0;
    }
    int put(const hb::script::value&) override { return 438; }
  };
  std::shared_ptr<hb::script::host_name> find(std::u16string_view name) override {
    return hb::script::equal_text(name, u"ready") ? std::make_shared<item>(ready) : nullptr;
  }
};

TEST(ScriptErrors, AnInterruptFromAnotherThreadStopsARunningLoop) {
  // The For loop would end after two rounds, but its body sets i back to 1, so Next never takes it
  // past 2. In the third text f is defined and not called.
  const char* const loops[] = {"Ready\nDo\nLoop", "Ready\nWhile True\nWend",
                               "Sub f()\n  f\nEnd Sub\nReady\nDo\n  x = x + 1\nLoop Until False",
                               "Ready\nFor i = 1 To 2\n  i = 1\nNext"};
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    ready_names names;
    hb::script::engine e(&names);
    hb::script::script_error error;
    // A loop the interrupt misses runs on: the run ends all the same.
    hbtest::wait_guard guard(hbtest::kWaitMs, "the end of a loop interrupted from another thread");
    // The future is taken on this thread, before the new one starts, and moved into the lambda.
    // Waiting for it puts the interrupt after the call of Ready, so the stop meets a script that
    // is already running.
    std::thread stopper([&, started = names.ready.get_future()]() mutable {
      EXPECT_TRUE(hbtest::ready_within(started, hbtest::kWaitMs, "the script running"));
      // Reached even when the wait above fails, since EXPECT_TRUE does not return, so execute
      // still gets its signal.
      e.set_interrupt(true);
    });
    EXPECT_FALSE(e.execute(widen(loop), 0, error));
    // A std::thread must be joined before it is destroyed, and the lambda uses e, which lives only
    // for this round.
    stopper.join();
    // Number 0 sets a stop apart from the script's own errors.
    EXPECT_EQ(error.number, 0);
    EXPECT_EQ(narrow(error.description), "Script stopped");
    // Taken back, the next text runs.
    e.set_interrupt(false);
    EXPECT_TRUE(e.execute(u"y = 1", 0, error));
  }
}

// A name that stops the script from inside its own call.
struct stopping_names final : hb::script::resolver {
  // The engine takes its resolver when it is built, so this pointer is filled in afterwards. That
  // has to happen before the first execute, because find copies it into the item.
  hb::script::engine* engine = nullptr;
  struct item final : hb::script::host_name {
    hb::script::engine* engine;
    explicit item(hb::script::engine* e) : engine(e) {}
    int call(std::span<hb::script::argument>, hb::script::value*) override {
      // Sets the flag on the very thread that is inside execute. The call returns 0, so the stop
      // comes from the flag and not from an error of the name.
      engine->set_interrupt(true);
      return 0;
    }
    int put(const hb::script::value&) override { return 438; }
  };
  std::shared_ptr<hb::script::host_name> find(std::u16string_view name) override {
    return hb::script::equal_text(name, u"halt") ? std::make_shared<item>(engine) : nullptr;
  }
};

TEST(ScriptErrors, AnInterruptFromInsideAnEmbeddingsCallEndsTheScriptThere) {
  stopping_names names;
  hb::script::engine e(&names);
  names.engine = &e;
  hb::script::script_error error;
  EXPECT_FALSE(e.execute(u"x = 1\nIf x = 1 Then Halt\nx = 2", 0, error));
  EXPECT_EQ(error.number, 0);
  EXPECT_EQ(error.line, 1);
  e.set_interrupt(false);
  ASSERT_TRUE(e.execute(u"y = x", 0, error));
  // y = 3 shares its line with Halt and must not run either: the stop takes effect between
  // statements, not between lines.
  EXPECT_FALSE(e.execute(u"Halt : y = 3", 0, error));
  e.set_interrupt(false);
  // The division by zero is a probe: the text succeeds only if x is still 1 and y still holds the
  // 1 copied from it.
  ASSERT_TRUE(e.execute(u"If x <> 1 Or y <> 1 Then z = 1 / 0", 0, error))
      << "nothing after the stop ran";
}

}  // namespace
