// Errors of the resource compiler: every one names the script file and line.
#pragma once

#include <stdexcept>
#include <string>

namespace hb::rc {

struct Location {
  std::string file;
  int line = 0;
};

class CompileError : public std::runtime_error {
 public:
  CompileError(const Location& where, const std::string& message)
      : std::runtime_error(where.file + "(" + std::to_string(where.line) + "): error: " + message),
        where_(where) {}
  const Location& where() const { return where_; }

 private:
  Location where_;
};

}  // namespace hb::rc
