// The lexer: a script text into tokens, each with its line and character
// position for error reports. Used by the parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <hbscript/value.h>

namespace hb::script {

enum class tok : uint8_t {
  name,       // a name or keyword; `key` holds it in lower case
  number,     // `number` holds the Integer, Long or Double
  string,     // `number` holds the String
  symbol,     // one of + - * / \ ^ & = < > <= >= <> ( ) , .  in `key`
  colon,      // ':' between statements on one line
  line_end,
  end,
  error,      // a text the lexer could not read: `number.i` the error, `text` its description
};

struct token {
  tok kind = tok::end;
  std::u16string key;
  std::u16string text;   // as written (names)
  value number;
  int line = 0;
  int column = 0;
};

// Ends the tokens with an error token where it meets a character or literal
// it cannot read or a literal outside the subset (dates, octal numbers), so
// that the parser reports the text's first error wherever it lies.
std::vector<token> lex(std::u16string_view text, int start_line);

}  // namespace hb::script
