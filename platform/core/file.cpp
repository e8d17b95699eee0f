// CreateFileA and the operations on open files.
#include "core/file.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/path.h"
#include "core/security.h"
#include "core/shared.h"

namespace hb {
namespace {

// Each mask names the access bits that count as reading, writing or deleting, both for the share
// check and for a handle's can_read and can_write. GENERIC_ALL is in all three. An open whose bits
// fall in none of them, such as FILE_READ_ATTRIBUTES alone, joins no share check.
constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | GENERIC_EXECUTE;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteRights = DELETE | GENERIC_ALL;

// Attributes the file system cannot hold are kept in an extended attribute.
constexpr const char* kAttrName = "user.hb.attributes";
// The read-only and directory attributes are left out on purpose: attributes_of derives them from
// the file's mode, so a stored copy could contradict it.
constexpr DWORD kStoredAttrs = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NORMAL;

// Device and inode identify the file, so hard links and different spellings of a path meet in one
// share record.
std::string share_key(const struct stat& st) {
  return "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Callers must test the result: a null pointer is what they turn into ERROR_INVALID_HANDLE. The
// shared_ptr keeps the object, and so its descriptor, alive for the length of the call.
std::shared_ptr<file_object> file_of(HANDLE h) { return handle_get_as<file_object>(h); }

// The stored attributes of recently asked files, by identity: setting or
// removing the extended attribute changes a file's change time, so an entry
// with the file's current change time is still true, and asking for the
// attributes of a known file costs no more than its stat. Change times have
// the kernel's coarse resolution: only files unchanged for a second are
// kept, as any later change gives them a later time.
class stored_attributes_cache {
 public:
  static bool settled(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds are compared, so the age needed is between one and two seconds: a change time
    // of 100 is refused while the clock reads 101 and accepted from 102.
    return st.st_ctim.tv_sec < now.tv_sec - 1;
  }
  bool find(const struct stat& st, bool& have, DWORD& stored) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = entries_.find(key{st.st_dev, st.st_ino});
    // Both parts of the change time must match. A mismatch counts as a miss, and the stale entry
    // stays until remember overwrites it.
    if (it == entries_.end() || it->second.ctime_sec != st.st_ctim.tv_sec ||
        it->second.ctime_nsec != st.st_ctim.tv_nsec)
      return false;
    have = it->second.have;
    stored = it->second.stored;
    return true;
  }
  void remember(const struct stat& st, bool have, DWORD stored) {
    std::lock_guard<std::mutex> g(lock_);
    // A full table is emptied at once instead of evicting single entries. That bounds the memory
    // and loses nothing but time, since each entry can be read again from its file.
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_[key{st.st_dev, st.st_ino}] = entry{st.st_ctim.tv_sec, st.st_ctim.tv_nsec, have, stored};
  }

 private:
  static constexpr size_t kMaxEntries = 4096;
  struct key {
    dev_t dev;
    ino_t ino;
    bool operator==(const key& o) const { return dev == o.dev && ino == o.ino; }
  };
  struct key_hash {
    // Different files may share a hash value; operator== on both fields keeps their entries apart.
    size_t operator()(const key& k) const { return std::hash<uint64_t>()(k.ino * 31 + k.dev); }
  };
  struct entry {
    time_t ctime_sec;
    long ctime_nsec;
    bool have;
    DWORD stored;
  };
  // Guards entries_. It is taken separately by find and remember, so two threads may both miss on
  // a file and both store what they read.
  std::mutex lock_;
  std::unordered_map<key, entry, key_hash> entries_;
};

stored_attributes_cache& stored_attributes() {
  // Allocated once and never freed, so threads still running while the process exits can go on
  // using it.
  static auto* c = new stored_attributes_cache;
  return *c;
}

}  // namespace

// Merges what the mode says with the stored bits. A 0644 file with nothing stored gives ARCHIVE; a
// 0444 one gives READONLY and ARCHIVE. st must describe the file at path, because the cache is
// keyed by st while the extended attribute is read through path.
DWORD attributes_of(const std::string& path, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  DWORD stored = 0;
  bool have = false;
  if (!stored_attributes().find(st, have, stored)) {
    // Only a value of exactly four bytes counts; a missing attribute, an error or another size all
    // mean nothing is stored. That answer is cached as well, so files without the attribute are
    // also spared the second call.
    have = ::getxattr(path.c_str(), kAttrName, &stored, sizeof stored) == sizeof stored;
    if (!have) stored = 0;
    if (stored_attributes_cache::settled(st)) stored_attributes().remember(st, have, stored);
  }
  if (have) {
    a |= stored & kStoredAttrs;
  } else if (!S_ISDIR(st.st_mode)) {
    a |= FILE_ATTRIBUTE_ARCHIVE;
  }
  // NORMAL is valid only on its own. A file stored as NORMAL whose mode is 0444 therefore reports
  // READONLY alone.
  if (a & ~FILE_ATTRIBUTE_NORMAL) a &= ~FILE_ATTRIBUTE_NORMAL;
  // Reached by a writable file whose stored value holds none of the kept bits: zero is no valid
  // answer, so it becomes NORMAL.
  if (a == 0) a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  return a;
}

// Checks an open against the sums of all holders' counts, then enters it if record is given. The
// lock is held across both steps, so two processes cannot both pass the check and then enter
// conflicting opens.
bool share_check_and_enter(const struct stat& st, DWORD access, DWORD share, file_object* record) {
  bool r = access & kReadRights, w = access & kWriteRights, d = access & kDeleteRights;
  if (!r && !w && !d) return true;  // attribute-only opens take no part
  bool sr = share & FILE_SHARE_READ, sw = share & FILE_SHARE_WRITE, sd = share & FILE_SHARE_DELETE;
  std::string key = share_key(st);
  shared_lock g;
  int slot = shared_find(shared_kind::file_share, key);
  if (slot >= 0) {
    uint32_t acc_r = 0, acc_w = 0, acc_d = 0, deny_r = 0, deny_w = 0, deny_d = 0, images = 0;
    for (auto& h : shared_at(slot).holders) {
      acc_r += h.access_read, acc_w += h.access_write, acc_d += h.access_delete;
      deny_r += h.deny_read, deny_w += h.deny_write, deny_d += h.deny_delete;
      images += h.image;
    }
    // Conflicts are tested both ways: what this open wants against what others deny, and what it
    // denies against what others have. If a reader shares only reading, its record has access_read
    // 1, deny_write 1 and deny_delete 1; a later writer fails on deny_w, and a later reader that
    // shares nothing fails on acc_r.
    if ((r && deny_r) || (w && deny_w) || (d && deny_d) || (!sr && acc_r) || (!sw && acc_w) || (!sd && acc_d))
      return false;
    if (w && images) return false;  // writing over a mapped image would crash its users
  }
  // Without a record this was only a question, and the shared table stays unchanged.
  if (!record) return true;
  if (slot >= 0) {
    if (!shared_hold(slot)) return true;  // too many processes: left unchecked
  } else {
    slot = shared_create(shared_kind::file_share, key);
    // With no slot to be had, the open goes ahead unrecorded. share_slot stays -1, so the
    // destructor will not release anything.
    if (slot < 0) return true;
  }
  shared_holder* h = shared_hold(slot);  // find our record (count fixed below)
  if (!h) return true;
  // Two holds have been counted by now, one by the first shared_hold or by shared_create and one
  // by the call just above. Taking one back leaves one per open, which matches the single
  // shared_release in ~file_object.
  --h->count;
  uint16_t add[6] = {uint16_t(r), uint16_t(w), uint16_t(d), uint16_t(!sr), uint16_t(!sw), uint16_t(!sd)};
  h->access_read += add[0], h->access_write += add[1], h->access_delete += add[2];
  h->deny_read += add[3], h->deny_write += add[4], h->deny_delete += add[5];
  record->share_slot = slot;
  // The object keeps exactly what it added, so that its destructor can subtract the same amounts
  // even when this process has other opens of the file.
  std::memcpy(record->counts, add, sizeof add);
  return true;
}

bool share_denies_delete(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  // The probe shares everything itself, so only another open's deny_delete can make it fail. A
  // mapped image does not count here; image_held answers for that.
  return !share_check_and_enter(st, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr);
}

// Uses the same record as ordinary opens, which is how share_check_and_enter sees the image count
// and refuses writers. A result of -1 means that nothing is held, and image_hold_release accepts
// it.
int image_hold_enter(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return -1;
  std::string key = share_key(st);
  shared_lock g;
  int slot = shared_find(shared_kind::file_share, key);
  shared_holder* h = nullptr;
  if (slot >= 0) {
    h = shared_hold(slot);
  } else {
    slot = shared_create(shared_kind::file_share, key);
    if (slot >= 0) h = shared_hold(slot);
    if (h) --h->count;  // create counted this process once already
  }
  if (!h) return -1;
  ++h->image;
  return slot;
}

// The image count is lowered before shared_release gives up this process's hold, while the holder
// entry is certain to be there. Call it once for each successful image_hold_enter.
void image_hold_release(int slot) {
  if (slot < 0) return;
  shared_lock g;
  for (auto& h : shared_at(slot).holders)
    if (holder_is_me(h) && h.image > 0) {
      --h.image;
      break;
    }
  shared_release(slot);
}

bool image_held(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && image_held(st);
}

bool image_held(const struct stat& st) {
  shared_lock g;
  int slot = shared_find(shared_kind::file_share, share_key(st));
  if (slot < 0) return false;
  // Any holder counts, this process included.
  for (auto& h : shared_at(slot).holders)
    if (h.image) return true;
  return false;
}

// Undoes the open in order: share counts, then the hold on the slot, then the name if it was to be
// deleted, then the descriptor. Since it runs when the last shared_ptr goes, a call still using
// the object delays all of this.
file_object::~file_object() {
  if (share_slot >= 0) {
    shared_lock g;
    for (auto& h : shared_at(share_slot).holders) {
      if (!holder_is_me(h)) continue;
      h.access_read -= counts[0], h.access_write -= counts[1], h.access_delete -= counts[2];
      h.deny_read -= counts[3], h.deny_write -= counts[4], h.deny_delete -= counts[5];
    }
    shared_release(share_slot);
  }
  if (delete_on_close && !path.empty()) ::unlink(path.c_str());
  // Standard streams are wrapped with owns_fd false, so their descriptors outlive the handle.
  if (owns_fd && fd >= 0) ::close(fd);
}

}  // namespace hb

