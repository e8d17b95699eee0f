// The system object's files and folders and its settings files.
#include <string>
#include <vector>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"
#include "update/version/version_info.h"

namespace {

// Deletes, inspects and appends to files, takes path texts apart, and reads and writes settings
// files through the Windows profile calls. DeletePath screens its path with deletable and passes
// it to delete_entry, which hands folders to delete_folder and is called back for their entries,
// so a tree goes from its leaves up. Failed deletes are not reported, and a folder that still
// holds something stays. The limit is MAX_PATH, 260, less the terminator.
constexpr size_t kMaxPath = 259;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

size_t last_separator(const std::string& path) {
  return path.find_last_of("\\/");
}

bool has_drive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// What a whole-tree delete may be pointed at: an absolute path below a root,
// without "." or ".." parts, which could name a parent or the root itself.
bool deletable(const std::string& path) {
  if (path.empty() || path.size() > kMaxPath) return false;
  // The check starts at the separator after a drive: index 2 in "C:\a", 0 in "\a". "C:a" and "a\b"
  // have no separator there and are refused, as they depend on the current folder.
  size_t start = 0;
  if (has_drive(path)) start = 2;
  if (start >= path.size() || !is_separator(path[start])) return false;
  bool named = false;
  size_t i = start;
  while (i < path.size()) {
    while (i < path.size() && is_separator(path[i])) ++i;
    size_t end = i;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string part = path.substr(i, end - i);
    if (part == "." || part == "..") return false;
    if (!part.empty()) named = true;
    i = end;
  }
  return named;
}

void delete_entry(const std::string& path, DWORD attributes);

// Every entry of the folder first, depth first, then the folder.
void delete_folder(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // Here continue goes on to FindNextFileA, so the search does not end. Entering these two
      // entries would lead back into this folder or up to its parent.
      if (name == "." || name == "..") continue;
      delete_entry(folder + "\\" + name, found.dwFileAttributes);
    } while (FindNextFileA(find, &found));
    // The search holds the folder open, so it must end before the folder can be removed.
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

// A link goes itself: what it points at is never entered.
void delete_entry(const std::string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // DeleteFileA fails on a link that is a folder; RemoveDirectoryA then takes the link alone.
    if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    delete_folder(path);
  } else {
    DeleteFileA(path.c_str());
  }
}

}  // namespace

void inst_system::DeletePath(const std::string& path) {
  report("DeletePath( %s )", path.c_str());
  std::string target = path;
  // FindFirstFileA does not accept a trailing separator. "C:\" becomes "C:" here, which deletable
  // then refuses.
  if (!target.empty() && is_separator(target.back())) target.pop_back();
  if (!deletable(target)) {
    report("DeletePath refused %s", path.c_str());
    return;
  }
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(target.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  FindClose(find);
  delete_entry(target, found.dwFileAttributes);
}

bool inst_system::IsFileExist(const std::string& path) {
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

std::string inst_system::GetDirectory(const std::string& path) {
  const std::string limited = path.substr(0, kMaxPath);
  // "C:\a\b.txt" gives "C:\a"; a text without a separator comes back whole, not empty.
  const size_t cut = last_separator(limited);
  return cut == std::string::npos ? limited : limited.substr(0, cut);
}

std::string inst_system::GetFileNameFromPath(const std::string& path) {
  const size_t cut = last_separator(path);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string inst_system::PathTrimExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  const size_t cut = last_separator(path);
  // A dot in a folder name is no extension: in "C:\a.b\c" the dot is at 4 and the last separator
  // at 6, so the path stays as it is.
  if (cut != std::string::npos && dot < cut) return path;
  return path.substr(0, dot);
}

std::string inst_system::StringMakeLower(const std::string& text) {
  std::string lower = text;
  if (!lower.empty()) CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
  return lower;
}

std::string inst_system::GetShortPath(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  // 0 means failure, as for a missing file, and a count of the buffer size or more means the name
  // did not fit. Both give the path back unchanged.
  if (n == 0 || n >= sizeof buffer) return path;
  return std::string(buffer, n);
}

std::string inst_system::GetFileVersion(const std::string& path) {
  return VersionInfo(path.c_str()).FileVersion();
}

std::string inst_system::GetFilePath(const std::string&) {
  return {};
}

// Text mode: every line end written as CR LF.
void inst_system::TextFileAppend(const std::string& path, const std::string& text) {
  std::string bytes;
  // A line end is added to the text, so "a" is written as a, CR, LF.
  for (char c : text + "\n") {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // OPEN_ALWAYS keeps an existing file but starts at its beginning; without this move the text
  // would overwrite what is there.
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

int32_t inst_system::GetProfileInt(const std::string& file, const std::string& section,
                                   const std::string& key, int32_t default_value) {
  return static_cast<int32_t>(
      GetPrivateProfileIntA(section.c_str(), key.c_str(), default_value, file.c_str()));
}

std::string inst_system::GetProfileString(const std::string& file, const std::string& section,
                                          const std::string& key,
                                          const std::string& default_value) {
  char buffer[255];
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(),
                                           buffer, sizeof buffer, file.c_str());
  // The count leaves out the terminator, so a value is cut to 254 characters at most.
  return std::string(buffer, n);
}

void inst_system::WriteProfileInt(const std::string& file, const std::string& section,
                                  const std::string& key, int32_t value) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), std::to_string(value).c_str(),
                             file.c_str());
}

void inst_system::WriteProfileString(const std::string& file, const std::string& section,
                                     const std::string& key, const std::string& value) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

void inst_system::DeleteProfileSection(const std::string& file, const std::string& section) {
  // A null key makes the call remove the whole section.
  WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
}
