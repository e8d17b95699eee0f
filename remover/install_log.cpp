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

// How the log was read: a link, a folder or a device of its name is
// not_a_file.
enum class log_read { read, missing, not_a_file, failed };

// Reads the log through one handle, opened without following a link, and
// looks at what was opened: a link, a folder or a device of the log's name
// is no log and is left alone.
log_read read_log(const std::string& path, std::string& out) {
  out.clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? log_read::missing : log_read::failed;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileInformationByHandle(file, &info) &&
                       !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
                       GetFileType(file) == FILE_TYPE_DISK;
  if (!regular) {
    CloseHandle(file);
    return log_read::not_a_file;
  }
  const DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size <= kMaxLog;
  if (ok) {
    out.resize(size);
    DWORD got = 0;
    ok = size == 0 || (ReadFile(file, out.data(), size, &got, nullptr) && got == size);
  }
  CloseHandle(file);
  return ok ? log_read::read : log_read::failed;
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
  if (at == std::string::npos) {
    // A last line without its line end keeps its own line.
    const bool ended = content.empty() || content.back() == '\n';
    return content + (ended ? "" : "\r\n") + lines;
  }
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

mark_result mark_file_trees(const std::string& folder, const std::string& lines) {
  std::string name = find_install_log(folder);
  if (name.empty()) name = kLogName;
  const std::string log = folder + name;
  std::string content;
  const log_read read = read_log(log, content);
  if (read == log_read::not_a_file) return mark_result::not_a_file;
  if (read == log_read::failed) return mark_result::failed;
  const std::string updated = with_file_trees(content, lines);
  std::string temporary;
  HANDLE file = create_temporary(log, temporary);
  if (file == INVALID_HANDLE_VALUE) return mark_result::failed;
  DWORD written = 0;
  bool ok = WriteFile(file, updated.data(), static_cast<DWORD>(updated.size()), &written, nullptr) &&
            written == updated.size() && FlushFileBuffers(file);
  CloseHandle(file);
  // The rewritten log keeps the old one's mode: a log private to its owner
  // stays private. One that was missing is made new.
  if (ok)
    ok = read == log_read::read
             ? ReplaceFileA(log.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)
             : MoveFileExA(temporary.c_str(), log.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (ok) return mark_result::marked;
  DeleteFileA(temporary.c_str());
  return mark_result::failed;
}
