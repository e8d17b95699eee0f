// Folders held open: the walk from the root that follows no link, the
// folder inside one that is plain, the listing and the deletions through
// the folder's handle.
#include "update/core/open_folder.h"

#include <hb_platform_ext.h>

#include <utility>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kListing = 64 * 1024;

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

std::string narrow(const WCHAR* text, size_t units) {
  if (units == 0) return {};
  const int length = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
  std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0)
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), out.data(), length, nullptr, nullptr);
  return out;
}

DWORD volume_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) ? info.dwVolumeSerialNumber : 0;
}

}  // namespace

open_folder::~open_folder() {
  if (is_open()) CloseHandle(handle_);
}

open_folder::open_folder(open_folder&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

open_folder& open_folder::operator=(open_folder&& other) noexcept {
  if (this != &other) {
    if (is_open()) CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
  }
  return *this;
}

open_folder open_folder::walk(const std::string& path, folder_found& found) {
  found = folder_found::refused;
  if (path.empty() || !is_separator(path[0])) return open_folder();
  open_folder folder(CreateFileA("/", FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.is_open()) return open_folder();
  found = folder_found::opened;
  for (size_t at = 0; at < path.size();) {
    while (at < path.size() && is_separator(path[at])) ++at;
    size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string name = path.substr(at, end - at);
    at = end;
    if (name.empty()) continue;
    if (name == "." || name == "..") {
      found = folder_found::refused;
      return open_folder();
    }
    folder = folder.open_inside(name, true, found);
    if (!folder.is_open()) return open_folder();
  }
  return folder;
}

open_folder open_folder::subfolder(const std::string& name, folder_found& found) const {
  return open_inside(name, false, found);
}

open_folder open_folder::open_inside(const std::string& name, bool pass_mounts,
                                     folder_found& found) const {
  found = folder_found::refused;
  open_folder inside(HbCreateFileInFolder(handle_, name.c_str(), FILE_LIST_DIRECTORY, kShareAll,
                                          OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!inside.is_open()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) found = folder_found::missing;
    return open_folder();
  }
  // What was opened is what is looked at: a name changed since is not.
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(inside.handle_, FileAttributeTagInfo, &tag, sizeof tag) ||
      !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return open_folder();
  const bool mount_point =
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !mount_point) return open_folder();
  if (!pass_mounts && (mount_point || volume_of(inside.handle_) != volume_of(handle_))) {
    found = folder_found::mounted;
    return open_folder();
  }
  found = folder_found::opened;
  return inside;
}

std::vector<open_folder::entry> open_folder::entries() const {
  std::vector<entry> found;
  // FILE_FULL_DIR_INFO records hold 64-bit fields.
  std::vector<ULONGLONG> buffer(kListing / sizeof(ULONGLONG));
  FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(handle_, kind, buffer.data(), kListing)) {
    kind = FileFullDirectoryInfo;
    const char* at = reinterpret_cast<const char*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
      std::string name = narrow(info->FileName, info->FileNameLength / sizeof(WCHAR));
      if (name != "." && name != "..") found.push_back({std::move(name), info->FileAttributes});
      if (!info->NextEntryOffset) break;
      at += info->NextEntryOffset;
    }
  }
  return found;
}

bool open_folder::delete_file(const std::string& name) const {
  return HbDeleteFileInFolder(handle_, name.c_str()) != FALSE;
}

bool open_folder::remove_folder(const std::string& name) const {
  return HbRemoveDirectoryInFolder(handle_, name.c_str()) != FALSE;
}
