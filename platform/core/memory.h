// What the virtual memory functions share with VirtualQuery: the regions
// VirtualAlloc reserved, and a count of the changes the layer made to the
// process's mappings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hb {

// The region VirtualAlloc reserved that holds addr; false when none does.
bool reserved_region_of(uintptr_t addr, uintptr_t& base, size_t& size);
// Told when the layer changes a mapping's protection or the reserved
// regions; VirtualQuery then reads the process's mappings afresh.
void memory_map_changed();
uint64_t memory_map_generation();

}  // namespace hb
