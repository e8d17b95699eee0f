// File-system operations by name: attributes, move, copy, delete, folders,
// temporary names, free space, full paths, the current and system folders.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <hb_testing.h>

#include "core/clock.h"
#include "core/file.h"
#include "core/path.h"
#include "core/root.h"
#include "core/utf.h"

namespace hb {
namespace {

// Carries out the platform's by-name file calls on POSIX ones. An entry point first turns the
// caller's name into a POSIX path, then checks what POSIX would let through, such as read-only
// files, held images and opens that deny deletion, and turns errno into a platform error. Moves,
// copies and delayed renames share helpers: move_file falls back on copy_file across file systems,
// and MoveFileExA queues pairs in a text file that HbApplyPendingRenames later replays. This lock
// guards the simulated free-space figures, the state that HbSimulateDiskFree writes and
// GetDiskFreeSpaceExA reads.
std::mutex g_disk_lock;
// Callers hold g_disk_lock for as long as they use the reference. The map is allocated once and
// never freed, so it stays usable while other statics are destroyed at exit.
std::map<std::string, ULONGLONG>& disk_simulations() {
  static auto* m = new std::map<std::string, ULONGLONG>;
  return *m;
}

// Two lines per entry: the source, then the target. An empty target line asks for the source to be
// deleted.
std::string pending_renames_path() { return windows_dir() + "/pending-renames.txt"; }

// Follows links, so a link to a folder counts as one; a name that cannot be looked at gives false.
bool is_dir(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// stat of a file name, found without case when it is missing as spelled;
// path becomes the name found.
bool stat_name(std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0) return true;
  // The search without case may change errno, so the error of the name as spelled is kept and put
  // back for the caller's fail_errno.
  int spelled_errno = errno;
  if (resolve_missing_case(path)) return ::stat(path.c_str(), &st) == 0;
  errno = spelled_errno;
  return false;
}

// rename() that refuses to replace an existing target.
int rename_noreplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
  // The kernel checks and renames in one step. EINVAL or ENOSYS means that the file system or
  // kernel lacks the flag, and only then does the code below take over; any other error, EEXIST
  // included, goes back to the caller.
  long rc = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1 /* RENAME_NOREPLACE */);
  if (rc == 0 || (errno != EINVAL && errno != ENOSYS)) return static_cast<int>(rc);
#endif
  if (::access(to.c_str(), F_OK) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// Works on the text alone: nothing has to exist and links are not resolved. From "/a/./b/../c/"
// the parts left are "a" and "c", giving "/a/c/". If the current folder cannot be read, the path
// comes back as it was.
std::string absolute_path(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    abs = std::string(cwd) + "/" + abs;
  }
  // Fold "." and ".." and doubled separators, keeping a trailing separator.
  bool trailing = abs.size() > 1 && abs.back() == '/';
  std::vector<std::string> parts;
  std::stringstream ss(abs);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to pop, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto& p : parts) out += "/" + p;
  // With no parts left the result is the root itself. One push serves both cases, so the root
  // never gets two separators.
  if (out.empty() || trailing) out.push_back('/');
  return out;
}

}  // namespace
}  // namespace hb

