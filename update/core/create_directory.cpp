// Creating a folder path one folder at a time.
#include <string>

#include <windows.h>

#include "update/core/text_helpers.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The root ("", "C:") is entered by no one and created by no one.
bool is_root(const std::string& prefix) { return prefix.empty() || prefix.back() == ':'; }

}  // namespace

bool create_directory(const char* path) {
  if (!path) return false;
  std::string walk(path);
  size_t end = 0;
  while (end <= walk.size()) {
    size_t next = end;
    while (next < walk.size() && !is_separator(walk[next])) ++next;
    std::string prefix = walk.substr(0, next);
    bool last_is_empty = next == end;
    if (!last_is_empty && !is_root(prefix) && !SetCurrentDirectoryA(prefix.c_str()) &&
        !CreateDirectoryA(prefix.c_str(), nullptr))
      return false;
    end = next + 1;
  }
  return true;
}
