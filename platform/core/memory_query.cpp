// VirtualQuery over a cached map of the process's mappings, read afresh when
// an address lies outside it or the mappings changed.
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/last_error.h"
#include "core/memory.h"
#include "core/proc_maps.h"
#include "win/kernel.h"

namespace hb {
namespace {

// The highest user address on x86-64, and so where the last free range ends.
constexpr uintptr_t kUserTop = 0x00007FFFFFFFF000ull;

struct mapping {
  uintptr_t lo = 0, hi = 0;
  char perms[5] = {};
  uint64_t inode = 0;
  bool image = false;  // a file mapped by the loader (a module)
};

struct process_map {
  std::mutex lock;
  std::vector<mapping> mappings;  // by address
  uint64_t generation = ~0ull;
  uint64_t loads = ~0ull;
};

process_map& the_map() {
  static auto* m = new process_map;
  return *m;
}

uintptr_t page_size() { return static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)); }

// Loads and unloads of modules so far: a change of the count means new or
// fewer mappings.
uint64_t module_loads() {
  uint64_t count = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* data) {
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
          *static_cast<uint64_t*>(data) = info->dlpi_adds * 1000003ull + info->dlpi_subs;
        return 1;  // the counts are the same in every entry
      },
      &count);
  return count;
}

std::vector<mapping> read_mappings() {
  std::vector<mapping> out;
  for (const proc_mapping& p : proc_mappings()) {
    if (p.lo >= kUserTop) continue;
    mapping m;
    std::memcpy(m.perms, p.perms, sizeof p.perms);
    m.lo = p.lo, m.hi = p.hi, m.inode = p.inode;
    m.image = p.inode != 0 && m.perms[3] == 'p';
    out.push_back(m);
  }
  // A file mapped privately counts as an image when some part of it runs.
  for (mapping& m : out) {
    if (!m.image) continue;
    bool runs = false;
    for (const mapping& o : out)
      if (o.inode == m.inode && o.perms[2] == 'x') runs = true;
    m.image = runs;
  }
  return out;
}

DWORD protect_of(const char* perms) {
  bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

DWORD type_of(const mapping& m) { return m.image ? MEM_IMAGE : m.inode ? MEM_MAPPED : MEM_PRIVATE; }

bool still_mapped(uintptr_t page) {
  unsigned char resident = 0;
  return ::mincore(reinterpret_cast<void*>(page), 1, &resident) == 0 || errno != ENOMEM;
}

// The mapping that holds addr, by position; -1 when addr lies in a gap
// (next then names the first mapping above it, or the count).
long find(const std::vector<mapping>& ms, uintptr_t addr, size_t& next) {
  size_t lo = 0, hi = ms.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (ms[mid].hi <= addr) lo = mid + 1;
    else hi = mid;
  }
  next = lo;
  return lo < ms.size() && ms[lo].lo <= addr ? static_cast<long>(lo) : -1;
}

void describe_free(const std::vector<mapping>& ms, size_t next, uintptr_t page, MEMORY_BASIC_INFORMATION& info) {
  uintptr_t end = next < ms.size() ? ms[next].lo : kUserTop;
  info.BaseAddress = reinterpret_cast<PVOID>(page);
  info.AllocationBase = nullptr;
  info.AllocationProtect = 0;
  info.RegionSize = end - page;
  info.State = MEM_FREE;
  info.Protect = PAGE_NOACCESS;
  info.Type = 0;
}

void describe_mapped(const std::vector<mapping>& ms, size_t at, uintptr_t page, MEMORY_BASIC_INFORMATION& info) {
  const mapping& m = ms[at];
  // The region: following mappings with the same rights and kind.
  uintptr_t end = m.hi;
  for (size_t i = at + 1; i < ms.size() && ms[i].lo == end && std::strcmp(ms[i].perms, m.perms) == 0 &&
                          ms[i].inode == m.inode;
       ++i)
    end = ms[i].hi;
  // The allocation: a region VirtualAlloc reserved, the whole file of a
  // mapped file, else the mapping itself.
  size_t first = at;
  uintptr_t reserved_base = 0;
  size_t reserved_size = 0;
  bool reserved = reserved_region_of(page, reserved_base, reserved_size);
  if (m.inode)
    while (first > 0 && ms[first - 1].inode == m.inode && ms[first - 1].hi == ms[first].lo) --first;
  uintptr_t allocation = reserved ? reserved_base : ms[first].lo;
  DWORD protect = protect_of(m.perms);
  info.BaseAddress = reinterpret_cast<PVOID>(page);
  info.AllocationBase = reinterpret_cast<PVOID>(allocation);
  info.AllocationProtect = protect_of(ms[first].perms);
  info.RegionSize = end - page;
  // Reserved pages that were never committed have no access and no rights.
  bool reserve_only = reserved && protect == PAGE_NOACCESS;
  info.State = reserve_only ? MEM_RESERVE : MEM_COMMIT;
  info.Protect = reserve_only ? 0 : protect;
  info.Type = type_of(m);
}

}  // namespace
}  // namespace hb

using namespace hb;

SIZE_T WINAPI VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength) {
  if (!lpBuffer) return fail(ERROR_NOACCESS, SIZE_T(0));
  if (dwLength < sizeof(MEMORY_BASIC_INFORMATION)) return fail(ERROR_BAD_LENGTH, SIZE_T(0));
  auto addr = reinterpret_cast<uintptr_t>(lpAddress);
  if (addr >= kUserTop) return fail(ERROR_INVALID_PARAMETER, SIZE_T(0));
  uintptr_t page = addr & ~(page_size() - 1);
  process_map& pm = the_map();
  std::lock_guard<std::mutex> g(pm.lock);
  uint64_t generation = memory_map_generation(), loads = module_loads();
  bool fresh = false;
  if (pm.generation != generation || pm.loads != loads) {
    pm.mappings = read_mappings();
    pm.generation = generation, pm.loads = loads;
    fresh = true;
  }
  size_t next = 0;
  long at = find(pm.mappings, page, next);
  // An address outside the map, or a mapping that is gone: read it again.
  if (!fresh && (at < 0 || !still_mapped(page))) {
    pm.mappings = read_mappings();
    at = find(pm.mappings, page, next);
  }
  MEMORY_BASIC_INFORMATION info{};
  if (at < 0) describe_free(pm.mappings, next, page, info);
  else describe_mapped(pm.mappings, static_cast<size_t>(at), page, info);
  *lpBuffer = info;
  return sizeof info;
}
