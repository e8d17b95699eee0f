// Virtual memory over mmap/mprotect, heaps and local memory over malloc.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "core/handles.h"
#include "core/memory.h"
#include "core/proc_maps.h"

namespace hb {
namespace {

// Carries the Win32 memory calls over to mmap, mprotect and malloc. VirtualAlloc and VirtualFree
// keep each reservation in the map behind regions(), under g_regions_lock, and VirtualQuery looks
// reservations up there through reserved_region_of. Changes to the mappings also raise
// g_map_generation, which tells VirtualQuery that its cached copy is stale. Heap and local blocks
// share one layout with a size header in front, so header_of may be applied only to pointers that
// this layout produced. The IsBad functions consult the process's mappings before any byte is
// read.
constexpr uintptr_t kGranularity = 65536;

std::mutex g_regions_lock;
// Reservations by start address, with their length in bytes. The map is never destroyed, so calls
// made while the process exits can still use it.
std::map<uintptr_t, size_t>& regions() {
  static auto* m = new std::map<uintptr_t, size_t>;
  return *m;
}

uintptr_t page_size() { return static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)); }

// Only the low byte selects the access; modifier bits above it, such as PAGE_GUARD, are dropped.
// The WRITECOPY values become plain write access. On false, prot is left unset.
bool prot_from(DWORD protect, int& prot) {
  switch (protect & 0xFF) {
    case PAGE_NOACCESS: prot = PROT_NONE; return true;
    case PAGE_READONLY: prot = PROT_READ; return true;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY: prot = PROT_READ | PROT_WRITE; return true;
    case PAGE_EXECUTE: prot = PROT_EXEC; return true;
    case PAGE_EXECUTE_READ: prot = PROT_READ | PROT_EXEC; return true;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: prot = PROT_READ | PROT_WRITE | PROT_EXEC; return true;
    default: return false;
  }
}

// There is no write-only protection to report, so w without r counts as read-write. Memory set to
// PAGE_WRITECOPY therefore reads back as PAGE_READWRITE.
DWORD protect_from(const char* perms) {
  bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

// The protection of the page holding addr, read from the process's maps
// (PAGE_NOACCESS with found=false when it is not mapped).
DWORD current_protect(uintptr_t addr, bool& found) {
  found = false;
  proc_maps_reader maps(addr);
  proc_mapping m;
  // The first mapping that ends above addr holds it, or nothing does.
  if (maps.next(m) && addr >= m.lo && addr < m.hi) {
    found = true;
    return protect_from(m.perms);
  }
  return PAGE_NOACCESS;
}

// Whether [p, p+n) lies in mapped memory with the wanted access.
bool range_accessible(const void* p, size_t n, bool write) {
  // The empty range passes before the null check, so null with n == 0 is accessible.
  if (n == 0) return true;
  if (!p) return false;
  auto start = reinterpret_cast<uintptr_t>(p);
  uintptr_t end = start + n;
  if (end < start) return false;
  // Everything from start up to covered is known to be accessible. For [0x1800, 0x2800) over
  // readable mappings 0x1000-0x2000 and 0x2000-0x3000 it moves to 0x2000, then to 0x3000, which
  // reaches the end.
  uintptr_t covered = start;
  proc_maps_reader maps(start);
  for (proc_mapping m; maps.next(m);) {
    if (covered >= end) break;
    if (m.hi <= covered) continue;
    if (m.lo > covered) break;
    bool ok = write ? m.perms[1] == 'w' : m.perms[0] == 'r';
    if (!ok) break;
    covered = m.hi;
  }
  return covered >= end;
}

// Heap blocks carry their size in front, for HeapSize and HeapReAlloc.
struct block_header {
  size_t size;
  // Brings the header to 16 bytes on 64-bit, so the caller's memory keeps malloc's alignment.
  size_t pad;
};

// Callers hold the address just past the header, and header_of steps back to the pointer that free
// and realloc need. A request for zero bytes still allocates the header.
void* block_alloc(size_t n, bool zero) {
  auto* h = static_cast<block_header*>(zero ? std::calloc(1, sizeof(block_header) + n)
                                            : std::malloc(sizeof(block_header) + n));
  if (!h) return nullptr;
  h->size = n;
  return h + 1;
}

block_header* header_of(const void* p) {
  return const_cast<block_header*>(static_cast<const block_header*>(p) - 1);
}

// A heap is only an identity: the tag's address is the handle, and the blocks of all heaps come
// from the C allocator.
struct heap_tag {
  int unused;
};
heap_tag g_process_heap;

std::atomic<uint64_t> g_map_generation{0};

// Counts a change once it is done (on every way out of the function).
struct map_change_notice {
  ~map_change_notice() { g_map_generation.fetch_add(1, std::memory_order_release); }
};

}  // namespace

