// Folders through their handles: what an opened object is, a folder's
// listing, and names opened, deleted and removed inside an open folder,
// so that a walk that holds each folder open is never led through a name
// changed behind it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <hb_platform_ext.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/file.h"
#include "core/path.h"
#include "core/utf.h"

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace hb {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::shared_ptr<file_object> file_of(HANDLE h) { return handle_get_as<file_object>(h); }

// The open folder of a handle; null (the error set) for another handle.
std::shared_ptr<file_object> folder_of(HANDLE h) {
  auto f = file_of(h);
  if (!f) return fail(ERROR_INVALID_HANDLE, nullptr);
  struct stat st{};
  if (::fstat(f->fd, &st) != 0 || !S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY, nullptr);
  return f;
}

// One name of a folder's entry, never a path.
bool single_name(const char* name) {
  if (!name || !*name || std::strlen(name) >= MAX_PATH) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return !std::strpbrk(name, "/\\");
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder's names, "." and ".." first, the others in byte order, as
// the platform lists a folder. Read through a descriptor of its own, so
// that the handle's offset stays where it is.
std::vector<std::string> names_in(int folder) {
  std::vector<std::string> names;
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = own < 0 ? nullptr : ::fdopendir(own);
  if (!listing) {
    if (own >= 0) ::close(own);
    return names;
  }
  while (dirent* entry = ::readdir(listing))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), {".", ".."});
  return names;
}

// The name as the platform finds it in the folder: as spelled when it is
// there, else the first name, in byte order, that equals it without case.
std::string name_in_folder(int folder, const std::string& name) {
  struct stat st{};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return name;
  for (const std::string& other : names_in(folder))
    if (other != "." && other != ".." && same_without_case(other, name)) return other;
  return name;
}

// Whether the opened folder is the root of a mount: a folder mounted over
// a name, here the platform's mounted folder (a reparse point).
bool mount_root(int fd, const struct stat& st) {
  struct statx x{};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &x) == 0 &&
      (x.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return x.stx_attributes & STATX_ATTR_MOUNT_ROOT;
  struct stat parent{};
  return ::fstatat(fd, "..", &parent, 0) == 0 && parent.st_dev != st.st_dev;
}

LONGLONG quad(const FILETIME& time) {
  return static_cast<LONGLONG>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

BOOL attribute_tag(file_object& f, FILE_ATTRIBUTE_TAG_INFO* info, DWORD size) {
  if (!info || size < sizeof *info) return fail(ERROR_BAD_LENGTH, FALSE);
  struct stat st{};
  if (::fstat(f.fd, &st) != 0) return fail_errno(FALSE);
  info->ReparseTag = 0;
  if (S_ISLNK(st.st_mode)) {
    info->FileAttributes = FILE_ATTRIBUTE_REPARSE_POINT;
    info->ReparseTag = IO_REPARSE_TAG_SYMLINK;
    return TRUE;
  }
  info->FileAttributes = attributes_of(f.path, st);
  // Opened without its reparse point followed, a mounted folder is the
  // mount point itself; otherwise the handle is on the mounted root.
  if (f.reparse_point_opened && S_ISDIR(st.st_mode) && mount_root(f.fd, st)) {
    info->FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    info->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
  }
  return TRUE;
}

// One entry at out (room bytes there); its length, or 0 when it does not
// fit. An entry that went meanwhile gives kGone.
constexpr DWORD kGone = ~DWORD(0);
DWORD fill_entry(file_object& folder, const std::string& name, char* out, DWORD room) {
  struct stat st{};
  if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return kGone;
  const std::u16string wide = widen(name);
  const DWORD name_bytes = static_cast<DWORD>(wide.size() * sizeof(char16_t));
  const DWORD length = (offsetof(FILE_FULL_DIR_INFO, FileName) + name_bytes + 7) & ~DWORD(7);
  if (length > room) return 0;
  std::memset(out, 0, length);
  auto* info = reinterpret_cast<FILE_FULL_DIR_INFO*>(out);
  // A link is listed as a reparse point with its target's attributes, as
  // the folder's search lists it, and never followed further.
  const bool link = S_ISLNK(st.st_mode);
  struct stat target = st;
  const bool dangling = link && ::fstatat(folder.fd, name.c_str(), &target, 0) != 0;
  info->FileAttributes = dangling ? FILE_ATTRIBUTE_REPARSE_POINT : attributes_of(joined(folder.path, name), target);
  if (link) {
    info->FileAttributes = (info->FileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    info->EaSize = IO_REPARSE_TAG_SYMLINK;
  }
  info->CreationTime.QuadPart = quad(filetime_from_timespec(st.st_mtim));
  info->LastAccessTime.QuadPart = quad(filetime_from_timespec(st.st_atim));
  info->LastWriteTime.QuadPart = quad(filetime_from_timespec(st.st_mtim));
  info->ChangeTime.QuadPart = quad(filetime_from_timespec(st.st_ctim));
  const LONGLONG size = S_ISREG(st.st_mode) ? st.st_size : 0;
  info->EndOfFile.QuadPart = size;
  info->AllocationSize.QuadPart = static_cast<LONGLONG>(st.st_blocks) * 512;
  info->FileNameLength = name_bytes;
  std::memcpy(info->FileName, wide.data(), name_bytes);
  return length;
}

BOOL folder_entries(file_object& folder, bool restart, void* buffer, DWORD size) {
  struct stat st{};
  if (::fstat(folder.fd, &st) != 0 || !S_ISDIR(st.st_mode)) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!buffer) return fail(ERROR_NOACCESS, FALSE);
  if (restart || !folder.listed) {
    folder.listing = names_in(folder.fd);
    folder.listing_next = 0;
    folder.listed = true;
  }
  char* out = static_cast<char*>(buffer);
  DWORD used = 0;
  FILE_FULL_DIR_INFO* last = nullptr;
  while (folder.listing_next < folder.listing.size()) {
    const DWORD length = fill_entry(folder, folder.listing[folder.listing_next], out + used, size - used);
    if (length == 0) break;
    ++folder.listing_next;
    if (length == kGone) continue;
    if (last) last->NextEntryOffset = static_cast<ULONG>(out + used - reinterpret_cast<char*>(last));
    last = reinterpret_cast<FILE_FULL_DIR_INFO*>(out + used);
    used += length;
  }
  if (last) return TRUE;
  return fail(folder.listing_next < folder.listing.size() ? ERROR_MORE_DATA : ERROR_NO_MORE_FILES, FALSE);
}

}  // namespace
}  // namespace hb

