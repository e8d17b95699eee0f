// Folders held open: the walk from the root that follows no link, the
// folder inside one that is plain, the listing and the deletions through
// the folder's handle.
#include "update/core/open_folder.h"

#include <hb_platform_ext.h>

#include <utility>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_separator(char c) {
  return c == '/' || c == '\\';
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
  std::vector<std::string> names;
  for (size_t at = 0; at < path.size();) {
    while (at < path.size() && is_separator(path[at])) ++at;
    size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end;
  }
  for (const std::string& name : names)
    if (name == "." || name == "..") return open_folder();
  // The folders on the way are passed through; only the last is listed.
  const auto access = [&](size_t step) {
    return step == names.size() ? FILE_LIST_DIRECTORY : FILE_TRAVERSE;
  };
  open_folder folder(CreateFileA("/", access(0), kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.is_open()) return open_folder();
  found = folder_found::opened;
  for (size_t step = 0; step < names.size(); ++step) {
    folder = folder.open_inside(names[step], true, access(step + 1), found);
    if (!folder.is_open()) return open_folder();
  }
  return folder;
}

open_folder open_folder::subfolder(const std::string& name, folder_found& found) const {
  return open_inside(name, false, FILE_LIST_DIRECTORY, found);
}

open_folder open_folder::at(const std::string& path, folder_found& found) {
  return checked(CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                 INVALID_HANDLE_VALUE, found);
}

open_folder open_folder::open_inside(const std::string& name, bool pass_mounts, DWORD access,
                                     folder_found& found) const {
  return checked(HbCreateFileInFolder(handle_, name.c_str(), access, kShareAll, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT),
                 pass_mounts ? INVALID_HANDLE_VALUE : handle_, found);
}

open_folder open_folder::checked(HANDLE handle, HANDLE parent, folder_found& found) {
  found = folder_found::refused;
  open_folder inside(handle);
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
  if (parent != INVALID_HANDLE_VALUE &&
      (mount_point || volume_of(inside.handle_) != volume_of(parent))) {
    found = folder_found::mounted;
    return open_folder();
  }
  found = folder_found::opened;
  return inside;
}

bool open_folder::identify(identity& id) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_, &info) || !HbGetFileOwner(handle_, &id.owner))
    return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index_high = info.nFileIndexHigh;
  id.index_low = info.nFileIndexLow;
  return true;
}

std::vector<open_folder::entry> open_folder::entries() const {
  std::vector<entry> found;
  // The names as the folder holds them: a name that is no UTF-8 would not
  // come back whole through a wide listing.
  WIN32_FIND_DATAA data{};
  HANDLE search = HbFindFirstFileInFolderA(handle_, "*", &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") found.push_back({name, data.dwFileAttributes});
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return found;
}

bool open_folder::delete_file(const std::string& name) const {
  return HbDeleteFileInFolder(handle_, name.c_str()) != FALSE;
}

bool open_folder::remove_folder(const std::string& name) const {
  return HbRemoveDirectoryInFolder(handle_, name.c_str()) != FALSE;
}