// upper_bound gives the first region that starts above addr, so only the one before it can hold
// addr. With 0x4000 bytes at 0x10000, 0x13FFF is inside and 0x14000 is not. The outputs are
// written only on success.
bool reserved_region_of(uintptr_t addr, uintptr_t& base, size_t& size) {
  std::lock_guard<std::mutex> g(g_regions_lock);
  auto it = regions().upper_bound(addr);
  if (it == regions().begin()) return false;
  --it;
  if (addr >= it->first + it->second) return false;
  base = it->first;
  size = it->second;
  return true;
}

void memory_map_changed() { g_map_generation.fetch_add(1, std::memory_order_release); }
uint64_t memory_map_generation() { return g_map_generation.load(std::memory_order_acquire); }

}  // namespace hb

using namespace hb;

LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) {
  int prot;
  if (dwSize == 0 || !prot_from(flProtect, prot) || !(flAllocationType & (MEM_COMMIT | MEM_RESERVE | MEM_RESET)))
    return fail(ERROR_INVALID_PARAMETER, LPVOID(nullptr));
  uintptr_t page = page_size();
  if (flAllocationType & MEM_RESET) return lpAddress;
  auto want = reinterpret_cast<uintptr_t>(lpAddress);
  // Declared before the lock guard, so destroyed after it: the count rises once the region map is
  // settled and the lock is free.
  map_change_notice notice;
  std::lock_guard<std::mutex> g(g_regions_lock);
  if (!(flAllocationType & MEM_RESERVE) && want) {
    // Commit inside a region reserved before.
    auto it = regions().upper_bound(want);
    if (it == regions().begin()) return fail(ERROR_INVALID_ADDRESS, LPVOID(nullptr));
    --it;
    uintptr_t start = want & ~(page - 1);
    uintptr_t end = (want + dwSize + page - 1) & ~(page - 1);
    // want is at or above the region's start, so testing the end is enough: an address beyond the
    // region fails here too.
    if (end > it->first + it->second) return fail(ERROR_INVALID_ADDRESS, LPVOID(nullptr));
    if (::mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) return fail(ERROR_INVALID_ADDRESS, LPVOID(nullptr));
    return reinterpret_cast<LPVOID>(start);
  }
  size_t length = (dwSize + page - 1) & ~(page - 1);
  int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  void* hint = nullptr;
  if (want) {
    hint = reinterpret_cast<void*>(want & ~(kGranularity - 1));
    // Rounding the start down must not lose the tail. With 4096-byte pages, want 0x12345 and size
    // 0x1000 give hint 0x10000, end 0x14000 and length 0x4000.
    length = ((want + dwSize + page - 1) & ~(page - 1)) - reinterpret_cast<uintptr_t>(hint);
    flags |= MAP_FIXED_NOREPLACE;
  }
  // Pages that are only reserved get no access until a later commit grants it with mprotect.
  int map_prot = (flAllocationType & MEM_COMMIT) ? prot : PROT_NONE;
  void* p = ::mmap(hint, length, map_prot, flags, -1, 0);
  if (p == MAP_FAILED) return fail(want ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY, LPVOID(nullptr));
  // Kernels that do not know MAP_FIXED_NOREPLACE take the address as a mere hint and may map
  // elsewhere.
  if (hint && p != hint) {
    ::munmap(p, length);
    return fail(ERROR_INVALID_ADDRESS, LPVOID(nullptr));
  }
  regions()[reinterpret_cast<uintptr_t>(p)] = length;
  return p;
}

BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  if (!lpAddress) return fail(ERROR_INVALID_PARAMETER, FALSE);
  auto addr = reinterpret_cast<uintptr_t>(lpAddress);
  map_change_notice notice;
  std::lock_guard<std::mutex> g(g_regions_lock);
  if (dwFreeType == MEM_RELEASE) {
    if (dwSize != 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
    auto it = regions().find(addr);
    if (it == regions().end()) return fail(ERROR_INVALID_ADDRESS, FALSE);
    ::munmap(lpAddress, it->second);
    regions().erase(it);
    return TRUE;
  }
  // Decommitting keeps the reservation. The pages are replaced by an inaccessible anonymous
  // mapping, which drops their contents, and size 0 means up to the region's end.
  if (dwFreeType == MEM_DECOMMIT) {
    auto it = regions().upper_bound(addr);
    if (it == regions().begin()) return fail(ERROR_INVALID_ADDRESS, FALSE);
    --it;
    uintptr_t page = page_size();
    uintptr_t start = addr & ~(page - 1);
    uintptr_t end = dwSize ? (addr + dwSize + page - 1) & ~(page - 1) : it->first + it->second;
    if (end > it->first + it->second) return fail(ERROR_INVALID_ADDRESS, FALSE);
    ::mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE,
           -1, 0);
    return TRUE;
  }
  return fail(ERROR_INVALID_PARAMETER, FALSE);
}

