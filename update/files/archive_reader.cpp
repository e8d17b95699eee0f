// Archives indexed once for the file task queue, and the entry checks.
#include <cctype>
#include <vector>

#include "update/core/archive_file.h"
#include "update/files/files_internal.h"

namespace {

// unzLocateFile's rule for case 2 folds ASCII letters only.
std::string fold(const char* name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

constexpr unsigned kUnixHost = 3;
constexpr unsigned long kTypeMask = 0170000;
constexpr unsigned long kLinkType = 0120000;

}  // namespace

bool archive_reader::open(const std::string& path) {
  if (file_ && path == path_) return true;
  close();
  file_ = open_archive(path.c_str());
  if (!file_) return false;
  path_ = path;
  std::vector<char> name(65536);
  for (int at = unzGoToFirstFile(file_); at == UNZ_OK; at = unzGoToNextFile(file_)) {
    unz_file_info info;
    unz64_file_pos pos;
    if (unzGetCurrentFileInfo(file_, &info, name.data(), static_cast<uLong>(name.size()), nullptr,
                              0, nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(file_, &pos) != UNZ_OK)
      break;
    index_.emplace(fold(name.data()), pos);
  }
  return true;
}

void archive_reader::close() {
  if (file_) unzClose(file_);
  file_ = nullptr;
  path_.clear();
  index_.clear();
}

bool archive_reader::locate(const std::string& name) {
  auto found = index_.find(fold(name.c_str()));
  return found != index_.end() && unzGoToFilePos64(file_, &found->second) == UNZ_OK;
}

std::string entry_last_part(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool is_file_entry(const std::string& name, const unz_file_info& info) {
  const std::string last = entry_last_part(name);
  if (last.empty() || last == "." || last == "..") return false;
  // A line end or another control character would be part of the file's
  // name, and of every log line that names it.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  // Unix archivers keep the file's mode in the high half.
  const bool unix_made = (info.version >> 8) == kUnixHost;
  return !(unix_made && ((info.external_fa >> 16) & kTypeMask) == kLinkType);
}
