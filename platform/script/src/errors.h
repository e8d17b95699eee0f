// The engine's error numbers and texts, and the faults that carry them out
// of the lexer, the parser and the evaluator to the engine's entry points.
#pragma once

#include <string>
#include <string_view>

namespace hb::script {

struct source_text;

// Compilation errors.
enum : int {
  kSyntaxError = 1002, kExpectedOpenParen = 1005, kExpectedCloseParen = 1006, kExpectedIdentifier = 1010,
  kExpectedEquals = 1011, kExpectedIf = 1012, kExpectedTo = 1013, kExpectedEnd = 1014, kExpectedFunction = 1015,
  kExpectedSub = 1016, kExpectedThen = 1017, kExpectedWend = 1018, kExpectedLoop = 1019, kExpectedNext = 1020,
  kExpectedCase = 1021, kExpectedSelect = 1022, kExpectedExpression = 1023, kExpectedStatement = 1024,
  kExpectedEndOfStatement = 1025, kExpectedWhileUntilOrEnd = 1028, kInvalidNumber = 1031,
  kInvalidCharacter = 1032, kUnterminatedString = 1033, kInvalidExit = 1039, kNameRedefined = 1041,
  kParenthesesInSubCall = 1044, kExpectedLiteral = 1045,
};
// Run-time errors.
enum : int {
  kStopped = 0, kInvalidCall = 5, kOverflow = 6, kOutOfMemory = 7, kDivisionByZero = 11, kTypeMismatch = 13,
  kOutOfStack = 28, kNotDefined = 35, kNoSuchMember = 438, kWrongArguments = 450, kUndefinedVariable = 500,
  kIllegalAssignment = 501,
};

// The error's text as the language reference gives it.
std::u16string error_text(int number);

// A compilation error at a place of the text; `detail` replaces the plain
// text when set ("Syntax error (not supported: Set)").
struct compile_fault {
  int number;
  int line;
  int column;
  std::u16string detail;
};

// A run-time error; the statement that failed adds its place on the way out.
struct run_fault {
  int number = 0;
  std::u16string name;   // the name the error is about, when there is one
  std::u16string detail;  // replaces the language's text when set
  bool placed = false;
  int line = 0;
  int column = 0;
  const source_text* source = nullptr;
  // An embedding's own error: its source and text replace the language's.
  bool host = false;
  std::u16string host_source;
  std::u16string host_description;
};

[[noreturn]] void raise(int number, std::u16string_view name = {});
[[noreturn]] void refuse(int line, int column, std::u16string_view construct);
// A count as decimal digits, for the texts of errors.
std::u16string ascii_number(size_t n);

}  // namespace hb::script