BOOL WINAPI VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect, PDWORD lpflOldProtect) {
  int prot;
  if (!lpflOldProtect) return fail(ERROR_NOACCESS, FALSE);
  if (!lpAddress || dwSize == 0 || !prot_from(flNewProtect, prot)) return fail(ERROR_INVALID_PARAMETER, FALSE);
  uintptr_t page = page_size();
  auto addr = reinterpret_cast<uintptr_t>(lpAddress);
  uintptr_t start = addr & ~(page - 1);
  uintptr_t end = (addr + dwSize + page - 1) & ~(page - 1);
  bool found;
  // Must be read before mprotect changes it. Only the first page counts, so a range of mixed
  // rights reports those of its start.
  DWORD old = current_protect(start, found);
  if (!found) return fail(ERROR_INVALID_ADDRESS, FALSE);
  map_change_notice notice;
  if (::mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) return fail(ERROR_INVALID_ADDRESS, FALSE);
  *lpflOldProtect = old;
  return TRUE;
}

HANDLE WINAPI GetProcessHeap(void) { return &g_process_heap; }

HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T) { return new heap_tag{}; }

BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  if (!hHeap) return fail(ERROR_INVALID_HANDLE, FALSE);
  // The process heap is a static object and must not reach delete.
  if (hHeap != &g_process_heap) delete static_cast<heap_tag*>(hHeap);
  return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (!hHeap) return nullptr;
  void* p = block_alloc(dwBytes, dwFlags & HEAP_ZERO_MEMORY);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (!hHeap) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (lpMem) std::free(header_of(lpMem));
  return TRUE;
}

LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (!hHeap || !lpMem) return fail(ERROR_INVALID_PARAMETER, LPVOID(nullptr));
  block_header* h = header_of(lpMem);
  size_t old = h->size;
  if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
    if (dwBytes > old) return fail(ERROR_NOT_ENOUGH_MEMORY, LPVOID(nullptr));
    // Only the recorded size shrinks. A later growth with zeroing starts clearing from this
    // smaller size.
    h->size = dwBytes;
    return lpMem;
  }
  auto* n = static_cast<block_header*>(std::realloc(h, sizeof(block_header) + dwBytes));
  if (!n) return fail(ERROR_NOT_ENOUGH_MEMORY, LPVOID(nullptr));
  n->size = dwBytes;
  // realloc leaves the added bytes undefined, so just the tail is cleared: growing from 10 to 16
  // clears bytes 10 to 15.
  if ((dwFlags & HEAP_ZERO_MEMORY) && dwBytes > old) std::memset(reinterpret_cast<char*>(n + 1) + old, 0, dwBytes - old);
  return n + 1;
}

SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  if (!hHeap || !lpMem) return fail(ERROR_INVALID_PARAMETER, static_cast<SIZE_T>(-1));
  return header_of(lpMem)->size;
}

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  void* p = block_alloc(uBytes, uFlags & LMEM_ZEROINIT);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  if (hMem) std::free(header_of(hMem));
  return nullptr;
}

BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb) { return !range_accessible(lp, ucb, false); }
BOOL WINAPI IsBadWritePtr(LPVOID lp, UINT_PTR ucb) { return !range_accessible(lp, ucb, true); }
BOOL WINAPI IsBadStringPtrA(LPCSTR lpsz, UINT_PTR ucchMax) {
  if (ucchMax == 0) return FALSE;
  if (!lpsz) return TRUE;
  uintptr_t page = page_size();
  for (UINT_PTR i = 0; i < ucchMax; ++i) {
    // Rights change only at page borders, so one check per page entered is enough. A string at
    // 0x1FFE is checked there and again at 0x2000, each time before the byte is read.
    bool new_page = i == 0 || (reinterpret_cast<uintptr_t>(lpsz + i) & (page - 1)) == 0;
    if (new_page && !range_accessible(lpsz + i, 1, false)) return TRUE;
    if (!lpsz[i]) return FALSE;
  }
  return FALSE;
}
