// FindFirstFileA / FindNextFileA: a folder's names matched against `*` and
// `?` without case, "." and ".." included as the platform lists them; the
// same search inside an open folder, through its handle.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <hb_platform_ext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "core/path.h"

namespace hb {
namespace {

class find_object : public kobject {
 public:
  ~find_object() override {
    if (folder >= 0) ::close(folder);
  }
  std::string dir;
  // A search inside an open folder looks at its names through it, whatever
  // dir names by now.
  int folder = -1;
  std::vector<std::string> names;
  size_t next = 0;
};

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool match(const char* p, const char* s) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      for (; *s; ++s)
        if (match(p, s)) return true;
      return match(p, s);
    }
    if (!*s) return false;
    if (*p != '?' && fold(*p) != fold(*s)) return false;
    ++p, ++s;
  }
  return *s == 0;
}

}  // namespace

// "*.*" matches names without a dot too, as on the platform.
bool wildcard_match(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (match(pattern.c_str(), name.c_str())) return true;
  if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return match(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

namespace {

bool fill(const find_object& f, const std::string& name, WIN32_FIND_DATAA* data) {
  const std::string& dir = f.dir;
  std::string full = dir == "/" ? "/" + name : dir + "/" + name;
  // A symbolic link is listed as a reparse point with its target's
  // attributes (none when it dangles), so that a walk can leave it
  // unfollowed.
  struct stat st{};
  const int at = f.folder >= 0 ? f.folder : AT_FDCWD;
  const char* looked_at = f.folder >= 0 ? name.c_str() : full.c_str();
  if (::fstatat(at, looked_at, &st, AT_SYMLINK_NOFOLLOW) != 0 || name.size() >= MAX_PATH)
    return false;
  const bool link = S_ISLNK(st.st_mode);
  const bool dangling = link && ::fstatat(at, looked_at, &st, 0) != 0;
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = dangling ? FILE_ATTRIBUTE_REPARSE_POINT : attributes_of(full, st);
  if (link) data->dwFileAttributes = (data->dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
  data->ftCreationTime = filetime_from_timespec(st.st_mtim);
  data->ftLastAccessTime = filetime_from_timespec(st.st_atim);
  data->ftLastWriteTime = filetime_from_timespec(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
  return true;
}

bool advance(find_object& f, WIN32_FIND_DATAA* data) {
  while (f.next < f.names.size())
    if (fill(f, f.names[f.next++], data)) return true;
  return false;
}

// The names of d that match pattern, ignoring case first as the platform
// lists them; closes d.
void list_matching(DIR* d, const std::string& pattern, find_object& f) {
  while (dirent* e = ::readdir(d))
    if (wildcard_match(pattern, e->d_name)) f.names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(f.names.begin(), f.names.end(), [](const std::string& a, const std::string& b) {
    int c = ::strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  });
}

// The search's handle, with its first entry in data.
HANDLE first_found(const std::shared_ptr<find_object>& f, WIN32_FIND_DATAA* data) {
  if (!advance(*f, data)) return fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  HANDLE h = handle_add(f);
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, INVALID_HANDLE_VALUE);
  return h;
}

}  // namespace
}  // namespace hb

using namespace hb;

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  std::string path;
  if (!posix_path(lpFileName, path)) return INVALID_HANDLE_VALUE;
  if (!lpFindFileData) return fail(ERROR_NOACCESS, INVALID_HANDLE_VALUE);
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.empty()) return fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  auto f = std::make_shared<find_object>();
  if (pattern.find_first_of("*?") == std::string::npos) {
    // One name: listed as the folder spells it.
    path = resolve_case(path);
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return fail_errno(INVALID_HANDLE_VALUE, path);
    f->dir = dir_name(path).empty() ? "." : dir_name(path);
    f->names.push_back(base_name(path));
  } else {
    dir = resolve_case(dir);
    f->dir = dir;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : win_error_from_errno(errno),
                        INVALID_HANDLE_VALUE);
    list_matching(d, pattern, *f);
  }
  return first_found(f, lpFindFileData);
}

HANDLE HbFindFirstFileInFolderA(HANDLE hFolder, LPCSTR lpPattern,
                                LPWIN32_FIND_DATAA lpFindFileData) {
  auto folder = handle_get_as<file_object>(hFolder);
  if (!folder) return fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
  if (!lpPattern || !*lpPattern || std::strpbrk(lpPattern, "/\\"))
    return fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
  if (!lpFindFileData) return fail(ERROR_NOACCESS, INVALID_HANDLE_VALUE);
  struct stat st {};
  if (::fstat(folder->fd, &st) != 0 || !S_ISDIR(st.st_mode))
    return fail(ERROR_DIRECTORY, INVALID_HANDLE_VALUE);
  auto f = std::make_shared<find_object>();
  f->dir = folder->path;
  // A descriptor of the search's own: the listing moves no offset of the
  // folder's handle, and the folder stays looked at after it is closed.
  f->folder = ::openat(folder->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f->folder < 0) return fail_errno(INVALID_HANDLE_VALUE);
  const int listing = ::dup(f->folder);
  DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!d) {
    if (listing >= 0) ::close(listing);
    return fail_errno(INVALID_HANDLE_VALUE);
  }
  list_matching(d, lpPattern, *f);
  return first_found(f, lpFindFileData);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto f = handle_get_as<find_object>(hFindFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpFindFileData) return fail(ERROR_NOACCESS, FALSE);
  if (!advance(*f, lpFindFileData)) return fail(ERROR_NO_MORE_FILES, FALSE);
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!handle_get_as<find_object>(hFindFile)) return fail(ERROR_INVALID_HANDLE, FALSE);
  handle_remove(hFindFile);
  return TRUE;
}
