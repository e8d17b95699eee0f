// SQL text the column filters share: quoted literals and like patterns
// with their apostrophes doubled (the wildcards stay as they are), and the
// joining of conditions.
#pragma once

#include <string>
#include <string_view>

// Appends text with each apostrophe doubled.
inline void append_sql_text(std::string& out, std::string_view text) {
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
}

// Appends "'<text>'", the text quoted.
inline void append_sql_literal(std::string& out, std::string_view text) {
  out.push_back('\'');
  append_sql_text(out, text);
  out.push_back('\'');
}
