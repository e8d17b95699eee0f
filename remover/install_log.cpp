// The installer's log: its name as found and the lines put into it.
#include "install_log.h"

#include <windows.h>

#include <cctype>
#include <cstdio>

namespace {

constexpr char kLogName[] = "install.log";
constexpr char kMarker[] = "User Rights";
// An installer's log is small; a larger file is left alone.
constexpr DWORD kMaxLog = 64u << 20;

std::string folded(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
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
