// Errors of the resource compiler: every one names the script file and line.
#pragma once

#include <stdexcept>
#include <string>

namespace hb::rc {

struct location {
  std::string file;
  int line = 0;
};

class compile_error : public std::runtime_error {
 public:
  compile_error(const location& where, const std::string& message)
      : std::runtime_error(where.file + "(" + std::to_string(where.line) + "): error: " + message),
        where_(where) {}
  const location& where() const { return where_; }

 private:
  location where_;
};

}  // namespace hb::rc
