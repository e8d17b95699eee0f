// File mappings: sections backed by the page file (a private file in the
// runtime folder when named, a memfd otherwise) or by an open file, and
// their views. A named section lives while a handle or a view of it is
// open in some process of the root.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "core/file.h"
#include "core/path.h"
#include "core/shared.h"
#include "core/sync.h"

namespace hb {
namespace {

// Creates or opens sections, maps views of them into the process and writes views back to their
// files. A section object owns one descriptor and, when named, one hold on a slot of the shared
// table through which other processes find it by name. Each view keeps a reference to its section,
// so closing the handle does not end a section that is still mapped. Changes to shared slots are
// made under shared_lock, and the process's own map of views is guarded by g_views_lock.
constexpr uint64_t kGranularity = 65536;
constexpr DWORD ERROR_MAPPED_ALIGNMENT_ = 1132;
constexpr DWORD ERROR_FILE_INVALID_ = 1006;

// The destructor takes shared_lock itself when the section has a slot, so the last reference
// should be dropped where that lock is not already held.
class section_object : public kobject {
 public:
  ~section_object() override {
    if (fd >= 0) ::close(fd);
    if (slot >= 0) {
      shared_lock g;
      shared_release(slot);
    }
  }
  int fd = -1;
  uint64_t size = 0;
  bool writable = false;
  // Index in the shared table, or -1 for an unnamed section, which has no hold to release.
  int slot = -1;
};

// The length is kept because munmap needs it and the caller gives only an address when unmapping.
struct view {
  size_t length;
  std::shared_ptr<section_object> section;
};

// Guards the map below, which is keyed by each view's base address. It is ordered so that a flush
// can find the view around an inner address, and never deleted so that it outlasts static
// destructors.
std::mutex g_views_lock;
std::map<uintptr_t, view>& views() {
  static auto* m = new std::map<uintptr_t, view>;
  return *m;
}

// Only the low byte holds the page protection; higher bits are ignored here. Copy-on-write counts
// as writable, and CreateFileMappingA takes it out again.
bool protect_writable(DWORD protect) {
  DWORD p = protect & 0xFF;
  return p == PAGE_READWRITE || p == PAGE_EXECUTE_READWRITE || p == PAGE_WRITECOPY || p == PAGE_EXECUTE_WRITECOPY;
}

bool protect_valid(DWORD protect) {
  switch (protect & 0xFF) {
    case PAGE_READONLY:
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READ:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
      return true;
    default:
      return false;
  }
}

// A named section's file in the runtime folder; a section over a file is
// a link the layer made there to that file, every other one a file of its own.
int open_section_file(int index) {
  // Bit 0 of section_protect means the section may be written. O_NOFOLLOW makes the open fail if a
  // link stands where a plain section file is expected; a section over a file is itself a link, so
  // it must be followed.
  const shared_slot& slot = shared_at(index);
  int flags = ((slot.section_protect & 1) ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (!slot.section_on_file) flags |= O_NOFOLLOW;
  return ::open(shared_section_path(index).c_str(), flags);
}

// Success sets the last error too: that is how a caller tells a new section from one that already
// existed under the name.
HANDLE add(std::shared_ptr<section_object> s, bool existed) {
  HANDLE h = handle_add(std::move(s));
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace
}  // namespace hb

using namespace hb;

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                                 DWORD dwMaximumSizeLow, LPCSTR lpName) {
  if (!protect_valid(flProtect)) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  // The two halves form one 64-bit size: high 1 and low 0 give 4294967296 bytes.
  uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  bool writable = protect_writable(flProtect);
  bool copy = (flProtect & 0xFF) == PAGE_WRITECOPY || (flProtect & 0xFF) == PAGE_EXECUTE_WRITECOPY;
  auto s = std::make_shared<section_object>();
  // A copy-on-write section never writes to its file, so a file handle with read access is enough
  // for it.
  s->writable = writable && !copy;

  std::shared_ptr<file_object> file;
  if (hFile != INVALID_HANDLE_VALUE) {
    file = handle_get_as<file_object>(hFile);
    if (!file) return fail(ERROR_INVALID_HANDLE, HANDLE(nullptr));
    if (!file->can_read || (s->writable && !file->can_write)) return fail(ERROR_ACCESS_DENIED, HANDLE(nullptr));
    struct stat st{};
    ::fstat(file->fd, &st);
    // Size 0 means the file's present length, so an empty file has nothing to map and is refused.
    // A larger size extends the file at once: 4096 asked of a 100-byte file grows it to 4096,
    // provided the section is writable.
    if (size == 0) {
      if (st.st_size == 0) return fail(ERROR_FILE_INVALID_, HANDLE(nullptr));
      size = static_cast<uint64_t>(st.st_size);
    } else if (size > static_cast<uint64_t>(st.st_size)) {
      if (!s->writable) return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
      if (::ftruncate(file->fd, static_cast<off_t>(size)) != 0) return fail_errno(HANDLE(nullptr));
    }
  } else if (size == 0) {
    return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  }

  std::string name;
  if (lpName && *lpName) {
    if (!normalize_object_name(lpName, name)) return nullptr;
    // The guard is declared after s, so an early failure return below releases the lock before s
    // is destroyed and its destructor takes the lock again.
    shared_lock g;
    shared_kind found = shared_kind::free;
    int index = shared_find(shared_kind::section, name, &found);
    if (index >= 0) {
      // The search can return an object of another kind that has the same name; that is an error,
      // not a reason to create a second one.
      if (found != shared_kind::section) return fail(ERROR_INVALID_HANDLE, HANDLE(nullptr));
      auto& slot = shared_at(index);
      int fd = open_section_file(index);
      if (fd < 0) return fail_errno(HANDLE(nullptr));
      if (!shared_hold(index)) {
        ::close(fd);
        return fail(ERROR_NOT_ENOUGH_QUOTA, HANDLE(nullptr));
      }
      s->fd = fd;
      s->slot = index;
      // An existing section keeps its own size, whatever the caller asked for. Writing needs both
      // the caller's protection and the creator's to allow it.
      s->size = slot.section_size;
      s->writable = s->writable && (slot.section_protect & 1);
      return add(std::move(s), true);
    }
    index = shared_create(shared_kind::section, name);
    if (index < 0) return fail(ERROR_NOT_ENOUGH_QUOTA, HANDLE(nullptr));
    s->slot = index;  // released (and the slot freed) if anything below fails
    // Anything left at this path would make the symlink or the O_EXCL open below fail, so it is
    // removed first.
    std::string path = shared_section_path(index);
    ::unlink(path.c_str());
    auto& slot = shared_at(index);
    slot.section_size = size;
    slot.section_protect = s->writable ? 1 : 0;
    if (file) {
      std::string target = file->path;
      // A relative link target would be resolved from the link's own folder, not from the working
      // directory, so it is made absolute.
      if (target.empty() || target[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) target = std::string(cwd) + "/" + target;
      }
      slot.section_on_file = 1;
      if (::symlink(target.c_str(), path.c_str()) != 0) return fail_errno(HANDLE(nullptr));
      s->fd = ::dup(file->fd);
    } else {
      s->fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (s->fd < 0) return fail_errno(HANDLE(nullptr));
      if (::ftruncate(s->fd, static_cast<off_t>(size)) != 0) return fail_errno(HANDLE(nullptr));
    }
    s->size = size;
    return add(std::move(s), false);
  }

  if (file) {
    // The section gets its own descriptor, so it stays usable after the file handle is closed.
    s->fd = ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
  } else {
    s->fd = ::memfd_create("hb-section", MFD_CLOEXEC);
    if (s->fd >= 0 && ::ftruncate(s->fd, static_cast<off_t>(size)) != 0) return fail_errno(HANDLE(nullptr));
  }
  if (s->fd < 0) return fail_errno(HANDLE(nullptr));
  s->size = size;
  return add(std::move(s), false);
}

HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
  if (!lpName) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  std::string name;
  if (!normalize_object_name(lpName, name)) return nullptr;
  auto s = std::make_shared<section_object>();
  shared_lock g;
  shared_kind found = shared_kind::free;
  int index = shared_find(shared_kind::section, name, &found);
  if (index < 0) return fail(ERROR_FILE_NOT_FOUND, HANDLE(nullptr));
  if (found != shared_kind::section) return fail(ERROR_INVALID_HANDLE, HANDLE(nullptr));
  auto& slot = shared_at(index);
  bool want_write = dwDesiredAccess & SECTION_MAP_WRITE;
  // Write access is refused here, before a descriptor is opened or a hold is taken.
  if (want_write && !(slot.section_protect & 1)) return fail(ERROR_ACCESS_DENIED, HANDLE(nullptr));
  int fd = open_section_file(index);
  if (fd < 0) return fail_errno(HANDLE(nullptr));
  if (!shared_hold(index)) {
    ::close(fd);
    return fail(ERROR_NOT_ENOUGH_QUOTA, HANDLE(nullptr));
  }
  s->fd = fd;
  s->slot = index;
  s->size = slot.section_size;
  s->writable = slot.section_protect & 1;
  HANDLE h = handle_add(std::move(s));
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
  SetLastError(ERROR_SUCCESS);
  return h;
}

LPVOID WINAPI MapViewOfFileEx(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                              DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap, LPVOID lpBaseAddress) {
  auto s = handle_get_as<section_object>(hFileMappingObject);
  if (!s) return fail(ERROR_INVALID_HANDLE, LPVOID(nullptr));
  uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  // Offsets must be multiples of 65536, stricter than mmap's page size: 4096 is refused, 131072
  // passes.
  if (offset % kGranularity) return fail(ERROR_MAPPED_ALIGNMENT_, LPVOID(nullptr));
  // Checked before the subtraction below, which would otherwise wrap. With size 200000, offset
  // 65536 and 0 bytes asked, the view runs to the end: 134464 bytes. An offset equal to the size
  // leaves length 0 and is refused.
  if (offset > s->size) return fail(ERROR_ACCESS_DENIED, LPVOID(nullptr));
  uint64_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : s->size - offset;
  if (length == 0 || offset + length > s->size) return fail(ERROR_ACCESS_DENIED, LPVOID(nullptr));
  // An exact comparison, because FILE_MAP_ALL_ACCESS also contains the copy bit and must give a
  // shared view.
  bool copy = dwDesiredAccess == FILE_MAP_COPY;
  bool write = !copy && (dwDesiredAccess & FILE_MAP_WRITE);
  if (write && !s->writable) return fail(ERROR_ACCESS_DENIED, LPVOID(nullptr));
  int prot = PROT_READ | ((write || copy) ? PROT_WRITE : 0) | ((dwDesiredAccess & FILE_MAP_EXECUTE) ? PROT_EXEC : 0);
  // A private mapping keeps writes in this process, so a copy view may be writable even over a
  // read-only descriptor.
  int flags = copy ? MAP_PRIVATE : MAP_SHARED;
  // Makes mmap fail rather than replace a mapping already at that address. Kernels that do not
  // know the flag treat the address as a hint, hence the check of the result below.
  if (lpBaseAddress) flags |= MAP_FIXED_NOREPLACE;
  void* p = ::mmap(lpBaseAddress, length, prot, flags, s->fd, static_cast<off_t>(offset));
  if (p == MAP_FAILED) return fail(lpBaseAddress ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY, LPVOID(nullptr));
  if (lpBaseAddress && p != lpBaseAddress) {
    ::munmap(p, length);
    return fail(ERROR_INVALID_ADDRESS, LPVOID(nullptr));
  }
  std::lock_guard<std::mutex> g(g_views_lock);
  views()[reinterpret_cast<uintptr_t>(p)] = view{length, s};
  return p;
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  return MapViewOfFileEx(hFileMappingObject, dwDesiredAccess, dwFileOffsetHigh, dwFileOffsetLow,
                         dwNumberOfBytesToMap, nullptr);
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  std::shared_ptr<section_object> keep;  // released after the lock
  std::lock_guard<std::mutex> g(g_views_lock);
  // Only the exact base address is accepted; an address inside a view is not found.
  auto it = views().find(reinterpret_cast<uintptr_t>(lpBaseAddress));
  if (it == views().end()) return fail(ERROR_INVALID_ADDRESS, FALSE);
  ::munmap(const_cast<void*>(lpBaseAddress), it->second.length);
  keep = std::move(it->second.section);
  views().erase(it);
  return TRUE;
}

BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
  auto addr = reinterpret_cast<uintptr_t>(lpBaseAddress);
  std::lock_guard<std::mutex> g(g_views_lock);
  // Finds the first view starting after addr, then steps back one. With views at 0x10000 and
  // 0x50000, address 0x11000 lands on 0x50000 and steps back to 0x10000; the end check then
  // rejects addresses in the gap between views.
  auto it = views().upper_bound(addr);
  if (it == views().begin()) return fail(ERROR_INVALID_ADDRESS, FALSE);
  --it;
  uintptr_t start = it->first, end = start + it->second.length;
  if (addr >= end) return fail(ERROR_INVALID_ADDRESS, FALSE);
  // Zero bytes means up to the view's end, and a longer count is cut off there.
  uintptr_t stop = dwNumberOfBytesToFlush ? std::min<uintptr_t>(end, addr + dwNumberOfBytesToFlush) : end;
  uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // msync needs a page-aligned start, so it is rounded down: with 4096-byte pages 0x11234 becomes
  // 0x11000, and the length grows by 0x234 to keep the same stop.
  uintptr_t from = addr & ~(page - 1);
  if (::msync(reinterpret_cast<void*>(from), stop - from, MS_SYNC) != 0) return fail_errno(FALSE);
  return TRUE;
}
