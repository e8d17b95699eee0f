// The installer's log: its name as found, the folders it may be given and
// the lines put into it.
#include "install_log.h"

#include <shlobj.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

constexpr char kLogName[] = "install.log";
constexpr char kMarker[] = "User Rights";
// An installer's log is small; a larger file is left alone.
constexpr DWORD kMaxLog = 64u << 20;

std::string folded(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The parts of an absolute path, lower case, "." and ".." resolved, the
// root first as one part: "x:" for a drive, "\\server\share" for a share,
// "\" for the machine's own root. The prefixes "\\?\", "\\?\UNC\" and
// "\\.\" name the same folders without them. False for a relative path, one
// whose ".." climbs above its root, or a share without its name.
bool path_parts(std::string path, std::vector<std::string>& parts) {
  for (char& c : path)
    if (c == '/') c = '\\';
  const std::string lower = folded(path);
  if (lower.rfind("\\\\?\\unc\\", 0) == 0)
    path = "\\\\" + path.substr(8);
  else if (lower.rfind("\\\\?\\", 0) == 0 || lower.rfind("\\\\.\\", 0) == 0)
    path = path.substr(4);
  parts.clear();
  size_t at = 0, root_parts = 1;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    if (path.size() > 2 && path[2] != '\\') return false;  // "c:x" is relative to the drive
    parts.push_back(folded(path.substr(0, 2)));
    at = 2;
  } else if (path.rfind("\\\\", 0) == 0) {
    parts.push_back("\\\\");
    at = 2;
    root_parts = 3;  // the server and the share belong to the root
  } else if (!path.empty() && path[0] == '\\') {
    parts.push_back("\\");
  } else {
    return false;
  }
  while (at < path.size()) {
    size_t end = path.find('\\', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.size() <= root_parts) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(folded(part));
  }
  if (parts.size() < root_parts) return false;
  if (root_parts == 3) {
    parts[0] += parts[1] + "\\" + parts[2];
    parts.erase(parts.begin() + 1, parts.begin() + 3);
  }
  return true;
}

// Whether a holds b or is b.
bool holds(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() > b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

std::vector<std::vector<std::string>> protected_folders(std::vector<std::string>& profiles) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> parts;
  char path[MAX_PATH] = {};
  if (GetWindowsDirectoryA(path, MAX_PATH) && path_parts(path, parts)) out.push_back(parts);
  if (GetSystemDirectoryA(path, MAX_PATH) && path_parts(path, parts)) out.push_back(parts);
  const int special[] = {CSIDL_PROGRAMS,         CSIDL_COMMON_PROGRAMS,  CSIDL_STARTMENU,
                         CSIDL_COMMON_STARTMENU, CSIDL_DESKTOPDIRECTORY, CSIDL_APPDATA,
                         CSIDL_PROGRAM_FILES,    CSIDL_PROFILE};
  for (int csidl : special)
    if (SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE) && path_parts(path, parts))
      out.push_back(parts);
  profiles.clear();
  if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROFILE, FALSE) && path_parts(path, parts) &&
      !parts.empty()) {
    parts.pop_back();
    profiles = parts;
  }
  return out;
}

bool read_file(const std::string& path, std::string& out) {
  out.clear();
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size <= kMaxLog;
  if (ok) {
    out.resize(size);
    DWORD got = 0;
    ok = size == 0 || (ReadFile(file, out.data(), size, &got, nullptr) && got == size);
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

std::string find_install_log(const std::string& folder) {
  // Opening a name finds it in any case; the listing tells which it is.
  std::string found;
  WIN32_FIND_DATAA data{};
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = data.cFileName;
    if (folded(name) == kLogName &&
        (found.empty() || name == kLogName || (found != kLogName && name < found)))
      found = name;
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return found;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool is_removable_folder(const std::string& folder, const std::string& installation) {
  // A line end in a registry value would add lines of its own to the log.
  for (char c : folder)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  // The values name the folders, and whoever can set them could name any:
  // only the installation's own folder, which no value gives, bounds them.
  std::vector<std::string> parts, own;
  if (!path_parts(installation, own) || !path_parts(folder, parts) || !holds(own, parts))
    return false;
  // The root and one level under it hold more than the product.
  if (parts.size() < 3) return false;
  std::vector<std::string> profiles;
  for (const auto& kept : protected_folders(profiles))
    if (holds(parts, kept)) return false;
  // Every user's profile, not only this one's.
  if (!profiles.empty() && holds(profiles, parts)) return parts.size() > profiles.size() + 1;
  return true;
}

std::string with_file_trees(const std::string& content, const std::string& lines) {
  size_t at = 0;
  // Only a line that begins with it: the words inside another line are no mark.
  while ((at = content.find(kMarker, at)) != std::string::npos && at > 0 && content[at - 1] != '\n')
    ++at;
  if (at == std::string::npos) return content + lines;
  return content.substr(0, at) + lines + content.substr(at);
}

namespace {

unsigned temporary_stamp() {
  return GetTickCount() ^ (GetCurrentProcessId() << 16);
}

std::string temporary_name(const std::string& log, unsigned stamp) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.new", stamp);
  return log + suffix;
}

// Creates a file of a name nobody used yet beside path (never through an
// old file or link of that name); its name in temporary.
HANDLE create_temporary(const std::string& path, std::string& temporary) {
  const unsigned stamp = temporary_stamp();
  for (unsigned i = 0; i < 100; ++i) {
    temporary = temporary_name(path, stamp + i);
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

std::string install_log_temporary(const std::string& log, unsigned attempt) {
  return temporary_name(log, temporary_stamp() + attempt);
}

bool mark_file_trees(const std::string& folder, const std::string& lines) {
  std::string name = find_install_log(folder);
  if (name.empty()) name = kLogName;
  const std::string log = folder + name;
  std::string content;
  if (!read_file(log, content)) return false;
  const std::string updated = with_file_trees(content, lines);
  std::string temporary;
  HANDLE file = create_temporary(log, temporary);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, updated.data(), static_cast<DWORD>(updated.size()), &written, nullptr) &&
      written == updated.size() && FlushFileBuffers(file);
  CloseHandle(file);
  if (ok && MoveFileExA(temporary.c_str(), log.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}