using namespace hb;

namespace {

// An access list that does not let everyone in keeps a new file to its
// owner: the layer has no other users to name.
bool private_descriptor(const SECURITY_ATTRIBUTES* attributes) {
  if (!attributes || !attributes->lpSecurityDescriptor) return false;
  const std::string dacl = describe_descriptor(attributes->lpSecurityDescriptor);
  // Private means there is an access list, it is not the null list that admits everybody, and no
  // entry names WD, the SDDL code for Everyone. "D:(A;;FA;;;BA)" is private and "D:(A;;FA;;;WD)"
  // is not; a list with no entries is private too.
  return dacl.rfind("D:", 0) == 0 && dacl != "D:NO_ACCESS_CONTROL" &&
         dacl.find(";;;WD)") == std::string::npos;
}

}  // namespace

namespace {

// A handle on a link itself, as the platform opens a reparse point it is
// told not to follow: it reads and writes nothing and says what it is.
HANDLE open_link_itself(int folder, const std::string& name, const std::string& path,
                        const std::string& error_path, DWORD disposition) {
  // A link can only be opened as it stands; dispositions that would replace or cut it are refused.
  if (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS)
    return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  const int fd = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail_errno(INVALID_HANDLE_VALUE, error_path);
  struct stat st{};
  // The name is looked at again through the descriptor, as it may have been given to something
  // else since the caller's stat.
  if (::fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  auto f = std::make_shared<file_object>();
  f->fd = fd;
  f->path = path;
  // can_read and can_write keep their default false, so ReadFile and WriteFile refuse this handle
  // before touching the O_PATH descriptor.
  f->reparse_point_opened = true;
  HANDLE h = handle_add(f);
  if (!h) return fail(ERROR_TOO_MANY_OPEN_FILES, INVALID_HANDLE_VALUE);
  SetLastError(ERROR_SUCCESS);
  return h;
}

}  // namespace

namespace hb {

// Looks at the name first, opens it, enters the share record and only then cuts the file, so an
// open refused for sharing leaves existing contents alone. Failures return INVALID_HANDLE_VALUE;
// once the file_object holds fd, its destructor closes it on every way out.
HANDLE open_file_at(int folder, const std::string& name, const std::string& path, DWORD dwDesiredAccess,
                    DWORD dwShareMode, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                    DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes) {
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
    return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  bool want_read = dwDesiredAccess & kReadRights;
  bool want_write = dwDesiredAccess & kWriteRights;
  // Append-only holds when FILE_APPEND_DATA comes without any broader write right. It becomes
  // O_APPEND, so each write lands at the end wherever the file pointer is.
  bool append_only = (dwDesiredAccess & FILE_APPEND_DATA) &&
                     !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
  if (dwCreationDisposition == TRUNCATE_EXISTING && !want_write)
    return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  // A reparse point (a link) named last is opened itself, never followed.
  const bool unfollowed = dwFlagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT;
  // A name missing in an open folder is a missing file, whatever its
  // folder's path names by now.
  const std::string error_path = folder == AT_FDCWD ? path : std::string();

  struct stat before{};
  bool existed = ::fstatat(folder, name.c_str(), &before, unfollowed ? AT_SYMLINK_NOFOLLOW : 0) == 0;
  // A file that is not there cannot be opened as it is: no second look.
  if (!existed && (errno == ENOENT || errno == ENOTDIR) &&
      (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING))
    return fail_errno(INVALID_HANDLE_VALUE, error_path);
  // Only an unfollowed lookup can report a link here, since fstatat otherwise describes the
  // target.
  if (existed && S_ISLNK(before.st_mode))
    return dwCreationDisposition == CREATE_NEW ? fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE)
                                               : open_link_itself(folder, name, path, error_path, dwCreationDisposition);
  if (existed && S_ISDIR(before.st_mode)) {
    if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || dwCreationDisposition != OPEN_EXISTING)
      return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  if (existed && dwCreationDisposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
  // Read-only files refuse writers (checked here: root ignores file modes).
  if (existed && want_write && !(before.st_mode & S_IWUSR) && !S_ISDIR(before.st_mode))
    return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);

