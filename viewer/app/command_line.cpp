// The viewer's command line: the program's name skipped, the node key of
// "/entry:".
#include "app/command_line.h"

const char* skip_program_name(const char* line) {
  if (!line) return "";
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

std::string parse_entry(const std::string& text) {
  size_t at = text.find("/entry:");
  if (at == std::string::npos) return {};
  size_t open = text.find('"', at);
  if (open == std::string::npos) return {};
  size_t close = text.find('"', open + 1);
  // An opening quote without its closing one names no node.
  if (close == std::string::npos) return {};
  // The line of a program started from a shell is rebuilt from its
  // arguments, the quotes of an argument escaped: /entry:\"key\" names the
  // key as /entry:"key" does.
  if (text[open - 1] == '\\' && close > open + 1 && text[close - 1] == '\\') --close;
  return text.substr(open + 1, close - open - 1);
}