using namespace hb;

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  std::string path;
  if (!posix_path(lpFileName, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st{};
  if (!stat_name(path, st)) return fail_errno(INVALID_FILE_ATTRIBUTES, path);
  return attributes_of(path, st);
}

BOOL WINAPI GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  std::string path;
  if (!posix_path(lpFileName, path)) return FALSE;
  if (level != GetFileExInfoStandard || !info) return fail(ERROR_INVALID_PARAMETER, FALSE);
  struct stat st{};
  // Looks through a link at its target, so a dangling link fails here, while the folder search
  // still lists it.
  if (!stat_name(path, st)) return fail_errno(FALSE, path);
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  d->dwFileAttributes = attributes_of(path, st);
  // struct stat carries no creation time, so the last write time stands in for it, as in the
  // folder search.
  d->ftCreationTime = filetime_from_timespec(st.st_mtim);
  d->ftLastAccessTime = filetime_from_timespec(st.st_atim);
  d->ftLastWriteTime = filetime_from_timespec(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  // The 64-bit size is split in two halves: 5 GiB, 0x140000000, gives high 1 and low 0x40000000.
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD attrs) {
  std::string path;
  if (!file_path(lpFileName, path)) return FALSE;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return fail_errno(FALSE, path);
  mode_t mode = st.st_mode & 07777;
  // Read-only takes the write bit from everybody, but clearing it gives write back to the owner
  // alone: 0664 becomes 0444, and then 0644.
  mode = (attrs & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  if (::chmod(path.c_str(), mode) != 0) return fail_errno(FALSE, path);
  // Only these bits are stored beside the file. Read-only is left out because the mode already
  // holds it.
  DWORD stored = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NORMAL);
  ::setxattr(path.c_str(), "user.hb.attributes", &stored, sizeof stored, 0);
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  std::string path;
  if (!file_path(lpFileName, path)) return FALSE;
  struct stat st{};
  // lstat looks at the name itself, so a link is judged and deleted as a link, whatever it points
  // to.
  if (::lstat(path.c_str(), &st) != 0) return fail_errno(FALSE, path);
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED, FALSE);
  // unlink asks for write access to the folder, not the file, so the refusal to delete a read-only
  // file has to be made here. A link's own mode says nothing, hence the exception.
  if (!(st.st_mode & S_IWUSR) && !S_ISLNK(st.st_mode)) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (!S_ISLNK(st.st_mode) && image_held(path)) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (share_denies_delete(path)) return fail(ERROR_SHARING_VIOLATION, FALSE);
  if (::unlink(path.c_str()) != 0) return fail_errno(FALSE, path);
  return TRUE;
}