  int flags = O_CLOEXEC | (unfollowed ? O_NOFOLLOW : 0);
  // A folder opened to pass through it alone needs no right to list it.
  constexpr DWORD kTraverseOnly = FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  // One bit beyond the three makes this an ordinary folder open: FILE_TRAVERSE with
  // FILE_LIST_DIRECTORY, for example, goes on to O_RDONLY.
  const bool traverse = (dwDesiredAccess & FILE_TRAVERSE) && !(dwDesiredAccess & ~kTraverseOnly);
  if (S_ISDIR(before.st_mode) && existed && traverse) flags |= O_PATH | O_DIRECTORY;
  else if (S_ISDIR(before.st_mode) && existed) flags |= O_RDONLY | O_DIRECTORY;
  else if (want_read && want_write) flags |= O_RDWR;
  else if (want_write) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  if (append_only) flags |= O_APPEND;
  switch (dwCreationDisposition) {
    // O_EXCL makes the kernel refuse a file that appeared after the look above, so CREATE_NEW
    // never opens somebody else's.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // O_TRUNC is not used: cutting waits until the share check has passed.
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    default: break;
  }
  mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
  // The mask narrows 0644 to 0600 and 0444 to 0400. The mode matters only when this open creates
  // the file.
  if (private_descriptor(lpSecurityAttributes)) mode &= 0600;
  // Opened without waiting, so that a FIFO planted under a file's name
  // cannot hold the caller until another process opens its other end.
  int fd = ::openat(folder, name.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) {
    // A socket, or a FIFO that nobody reads.
    const bool device = existed && (S_ISCHR(before.st_mode) || S_ISBLK(before.st_mode));
    if (errno == ENXIO && !device) return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    return fail_errno(INVALID_HANDLE_VALUE, error_path);
  }
  struct stat st{};
  ::fstat(fd, &st);
  // A FIFO or a socket is no file: each read or write on it would wait on
  // another process.
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  // Reads and writes of a file or device wait as they always did.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  auto f = std::make_shared<file_object>();
  f->fd = fd;
  f->path = path;
  f->can_read = want_read;
  f->can_write = want_write;
  f->reparse_point_opened = unfollowed;
  f->delete_on_close = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
  if (!share_check_and_enter(st, dwDesiredAccess, dwShareMode, f.get())) {
    // Cleared before f is destroyed; otherwise the refused open would delete by path a file that
    // others have open.
    f->delete_on_close = false;
    if (!existed) ::unlinkat(folder, name.c_str(), 0);
    return fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
  }
  // A device has no length to cut: it opens as the platform's NUL does.
  bool truncate = existed && S_ISREG(st.st_mode) &&
                  (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING);
  if (truncate && ::ftruncate(fd, 0) != 0) return fail_errno(INVALID_HANDLE_VALUE, error_path);
  if (!existed || dwCreationDisposition == CREATE_ALWAYS) {
    DWORD stored = dwFlagsAndAttributes & kStoredAttrs;
    if (stored) ::fsetxattr(fd, kAttrName, &stored, sizeof stored, 0);
  }
  HANDLE h = handle_add(f);
  if (!h) return fail(ERROR_TOO_MANY_OPEN_FILES, INVALID_HANDLE_VALUE);
  bool reports_existing = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  // Success sets the last error too: CREATE_ALWAYS and OPEN_ALWAYS tell the caller through
  // ERROR_ALREADY_EXISTS, beside a valid handle, that the file was there before.
  SetLastError(reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace hb

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE) {
  std::string path;
  if (!file_path(lpFileName, path)) return INVALID_HANDLE_VALUE;
  return open_file_at(AT_FDCWD, path, path, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                      dwCreationDisposition, dwFlagsAndAttributes);
}

// Short reads of a regular file are continued until n bytes or the end. At the end of the file the
// call still succeeds, with a count of 0, which is how callers recognise it.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD n, LPDWORD lpRead, LPOVERLAPPED) {
  if (lpRead) *lpRead = 0;
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!f->can_read) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (n > 0 && !lpBuffer) return fail(ERROR_NOACCESS, FALSE);
  struct stat st{};
  bool regular = ::fstat(f->fd, &st) == 0 && S_ISREG(st.st_mode);
  DWORD total = 0;
  while (total < n) {
    ssize_t got = ::read(f->fd, static_cast<char*>(lpBuffer) + total, n - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes that arrived before the error are still reported, although the call fails.
      if (lpRead) *lpRead = total;
      return fail_errno(FALSE);
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
    if (!regular) break;  // a pipe or console read gives what is there
  }
  if (lpRead) *lpRead = total;
  return TRUE;
}

// Repeats partial writes, so TRUE means all n bytes were taken. After an error, lpWritten tells
// how many went out before it.
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD n, LPDWORD lpWritten, LPOVERLAPPED) {
  if (lpWritten) *lpWritten = 0;
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!f->can_write) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (n > 0 && !lpBuffer) return fail(ERROR_NOACCESS, FALSE);
  DWORD total = 0;
  while (total < n) {
    ssize_t put = ::write(f->fd, static_cast<const char*>(lpBuffer) + total, n - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (lpWritten) *lpWritten = total;
      return fail_errno(FALSE);
    }
    total += static_cast<DWORD>(put);
  }
  if (lpWritten) *lpWritten = total;
  return TRUE;
}

