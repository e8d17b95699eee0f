// A compilation or run-time error of a script, as the engine reports it to
// the embedding (the script host shows source, text, line and position).
#pragma once

#include <string>

namespace hb::script {

struct script_error {
  bool runtime = false;
  int number = 0;               // the language's error number (1002, 13, ...)
  std::u16string description;   // the error's text
  int line = 0;                 // zero-based, counted from the caller's first line
  int column = 0;               // zero-based character position in that line
  std::u16string line_text;     // the whole line, without its line end
  std::u16string host_source;   // set when the embedding raised the error itself

  // "Microsoft VBScript compilation error" or "... runtime error", or the
  // embedding's own source.
  std::u16string source() const;
};

}  // namespace hb::script
