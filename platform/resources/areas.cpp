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

struct registered_area {
  resource_area area;
  bool ready = false;  // its data entries count from the module base
};

struct area_registry {
  std::shared_mutex lock;
  std::map<uintptr_t, registered_area> by_base;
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

// An area is written once it is used (its data entries at once, the whole
// of it when the module translates its resources at start-up): its pages
// become the module's own writable copies in one go. A page of the file read
// first and written later takes a second fault and a flush of the address
// translations, which costs far more than the copy.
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

namespace {

// Readies an area at its first use, not when its module is mapped: a module
// mapped and never asked for a resource leaves its pages untouched.
const resource_area& ready(registered_area& r) {
  if (!r.ready) {
    own_pages(r.area.data, r.area.size);
    relocate(r.area.data, r.area.size, static_cast<DWORD>(reinterpret_cast<uintptr_t>(r.area.data) - r.area.base));
    r.ready = true;
  }
  return r.area;
}

// The registered area that `pick` chooses, readied under the exclusive lock
// when it is not yet.
template <class Pick>
std::optional<resource_area> ready_area(Pick pick) {
  area_registry& r = registry();
  {
    std::shared_lock g(r.lock);
    registered_area* found = pick(r.by_base);
    if (!found) return std::nullopt;
    if (found->ready) return found->area;
  }
  std::unique_lock g(r.lock);
  registered_area* found = pick(r.by_base);
  if (!found) return std::nullopt;
  return ready(*found);
}

}  // namespace

std::optional<resource_area> area_of(HMODULE module) {
  const uintptr_t base = module_base(module);
  return ready_area([base](std::map<uintptr_t, registered_area>& areas) -> registered_area* {
    auto it = areas.find(base);
    return it == areas.end() ? nullptr : &it->second;
  });
}

std::optional<resource_area> area_containing(const void* p) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  return ready_area([a](std::map<uintptr_t, registered_area>& areas) -> registered_area* {
    for (auto& [base, r] : areas) {
      const auto d = reinterpret_cast<uintptr_t>(r.area.data);
      if (a >= d && a < d + r.area.size) return &r;
    }
    return nullptr;
  });
}

}  // namespace hb::res

using namespace hb::res;

void HbRegisterResourceArea(HMODULE module, LPVOID area, DWORD size) {
  uintptr_t base = module_base(module);
  area_registry& r = registry();
  std::unique_lock g(r.lock);
  r.by_base[base] = registered_area{resource_area{base, static_cast<uint8_t*>(area), size}};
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
