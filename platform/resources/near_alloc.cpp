// HbAllocNearModule: memory whose offset from a module base fits 32 bits,
// found in the gaps of the process's address space above the base.
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include <hb_platform_ext.h>

#include "core/last_error.h"
#include "core/proc_maps.h"
#include "resources/areas.h"
#include "win/kernel.h"

namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kReach = uintptr_t{1} << 32;

std::mutex g_lock;
std::map<uintptr_t, size_t>& blocks() {
  static auto* m = new std::map<uintptr_t, size_t>;
  return *m;
}

void* map_near(uintptr_t base, size_t size) {
  uintptr_t limit = base + kReach;  // the block must end within 4 GiB of the base
  uintptr_t candidate = (base + kPage - 1) & ~(kPage - 1);
  hb::proc_maps_reader maps(candidate);
  for (hb::proc_mapping m; maps.next(m);) {
    const uintptr_t lo = m.lo, hi = m.hi;
    if (hi <= candidate) continue;
    if (lo >= candidate + size) break;  // the gap before this mapping is big enough
    candidate = (hi + kPage - 1) & ~(kPage - 1);
    if (candidate + size > limit) return nullptr;
  }
  if (candidate + size > limit) return nullptr;
  void* p = ::mmap(reinterpret_cast<void*>(candidate), size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (reinterpret_cast<uintptr_t>(p) != candidate) {  // kernels without NOREPLACE treat it as a hint
    ::munmap(p, size);
    return nullptr;
  }
  return p;
}

}  // namespace

LPVOID HbAllocNearModule(HMODULE module, SIZE_T size) {
  if (size == 0) return hb::fail(ERROR_INVALID_PARAMETER, nullptr);
  if (size >= kReach) return hb::fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  uintptr_t base = hb::res::module_base(module);
  size_t rounded = (size + kPage - 1) & ~(kPage - 1);
  std::lock_guard g(g_lock);
  void* p = nullptr;
  for (int attempt = 0; attempt < 4 && !p; ++attempt) p = map_near(base, rounded);  // another thread may map the gap first
  if (!p) return hb::fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  blocks()[reinterpret_cast<uintptr_t>(p)] = rounded;
  return p;
}

BOOL HbFreeNearModule(LPVOID block) {
  std::lock_guard g(g_lock);
  auto it = blocks().find(reinterpret_cast<uintptr_t>(block));
  if (it == blocks().end()) return hb::fail(ERROR_INVALID_ADDRESS, FALSE);
  ::munmap(block, it->second);
  blocks().erase(it);
  return TRUE;
}
