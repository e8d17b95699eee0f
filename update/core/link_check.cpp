// Names looked at without following a link: their kind from the folder's
// listing, folders reached through no link, and links removed themselves.
#include "update/core/link_check.h"

#include <windows.h>

#include "update/core/error_list.h"

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && is_separator(path.back())) path.pop_back();
  return path;
}

std::string last_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

name_kind kind_of(const std::string& given) {
  const std::string path = without_trailing_separators(given);
  const std::string name = last_name(path);
  // A listing takes wildcards as patterns: such a name cannot be looked up.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?") != std::string::npos)
    return name_kind::unknown;
  // The listing tells a link from what it points at.
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? name_kind::missing
                                                                          : name_kind::unknown;
  }
  FindClose(search);
  if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return name_kind::link;
  return found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? name_kind::folder : name_kind::file;
}

bool is_folder_without_links(const std::string& given) {
  const std::string path = without_trailing_separators(given);
  if (path.empty() || !is_separator(path[0])) return false;
  bool named = false;
  for (size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && !is_separator(path[end])) continue;
    // Each folder from the root down, as it stands.
    if (!is_separator(path[end - 1])) {
      if (kind_of(path.substr(0, end)) != name_kind::folder) return false;
      named = true;
    }
  }
  return named;
}

bool clear_link(const std::string& path) {
  switch (kind_of(path)) {
    case name_kind::missing:
    case name_kind::file: return true;
    case name_kind::link:
      if (!DeleteFileA(without_trailing_separators(path).c_str())) return false;
      report("Removed the link %s: nothing is written through it", path.c_str());
      return true;
    default: return false;
  }
}
