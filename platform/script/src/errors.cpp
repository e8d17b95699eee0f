// Error texts of the engine and the two error sources it reports.
#include "errors.h"

#include <hbscript/script_error.h>

#include "text_util.h"

namespace hb::script {

// Gives error numbers their texts and throws the faults that carry them. Compile-time and run-time
// numbers do not overlap, so one switch serves both. raise and raise_host_error throw a run_fault
// without a place, which run_block fills in and engine::run turns into a script_error. refuse
// throws a compile_fault that already has its place, because no statement exists yet to supply
// one.
std::u16string error_text(int number) {
  switch (number) {
    case kStopped: return u"Script stopped";
    case kInvalidCall: return u"Invalid procedure call or argument";
    case kOverflow: return u"Overflow";
    case kOutOfMemory: return u"Out of memory";
    case kDivisionByZero: return u"Division by zero";
    case kTypeMismatch: return u"Type mismatch";
    case kOutOfStack: return u"Out of stack space";
    case kNotDefined: return u"Sub or Function not defined";
    case kNoSuchMember: return u"Object doesn't support this property or method";
    case kWrongArguments: return u"Wrong number of arguments or invalid property assignment";
    case kUndefinedVariable: return u"Variable is undefined";
    case kIllegalAssignment: return u"Illegal assignment";
    case kSyntaxError: return u"Syntax error";
    case kExpectedOpenParen: return u"Expected '('";
    case kExpectedCloseParen: return u"Expected ')'";
    case kExpectedIdentifier: return u"Expected identifier";
    case kExpectedEquals: return u"Expected '='";
    case kExpectedIf: return u"Expected 'If'";
    case kExpectedTo: return u"Expected 'To'";
    case kExpectedEnd: return u"Expected 'End'";
    case kExpectedFunction: return u"Expected 'Function'";
    case kExpectedSub: return u"Expected 'Sub'";
    case kExpectedThen: return u"Expected 'Then'";
    case kExpectedWend: return u"Expected 'Wend'";
    case kExpectedLoop: return u"Expected 'Loop'";
    case kExpectedNext: return u"Expected 'Next'";
    case kExpectedCase: return u"Expected 'Case'";
    case kExpectedSelect: return u"Expected 'Select'";
    case kExpectedExpression: return u"Expected expression";
    case kExpectedStatement: return u"Expected statement";
    case kExpectedEndOfStatement: return u"Expected end of statement";
    case kExpectedWhileUntilOrEnd: return u"Expected 'While', 'Until' or end of statement";
    case kInvalidNumber: return u"Invalid number";
    case kInvalidCharacter: return u"Invalid character";
    case kUnterminatedString: return u"Unterminated string constant";
    case kInvalidExit: return u"Invalid 'exit' statement";
    case kNameRedefined: return u"Name redefined";
    case kParenthesesInSubCall: return u"Cannot use parentheses when calling a Sub";
    case kExpectedLiteral: return u"Expected literal constant";
    // Reached by numbers outside the two enums, for example one that an embedding's call returned
    // and call_host passed to raise.
    default: return u"Unknown runtime error";
  }
}

// The name is copied, so the view need not outlive the throw. With detail left empty, engine::run
// builds the text itself, such as "Type mismatch: 'x'".
void raise(int number, std::u16string_view name) {
  run_fault f;
  f.number = number;
  f.name = std::u16string(name);
  throw f;
}

// For constructs that are recognised but not supported. The number stays that of a plain syntax
// error; only the detail names the construct.
void refuse(int line, int column, std::u16string_view construct) {
  throw compile_fault{kSyntaxError, line, column,
                      u"Syntax error (not supported: " + std::u16string(construct) + u")"};
}

void raise_host_error(int number, std::u16string source, std::u16string description) {
  run_fault f;
  f.number = number;
  // With this set, engine::run takes the description as it stands, even an empty one, and does not
  // look up the number's text.
  f.host = true;
  f.host_source = std::move(source);
  f.host_description = std::move(description);
  throw f;
}

std::u16string script_error::source() const {
  // An embedding's error without a source of its own falls through to the engine's run-time
  // source.
  if (!host_source.empty()) return host_source;
  return runtime ? u"Microsoft VBScript runtime error" : u"Microsoft VBScript compilation error";
}

}  // namespace hb::script