// Turns each method into an absolute position, so a negative target is caught before the pointer
// moves. In a 100-byte file, FILE_END with -30 gives 70, while -130 gives -30 and fails with
// ERROR_NEGATIVE_SEEK. Positions past the end are allowed.
static bool seek(file_object& f, int64_t distance, DWORD method, int64_t& result) {
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) return fail(ERROR_INVALID_PARAMETER, false);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = ::lseek(f.fd, 0, SEEK_CUR);
  if (whence == SEEK_END) {
    struct stat st{};
    ::fstat(f.fd, &st);
    base = st.st_size;
  }
  if (base + distance < 0) return fail(ERROR_NEGATIVE_SEEK, false);
  off_t r = ::lseek(f.fd, base + distance, SEEK_SET);
  if (r < 0) return fail_errno(false);
  result = r;
  return true;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistance, PLONG lpDistanceHigh, DWORD dwMoveMethod) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
  // With a high half, the low one is taken as unsigned so its sign cannot spill over: high 1 and
  // low -1 make 0x1FFFFFFFF. Without it, lDistance is a signed 32-bit distance.
  int64_t distance = lpDistanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceHigh)) << 32) |
                                                           static_cast<uint32_t>(lDistance))
                                    : lDistance;
  int64_t result;
  if (!seek(*f, distance, dwMoveMethod, result)) return INVALID_SET_FILE_POINTER;
  // 0xFFFFFFFF is the failure value, so 0xFFFFFFFE is the largest position that can be returned
  // without a high half.
  if (!lpDistanceHigh && result > 0xFFFFFFFELL) return fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  if (lpDistanceHigh) *lpDistanceHigh = static_cast<LONG>(result >> 32);
  // With a high half, a low half of 0xFFFFFFFF is a valid result; a cleared last error tells it
  // from failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(result);
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER distance, PLARGE_INTEGER lpNew, DWORD dwMoveMethod) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  int64_t result;
  if (!seek(*f, distance.QuadPart, dwMoveMethod, result)) return FALSE;
  if (lpNew) lpNew->QuadPart = result;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpHigh) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  struct stat st{};
  if (::fstat(f->fd, &st) != 0) return fail_errno(INVALID_FILE_SIZE);
  // A 5 GiB file, 0x140000000 bytes, gives 1 here and returns 0x40000000. The last error is
  // cleared because a valid low half may equal INVALID_FILE_SIZE.
  if (lpHigh) *lpHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(st.st_size);
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpSize) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpSize) return fail(ERROR_NOACCESS, FALSE);
  struct stat st{};
  if (::fstat(f->fd, &st) != 0) return fail_errno(FALSE);
  lpSize->QuadPart = st.st_size;
  return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!f->can_write) return fail(ERROR_ACCESS_DENIED, FALSE);
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  // Works both ways: a pointer before the end cuts the file, one beyond it extends the file with
  // zeros.
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) return fail_errno(FALSE);
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!f->can_write) return fail(ERROR_ACCESS_DENIED, FALSE);
  // EINVAL means the descriptor, such as a pipe, does not support syncing; that counts as flushed.
  if (::fsync(f->fd) != 0 && errno != EINVAL) return fail_errno(FALSE);
  return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreation, LPFILETIME lpAccess, LPFILETIME lpWrite) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  struct stat st{};
  if (::fstat(f->fd, &st) != 0) return fail_errno(FALSE);
  // No creation time here: the last change of the file stands for it.
  if (lpCreation) *lpCreation = filetime_from_timespec(st.st_mtim);
  if (lpAccess) *lpAccess = filetime_from_timespec(st.st_atim);
  if (lpWrite) *lpWrite = filetime_from_timespec(st.st_mtim);
  return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpAccess, const FILETIME* lpWrite) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!f->can_write) return fail(ERROR_ACCESS_DENIED, FALSE);
  timespec times[2];
  // UTIME_OMIT leaves a time as it is, so a null argument changes nothing.
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = times[1].tv_sec = 0;
  if (lpAccess) times[0] = timespec_from_filetime(*lpAccess);
  if (lpWrite) times[1] = timespec_from_filetime(*lpWrite);
  if (::futimens(f->fd, times) != 0) return fail_errno(FALSE);
  return TRUE;
}