using namespace hb;

BOOL WINAPI GetFileInformationByHandleEx(HANDLE hFile, FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                         LPVOID lpFileInformation, DWORD dwBufferSize) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  switch (FileInformationClass) {
    case FileAttributeTagInfo:
      return attribute_tag(*f, static_cast<FILE_ATTRIBUTE_TAG_INFO*>(lpFileInformation), dwBufferSize);
    case FileFullDirectoryInfo:
    case FileFullDirectoryRestartInfo:
      return folder_entries(*f, FileInformationClass == FileFullDirectoryRestartInfo, lpFileInformation,
                            dwBufferSize);
    default: return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
}

HANDLE HbCreateFileInFolder(HANDLE hFolder, LPCSTR lpName, DWORD dwDesiredAccess, DWORD dwShareMode,
                            DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes) {
  auto folder = folder_of(hFolder);
  if (!folder) return INVALID_HANDLE_VALUE;
  if (!single_name(lpName)) return fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
  const std::string name = name_in_folder(folder->fd, lpName);
  return open_file_at(folder->fd, name, joined(folder->path, name), dwDesiredAccess, dwShareMode, nullptr,
                      dwCreationDisposition, dwFlagsAndAttributes);
}

BOOL HbDeleteFileInFolder(HANDLE hFolder, LPCSTR lpName) {
  auto folder = folder_of(hFolder);
  if (!folder) return FALSE;
  if (!single_name(lpName)) return fail(ERROR_INVALID_NAME, FALSE);
  const std::string name = name_in_folder(folder->fd, lpName);
  struct stat st{};
  if (::fstatat(folder->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail_errno(FALSE);
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED, FALSE);
  // A file's opens and images are found by the file itself, never by a
  // path that may name another by now; a link holds neither.
  if (!S_ISLNK(st.st_mode)) {
    if (!(st.st_mode & S_IWUSR) || image_held(st)) return fail(ERROR_ACCESS_DENIED, FALSE);
    if (!share_check_and_enter(st, DELETE, kShareAll, nullptr)) return fail(ERROR_SHARING_VIOLATION, FALSE);
  }
  if (::unlinkat(folder->fd, name.c_str(), 0) != 0) return fail_errno(FALSE);
  return TRUE;
}

BOOL HbGetFileOwner(HANDLE hFile, LPDWORD lpOwner) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpOwner) return fail(ERROR_NOACCESS, FALSE);
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) return fail_errno(FALSE);
  *lpOwner = static_cast<DWORD>(st.st_uid);
  return TRUE;
}

BOOL HbRemoveDirectoryInFolder(HANDLE hFolder, LPCSTR lpName) {
  auto folder = folder_of(hFolder);
  if (!folder) return FALSE;
  if (!single_name(lpName)) return fail(ERROR_INVALID_NAME, FALSE);
  const std::string name = name_in_folder(folder->fd, lpName);
  struct stat st{};
  if (::fstatat(folder->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return fail_errno(FALSE);
  if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY, FALSE);
  if (::unlinkat(folder->fd, name.c_str(), AT_REMOVEDIR) != 0)
    return fail_errno(FALSE);
  return TRUE;
}
