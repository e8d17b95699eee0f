// The registered resource areas of the process's modules and their base addresses.
#include "resources/areas.h"

#include <link.h>
#include <sys/mman.h>

#include <map>
#include <mutex>
#include <shared_mutex>

#include <hb_platform_ext.h>

#include "core/last_error.h"
#include "win/kernel.h"

namespace hb::res {

namespace {

struct area_registry {
  std::shared_mutex lock;
  std::map<uintptr_t, resource_area> by_base;
};

area_registry& registry() {
  static area_registry* r = new area_registry;  // outlives every module's destructor
  return *r;
}

// Data entries written relative to the area become relative to the module
// base, as the platform's are; the walk is bounded by the area.
void relocate(uint8_t* area, DWORD size, DWORD rva) {
  auto* root = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(area);
  if (size < sizeof(*root) || root->TimeDateStamp != kAreaRelativeStamp) return;
  auto fix = [&](auto&& self, DWORD offset, int level) -> void {
    if (offset + sizeof(IMAGE_RESOURCE_DIRECTORY) > size || level > 3) return;
    auto* dir = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(area + offset);
    size_t n = size_t{dir->NumberOfNamedEntries} + dir->NumberOfIdEntries;
    if (offset + sizeof(*dir) + n * 8 > size) return;
    auto* e = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY_ENTRY*>(dir + 1);
    for (size_t i = 0; i < n; ++i) {
      DWORD to = e[i].OffsetToData;
      if (to & IMAGE_RESOURCE_DATA_IS_DIRECTORY) {
        self(self, to & ~IMAGE_RESOURCE_DATA_IS_DIRECTORY, level + 1);
      } else if (to + sizeof(IMAGE_RESOURCE_DATA_ENTRY) <= size) {
        reinterpret_cast<IMAGE_RESOURCE_DATA_ENTRY*>(area + to)->OffsetToData += rva;
      }
    }
  };
  fix(fix, 0, 0);
  root->TimeDateStamp = 0;
}

// The area is written at once (its data entries here, the whole of it when
// the module translates its resources at start-up): its pages become the
// module's own writable copies in one go. A page of the file read first and
// written later takes a second fault and a flush of the address translations,
// which costs far more than the copy.
void own_pages(uint8_t* area, DWORD size) {
  const auto start = reinterpret_cast<uintptr_t>(area) & ~uintptr_t{0xFFF};
  const auto end = (reinterpret_cast<uintptr_t>(area) + size + 0xFFF) & ~uintptr_t{0xFFF};
  if (size) (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

int first_object(struct dl_phdr_info* info, size_t, void* out) {
  uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
      lowest = info->dlpi_phdr[i].p_vaddr;
  if (lowest == UINTPTR_MAX) lowest = 0;
  // The mapping's start, as dladdr reports it for the program.
  *static_cast<uintptr_t*>(out) = (info->dlpi_addr + lowest) & ~uintptr_t{0xFFF};
  return 1;
}

}  // namespace

uintptr_t program_base() {
  static const uintptr_t base = [] {
    uintptr_t b = 0;
    dl_iterate_phdr(first_object, &b);
    return b;
  }();
  return base;
}

uintptr_t module_base(HMODULE module) {
  return module ? reinterpret_cast<uintptr_t>(module) : program_base();
}

std::optional<resource_area> area_of(HMODULE module) {
  area_registry& r = registry();
  std::shared_lock g(r.lock);
  auto it = r.by_base.find(module_base(module));
  if (it == r.by_base.end()) return std::nullopt;
  return it->second;
}

std::optional<resource_area> area_containing(const void* p) {
  auto a = reinterpret_cast<uintptr_t>(p);
  area_registry& r = registry();
  std::shared_lock g(r.lock);
  for (const auto& [base, area] : r.by_base) {
    auto d = reinterpret_cast<uintptr_t>(area.data);
    if (a >= d && a < d + area.size) return area;
  }
  return std::nullopt;
}

}  // namespace hb::res

using namespace hb::res;

void HbRegisterResourceArea(HMODULE module, LPVOID area, DWORD size) {
  uintptr_t base = module_base(module);
  auto* data = static_cast<uint8_t*>(area);
  own_pages(data, size);
  relocate(data, size, static_cast<DWORD>(reinterpret_cast<uintptr_t>(data) - base));
  area_registry& r = registry();
  std::unique_lock g(r.lock);
  r.by_base[base] = resource_area{base, data, size};
}

void HbUnregisterResourceArea(HMODULE module) {
  area_registry& r = registry();
  std::unique_lock g(r.lock);
  r.by_base.erase(module_base(module));
}

BOOL HbGetResourceDirectoryEntry(HMODULE module, DWORD* rva, DWORD* size) {
  auto a = area_of(module);
  if (!a) {
    if (rva) *rva = 0;
    if (size) *size = 0;
    return hb::fail(ERROR_RESOURCE_DATA_NOT_FOUND, FALSE);
  }
  if (rva) *rva = static_cast<DWORD>(reinterpret_cast<uintptr_t>(a->data) - a->base);
  if (size) *size = a->size;
  return TRUE;
}