static BOOL copy_file(const std::string& from, const std::string& to, bool fail_if_exists) {
  // Other opens may read or delete the source during the copy, but the share mode does not admit
  // writers.
  HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  struct stat st{};
  auto fin = handle_get_as<file_object>(in);
  ::fstat(fin->fd, &st);
  if (S_ISDIR(st.st_mode)) {
    CloseHandle(in);
    return fail(ERROR_ACCESS_DENIED, FALSE);
  }
  HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, fail_if_exists ? CREATE_NEW : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    // Closing the source may change the last error, so the reason the target failed to open is
    // saved first.
    DWORD e = GetLastError();
    CloseHandle(in);
    return fail(e, FALSE);
  }
  auto fout = handle_get_as<file_object>(out);
  char buf[65536];
  BOOL ok = TRUE;
  for (;;) {
    ssize_t n = ::read(fin->fd, buf, sizeof buf);
    // A read interrupted by a signal has moved no data and is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = fail_errno(FALSE);
      break;
    }
    if (n == 0) break;
    DWORD written = 0;
    if (!WriteFile(out, buf, static_cast<DWORD>(n), &written, nullptr)) {
      ok = FALSE;
      break;
    }
  }
  if (ok) {
    // Set after the last write, which would otherwise move the modification time on. The mode also
    // comes last, through the open descriptor, so a read-only source does not hinder the writing.
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fout->fd, times);
    ::fchmod(fout->fd, st.st_mode & 07777);
  }
  // Saved before the closes and the unlink, which could replace the error that stopped the copy.
  DWORD e = GetLastError();
  CloseHandle(out);
  CloseHandle(in);
  // A copy that stopped midway leaves no partial target behind.
  if (!ok) ::unlink(to.c_str());
  SetLastError(ok ? ERROR_SUCCESS : e);
  return ok;
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  std::string from, to;
  if (!file_path(lpExistingFileName, from) || !file_path(lpNewFileName, to)) return FALSE;
  struct stat st{};
  // Overwriting a read-only target is refused up front. With bFailIfExists set, CREATE_NEW turns
  // down an existing target anyway.
  if (!bFailIfExists && ::stat(to.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
    return fail(ERROR_ACCESS_DENIED, FALSE);
  return copy_file(from, to, bFailIfExists != 0);
}

static BOOL move_file(const std::string& from, const std::string& spelled_to, DWORD flags) {
  struct stat st{};
  if (::lstat(from.c_str(), &st) != 0) return fail_errno(FALSE, from);
  // A target that differs from the file's own name only in case renames it
  // to that spelling; any other keeps the spelling of a name that exists.
  std::string to = resolve_case(spelled_to);
  struct stat same{};
  // The same device and inode mean that the name found is the file being moved. Moving "/a/File"
  // to "/a/FILE" finds "/a/File", so the last part is put back as the caller spelled it.
  if (to != spelled_to && ::lstat(to.c_str(), &same) == 0 && same.st_dev == st.st_dev && same.st_ino == st.st_ino) {
    std::string folder = dir_name(to);
    // A root folder is written as an empty string here, so that the join gives "/name" and not
    // "//name".
    to = folder.empty() ? base_name(spelled_to) : (folder == "/" ? "" : folder) + "/" + base_name(spelled_to);
  }
  if (share_denies_delete(from)) return fail(ERROR_SHARING_VIOLATION, FALSE);
  struct stat tst{};
  bool target_exists = ::lstat(to.c_str(), &tst) == 0;
  // A target that is the source itself skips these checks, since nothing else would be replaced.
  if (target_exists && !(st.st_dev == tst.st_dev && st.st_ino == tst.st_ino)) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return fail(ERROR_ALREADY_EXISTS, FALSE);
    if (S_ISDIR(tst.st_mode) || !(tst.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED, FALSE);
    if (!S_ISLNK(tst.st_mode) && image_held(to)) return fail(ERROR_ACCESS_DENIED, FALSE);
    if (share_denies_delete(to)) return fail(ERROR_SHARING_VIOLATION, FALSE);
  }
  // Without the replace flag the rename itself must refuse a target, because one may have appeared
  // since the check above.
  int rc = (flags & MOVEFILE_REPLACE_EXISTING) ? ::rename(from.c_str(), to.c_str()) : rename_noreplace(from, to);
  if (rc == 0) return TRUE;
  if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS, FALSE);
  // rename cannot cross file systems. A file may then be copied and its source removed if the
  // caller allows it; a folder fails with the error below.
  if (errno == EXDEV && !S_ISDIR(st.st_mode) && (flags & MOVEFILE_COPY_ALLOWED)) {
    if (!copy_file(from, to, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
    ::unlink(from.c_str());
    return TRUE;
  }
  return fail_errno(FALSE, to);
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  std::string from, to;
  // The target goes through posix_path rather than file_path, since move_file needs the caller's
  // spelling and does its own search without case.
  if (!file_path(lpExistingFileName, from) || !posix_path(lpNewFileName, to)) return FALSE;
  return move_file(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  std::string from, to;
  if (!file_path(lpExistingFileName, from)) return FALSE;
  if (lpNewFileName && !posix_path(lpNewFileName, to)) return FALSE;
  if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    // A line break ends a name in the list, so a name that contains one would shift every pair
    // after it. A delayed move is also a plain rename, so permission to copy is refused.
    if ((dwFlags & MOVEFILE_COPY_ALLOWED) || from.find('\n') != std::string::npos ||
        to.find('\n') != std::string::npos)
      return fail(ERROR_INVALID_PARAMETER, FALSE);
    std::ofstream f(pending_renames_path(), std::ios::app);
    // With no new name, to is still empty and the second line is blank, which asks for a deletion.
    f << from << '\n' << to << '\n';
    if (!f) return fail(ERROR_WRITE_FAULT, FALSE);
    return TRUE;
  }
  if (!lpNewFileName) return fail(ERROR_INVALID_PARAMETER, FALSE);
  return move_file(from, to, dwFlags);
}

// The replacement takes the replaced file's owner, mode and stored
// attributes, then its name: a file private to its owner stays private.
BOOL WINAPI ReplaceFileA(LPCSTR lpReplacedFileName, LPCSTR lpReplacementFileName,
                         LPCSTR lpBackupFileName, DWORD, LPVOID, LPVOID) {
  std::string to, from;
  if (!file_path(lpReplacedFileName, to) || !file_path(lpReplacementFileName, from)) return FALSE;
  if (lpBackupFileName) return fail(ERROR_INVALID_PARAMETER, FALSE);  // no backups here
  struct stat old{};
  if (::lstat(to.c_str(), &old) != 0) return fail_errno(FALSE, to);
  // Only a file is replaced: a link, a folder or a device has no access
  // of its own to hand on.
  if (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR) || image_held(to) || share_denies_delete(to))
    return fail(ERROR_UNABLE_TO_REMOVE_REPLACED, FALSE);
  // O_NOFOLLOW refuses a link as the replacement, and O_NONBLOCK keeps the open from waiting on a
  // pipe before fstat can reject it.
  const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail_errno(FALSE, from);
  struct stat fresh{};
  bool ok = ::fstat(fd, &fresh) == 0 && S_ISREG(fresh.st_mode);
  // The owner changes before the mode, because a change of owner can clear the set-user and
  // set-group bits that fchmod then restores.
  if (ok && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid))
    (void)::fchown(fd, old.st_uid, old.st_gid);  // only a privileged caller may
  ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0;
  DWORD stored = 0;
  // Copied only when the replaced file has a stored value of exactly this size; otherwise the
  // replacement keeps its own.
  if (ok && ::getxattr(to.c_str(), "user.hb.attributes", &stored, sizeof stored) == sizeof stored)
    ::fsetxattr(fd, "user.hb.attributes", &stored, sizeof stored, 0);
  ::close(fd);
  if (!ok) return fail(ERROR_ACCESS_DENIED, FALSE);
  // Owner, mode and attributes are in place by now, so the name never shows the new content with
  // the wrong access.
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT, FALSE);
  return TRUE;
}

