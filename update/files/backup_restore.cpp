// Playing a backup back: every saved file written beside the installed one
// and queued to replace it, every file that did not exist queued for
// deletion. A record that does not hold together ends the restore.
#include <cstring>
#include <string>
#include <vector>

#include <setupapi.h>
#include <zlib.h>

#include "update/core/error_list.h"
#include "update/files/backup_internal.h"
#include "update/files/config_backup.h"
#include "update/files/copy_temporaries.h"

namespace {

// The most a restore unpacks for one file.
constexpr uint32_t kRestoreSizeMax = 256u << 20;
constexpr uint64_t kMostDeflateRatio = 1032;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Absolute, and without ".." parts that would climb out of where it names.
bool is_safe_path(const std::string& path) {
  const bool absolute = (!path.empty() && is_separator(path[0])) ||
                        (path.size() > 2 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                         is_separator(path[2]));
  if (!absolute) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

uint32_t bytes_left(HANDLE file) {
  const DWORD at = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  const DWORD size = GetFileSize(file, nullptr);
  return size > at ? size - at : 0;
}

bool read_bytes(HANDLE file, void* buffer, uint32_t size) {
  DWORD read = 0;
  return size == 0 || (ReadFile(file, buffer, size, &read, nullptr) && read == size);
}

// Reads the record's path; empty when it does not hold together.
std::string read_path(HANDLE file) {
  uint32_t length = 0;
  if (!read_u32(file, &length) || length == 0 || length > kBackupPathMax) return {};
  std::vector<char> bytes(length);
  if (!read_bytes(file, bytes.data(), length) || bytes[length - 1] != '\0' ||
      strlen(bytes.data()) != length - 1)
    return {};
  std::string path(bytes.data());
  return is_safe_path(path) ? path : std::string();
}

// Unpacks the saved content into path + ".tempo" and queues it over path.
bool restore_file(backup_state& state, const std::string& path) {
  const char* name = path.c_str();
  uint32_t size = 0, packed = 0;
  if (!read_u32(state.file, &size) || size > kRestoreSizeMax) {
    report_critical("Error uncompressing file %s", name);
    return false;
  }
  std::vector<unsigned char> content;
  if (size > 0) {
    // The size is only believed as far as the packed bytes there can hold
    // it: no deflate stream unpacks to more than 1032 times its length.
    if (!read_u32(state.file, &packed) || packed > bytes_left(state.file) ||
        size > uint64_t{packed} * kMostDeflateRatio) {
      report_critical("Error uncompressing file %s", name);
      return false;
    }
    content.resize(size);
    std::vector<unsigned char> data(packed);
    uLongf unpacked = size;
    if (!read_bytes(state.file, data.data(), packed) ||
        uncompress(content.data(), &unpacked, data.data(), packed) != Z_OK || unpacked != size) {
      report_critical("Error uncompressing file %s", name);
      return false;
    }
  }
  const std::string tempo = path + ".tempo";
  // Made new, never written through an old file or link of that name.
  DeleteFileA(tempo.c_str());
  HANDLE out = CreateFileA(tempo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    report_critical("Can't open tempo file %s", tempo.c_str());
    return false;
  }
  DWORD written = 0;
  const bool whole = size == 0 || (WriteFile(out, content.data(), size, &written, nullptr) && written == size);
  CloseHandle(out);
  if (!whole) {
    DeleteFileA(tempo.c_str());
    report_critical("Error writing file %s", tempo.c_str());
    return false;
  }
  const size_t slash = path.find_last_of("/\\");
  const std::string folder = path.substr(0, slash);
  const std::string file = path.substr(slash + 1);
  SetupQueueCopyA(state.system_queue, nullptr, folder.c_str(), (file + ".tempo").c_str(),
                  "Quellor Update File", nullptr, folder.c_str(), file.c_str(), SP_COPY_DELETESOURCE);
  return true;
}

}  // namespace

void restore_all() {
  // A copy cut short left its temporary beside the file it was to replace.
  remove_interrupted_copies();
  backup_state& state = the_backup();
  if (!state.open || !state.file || !state.system_queue) return;
  for (;;) {
    uint32_t tag = 0;
    if (!read_u32(state.file, &tag) || tag == 0) return;
    const std::string path = tag == 1 ? read_path(state.file) : std::string();
    uint32_t exists = 0;
    if (path.empty() || !read_u32(state.file, &exists) || exists > 1) {
      report_critical("Error uncompressing file %s", path.empty() ? state.path.c_str() : path.c_str());
      return;
    }
    if (!exists) {
      SetupQueueDeleteA(state.system_queue, path.c_str(), nullptr);
      continue;
    }
    if (!restore_file(state, path)) return;
  }
}