DWORD WINAPI GetFileType(HANDLE hFile) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FILE_TYPE_UNKNOWN);
  struct stat st{};
  if (::fstat(f->fd, &st) != 0) return FILE_TYPE_UNKNOWN;
  // FILE_TYPE_UNKNOWN can also be a true answer, so success clears the last error.
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION info) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!info) return fail(ERROR_NOACCESS, FALSE);
  struct stat st{};
  if (::fstat(f->fd, &st) != 0) return fail_errno(FALSE);
  // A link opened itself is a reparse point, whatever it points at.
  info->dwFileAttributes = S_ISLNK(st.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : attributes_of(f->path, st);
  info->ftCreationTime = filetime_from_timespec(st.st_mtim);
  info->ftLastAccessTime = filetime_from_timespec(st.st_atim);
  info->ftLastWriteTime = filetime_from_timespec(st.st_mtim);
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  info->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  info->nFileSizeLow = static_cast<DWORD>(st.st_size);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // Index and volume number together identify the file, so two handles can be compared for naming
  // the same one.
  info->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  info->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

DWORD WINAPI GetFinalPathNameByHandleA(HANDLE hFile, LPSTR lpszFilePath, DWORD cchFilePath,
                                       DWORD dwFlags) {
  auto f = file_of(hFile);
  if (!f) return fail(ERROR_INVALID_HANDLE, DWORD(0));
  // Paths here have no volume names: only the drive-letter form is there.
  if (dwFlags & ~DWORD(FILE_NAME_OPENED)) return fail(ERROR_INVALID_PARAMETER, DWORD(0));
  // The kernel's name of the open file: links followed, names as on disk.
  char link[64], real[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", f->fd);
  const ssize_t n = ::readlink(link, real, sizeof real - 1);
  // Pipes and sockets have names such as "pipe:[123]" with no leading slash, and so no path to
  // give.
  if (n <= 0 || real[0] != '/') return fail(ERROR_PATH_NOT_FOUND, DWORD(0));
  const DWORD length = static_cast<DWORD>(n);
  // The two results differ by the terminator: for "/a/b" a buffer of 5 is filled and 4 returned,
  // while a buffer of 4 is left alone and 5 returned.
  if (!lpszFilePath || cchFilePath <= length) return length + 1;
  std::memcpy(lpszFilePath, real, length);
  lpszFilePath[length] = '\0';
  return length;
}

HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
  int fd = nStdHandle == STD_INPUT_HANDLE ? 0 : nStdHandle == STD_OUTPUT_HANDLE ? 1 : nStdHandle == STD_ERROR_HANDLE ? 2 : -1;
  if (fd < 0) return fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
  // One handle per stream is made on first request and given out again afterwards; the lock keeps
  // two threads from each making one. If handle_add gives none, the entry stays empty and the next
  // call tries again.
  static HANDLE handles[3] = {};
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  if (!handles[fd]) {
    auto f = std::make_shared<file_object>();
    f->fd = fd;
    f->owns_fd = false;
    f->can_read = fd == 0;
    f->can_write = fd != 0;
    handles[fd] = handle_add(f);
  }
  return handles[fd];
}
