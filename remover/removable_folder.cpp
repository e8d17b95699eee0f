// Which configuration folders the uninstall program may be given, compared
// by the real paths of the folders.
#include "removable_folder.h"

#include <shlobj.h>
#include <windows.h>

#include <vector>

namespace {

bool has_control_character(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// The real path of an existing folder named by an absolute path; "" when
// there is none. A relative path would be taken from the current folder.
std::string real_folder(const std::string& path) {
  if (path.empty() || (path[0] != '/' && path[0] != '\\')) return {};
  HANDLE folder =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  char real[MAX_PATH] = {};
  const bool is_folder = GetFileInformationByHandle(folder, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  const DWORD length = GetFinalPathNameByHandleA(folder, real, sizeof real, FILE_NAME_NORMALIZED);
  CloseHandle(folder);
  if (!is_folder || length == 0 || length >= sizeof real) return {};
  return real;
}

// Whether outer is inner or holds it; both real paths.
bool holds(const std::string& outer, const std::string& inner) {
  if (outer == "/") return true;
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
          inner[outer.size()] == '/');
}

// The named folders below the root.
size_t depth(const std::string& real) {
  size_t parts = 0;
  for (size_t i = 0; i < real.size(); ++i)
    if (real[i] == '/' && i + 1 < real.size() && real[i + 1] != '/') ++parts;
  return parts;
}

// A folder of the machine by its real path; one that is not made yet by
// the path that names it, so that a folder that would hold it is known.
std::string machine_folder(const std::string& path) {
  std::string real = real_folder(path);
  if (!real.empty() || path.empty() || (path[0] != '/' && path[0] != '\\')) return real;
  real = path;
  for (char& c : real)
    if (c == '\\') c = '/';
  while (real.size() > 1 && real.back() == '/') real.pop_back();
  return real;
}

std::string special_folder(int csidl) {
  char path[MAX_PATH] = {};
  return SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE) ? machine_folder(path)
                                                              : std::string();
}

std::vector<std::string> protected_folders() {
  std::vector<std::string> out;
  char path[MAX_PATH] = {};
  if (GetWindowsDirectoryA(path, MAX_PATH)) out.push_back(machine_folder(path));
  if (GetSystemDirectoryA(path, MAX_PATH)) out.push_back(machine_folder(path));
  for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU,
                    CSIDL_DESKTOPDIRECTORY, CSIDL_APPDATA, CSIDL_PROGRAM_FILES, CSIDL_PROFILE})
    out.push_back(special_folder(csidl));
  return out;
}

// The folder that holds the users' profiles; "" when unknown.
std::string profiles_folder() {
  const std::string profile = special_folder(CSIDL_PROFILE);
  const size_t slash = profile.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string() : profile.substr(0, slash);
}

}  // namespace

std::string removable_folder(const std::string& folder, const std::string& installation) {
  // A line end in a registry value would add lines of its own to the log.
  if (has_control_character(folder)) return {};
  // The values name the folders, and whoever can set them could name any:
  // only the installation's own folder, which no value gives, bounds them.
  // Both are compared as the file system finds them: a link inside the
  // installation, a ".." after one, or another spelling of a name leads
  // where the uninstall program would go, not where the text points.
  const std::string real = real_folder(folder), own = real_folder(installation);
  if (real.empty() || own.empty() || has_control_character(real) || !holds(own, real)) return {};
  // The root and one level under it hold more than the product.
  if (depth(real) < 2) return {};
  for (const std::string& kept : protected_folders())
    if (!kept.empty() && holds(real, kept)) return {};
  // Every user's profile, not only this one's.
  const std::string profiles = profiles_folder();
  if (!profiles.empty() && holds(profiles, real) && depth(real) <= depth(profiles) + 1) return {};
  return real;
}