int HbApplyPendingRenames(void) {
  std::ifstream f(pending_renames_path());
  std::string from, to;
  int applied = 0;
  // Entries run in the order they were queued. One that fails is not counted, and a last line
  // without its partner is ignored.
  while (std::getline(f, from) && std::getline(f, to)) {
    bool ok = to.empty() ? (is_dir(from) ? ::rmdir(from.c_str()) : ::unlink(from.c_str())) == 0
                         : ::rename(from.c_str(), to.c_str()) == 0;
    if (ok) ++applied;
  }
  ::unlink(pending_renames_path().c_str());
  return applied;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!file_path(lpPathName, path)) return FALSE;
  if (::mkdir(path.c_str(), 0755) != 0) {
    if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS, FALSE);
    // mkdir reports ENOENT when a parent folder is missing, which the platform calls a path not
    // found.
    if (errno == ENOENT) return fail(ERROR_PATH_NOT_FOUND, FALSE);
    return fail_errno(FALSE, path);
  }
  return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  std::string path;
  if (!file_path(lpPathName, path)) return FALSE;
  struct stat st{};
  // lstat keeps a link to a folder from passing as a folder.
  if (::lstat(path.c_str(), &st) != 0) return fail_errno(FALSE, path);
  if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY, FALSE);
  if (::rmdir(path.c_str()) != 0) return fail_errno(FALSE, path);
  return TRUE;
}

// The machine's temporary folder: TMP or TEMP as the platform looks them
// up, else the root's own "temp" folder.
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string dir;
  // TMP wins over TEMP, and a variable set to nothing counts as unset.
  for (const char* var : {"TMP", "TEMP"})
    if (const char* v = std::getenv(var); v && *v) {
      dir = backslashes_to_slashes(v);
      break;
    }
  if (dir.empty()) {
    dir = root_dir() + "/temp";
    ::mkdir(dir.c_str(), 0700);
  }
  if (dir.back() != '/') dir += '/';
  return copy_out(dir, lpBuffer, nBufferLength);
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  std::string dir;
  if (!file_path(lpPathName, dir)) return 0;
  if (!lpTempFileName) return fail(ERROR_INVALID_PARAMETER, 0u);
  // At most three characters of the prefix are used: "abcd" with number 0x1A2B gives
  // "abc1A2B.TMP".
  std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : "";
  if (dir.back() != '/') dir += '/';
  auto name_for = [&](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return dir + prefix + hex + ".TMP";
  };
  // A number chosen by the caller only forms the name: no file is created and nothing checks
  // whether one exists.
  if (uUnique != 0) {
    std::string name = name_for(uUnique);
    if (name.size() >= MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE, 0u);
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique & 0xFFFF;
  }
  if (!is_dir(dir)) return fail(ERROR_DIRECTORY, 0u);
  // Time and process id spread the starting points, so that callers seldom try the same names
  // first. The loop then goes once round all 16-bit values.
  UINT start = (static_cast<UINT>(clock_now_ms()) ^ static_cast<UINT>(::getpid())) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT n = (start + i) & 0xFFFF;
    // Zero is the call's failure result, so it cannot serve as a number.
    if (n == 0) continue;
    std::string name = name_for(n);
    if (name.size() >= MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE, 0u);
    // O_EXCL makes creation the test: of several callers trying one name, a single one gets it and
    // the others go on to the next number.
    int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    if (errno != EEXIST) return fail_errno(0u, name);
  }
  return fail(ERROR_FILE_EXISTS, 0u);
}

void HbSimulateDiskFree(LPCSTR prefix, ULONGLONG freeBytes) {
  std::lock_guard<std::mutex> g(g_disk_lock);
  // A null prefix drops all simulated figures and brings the real ones back.
  if (!prefix) {
    disk_simulations().clear();
    return;
  }
  disk_simulations()[backslashes_to_slashes(prefix)] = freeBytes;
}

BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeToCaller, PULARGE_INTEGER lpTotal,
                                PULARGE_INTEGER lpTotalFree) {
  std::string dir = ".";
  if (lpDirectoryName && !file_path(lpDirectoryName, dir)) return FALSE;
  struct statvfs vfs{};
  if (::statvfs(dir.c_str(), &vfs) != 0) return fail(ERROR_PATH_NOT_FOUND, FALSE);
  uint64_t total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  // f_bavail is what an ordinary caller may use; f_bfree also counts the blocks reserved for
  // privileged ones.
  uint64_t avail = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  uint64_t free_all = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
  {
    std::lock_guard<std::mutex> g(g_disk_lock);
    std::string abs = absolute_path(dir);
    size_t best = 0;
    for (auto& [prefix, bytes] : disk_simulations()) {
      std::string p = absolute_path(prefix);
      // The longest matching prefix wins: with figures for "/a" and "/a/b", a query for "/a/b/c"
      // takes the second. The total stays the real one.
      if (abs.compare(0, p.size(), p) == 0 && p.size() >= best) {
        best = p.size();
        avail = free_all = bytes;
      }
    }
  }
  if (lpFreeToCaller) lpFreeToCaller->QuadPart = avail;
  if (lpTotal) lpTotal->QuadPart = total;
  if (lpTotalFree) lpTotalFree->QuadPart = free_all;
  return TRUE;
}

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  std::string path;
  if (!posix_path(lpFileName, path)) return 0;
  std::string full = absolute_path(path);
  DWORD r = copy_out(full, lpBuffer, nBufferLength);
  // The file part points into the caller's buffer, so it is set only when the whole path fitted. A
  // path ending in a separator has no file part and gives null.
  if (lpFilePart && r < nBufferLength && lpBuffer) {
    size_t slash = full.rfind('/');
    *lpFilePart = (slash + 1 < full.size()) ? lpBuffer + slash + 1 : nullptr;
  }
  return r;
}

DWORD WINAPI GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
  std::string path;
  if (!file_path(lpszShortPath, path)) return 0;
  // Unlike GetFullPathNameA, this fails for a name that does not exist.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return fail_errno(DWORD(0), path);
  return copy_out(path, lpszLongPath, cchBuffer);
}

DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
  // No separate short names are kept, so the long name serves as both.
  return GetLongPathNameA(lpszLongPath, lpszShortPath, cchBuffer);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return fail_errno(DWORD(0));
  return copy_out(cwd, lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  std::string path;
  if (!file_path(lpPathName, path)) return FALSE;
  if (::chdir(path.c_str()) != 0) {
    // ENOENT does not tell which part is missing, so the parent is looked at: if it exists, only
    // the last name is absent. A bare name has the current folder as its parent.
    if (errno == ENOENT) return fail(is_dir(dir_name(path).empty() ? "." : dir_name(path)) ? ERROR_FILE_NOT_FOUND
                                                                                           : ERROR_PATH_NOT_FOUND,
                                     FALSE);
    if (errno == ENOTDIR) return fail(ERROR_DIRECTORY, FALSE);
    return fail_errno(FALSE, path);
  }
  return TRUE;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return copy_out(windows_dir(), lpBuffer, uSize); }

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return copy_out(windows_dir() + "/system32", lpBuffer, uSize);
}

// In characters: the length without the NUL, or the size needed with it.
UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  std::u16string dir = widen(windows_dir() + "/system32");
  // Equal sizes are still too small, as the NUL needs a place: 20 characters need uSize 21, and
  // with 20 the call returns 21 and writes nothing.
  if (!lpBuffer || uSize <= dir.size()) return static_cast<UINT>(dir.size() + 1);
  std::copy(dir.begin(), dir.end(), lpBuffer);
  lpBuffer[dir.size()] = 0;
  return static_cast<UINT>(dir.size());
}
