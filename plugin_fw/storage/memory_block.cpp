// The growing byte buffer that holds the values of an in-memory storage.
#include "plugin_fw/storage/memory_block.h"

#include <cstdlib>
#include <cstring>
#include <limits>

memory_block::~memory_block() {
  std::free(bytes);
}

bool memory_block::append(const void* data, uint32_t size, uint32_t* offset) {
  constexpr uint64_t limit = std::numeric_limits<uint32_t>::max();
  // Sizes come from files too: the arithmetic is done wide and checked.
  uint64_t needed = uint64_t{used} + size;
  if (needed > limit) return false;
  if (needed >= capacity) {
    uint64_t grown = needed * 2 > limit ? limit : needed * 2;
    auto* block = static_cast<uint8_t*>(std::malloc(grown ? grown : 1));
    if (!block) return false;
    if (used) std::memcpy(block, bytes, used);
    std::free(bytes);
    bytes = block;
    capacity = static_cast<uint32_t>(grown);
  }
  if (size) {
    if (data)
      std::memcpy(bytes + used, data, size);
    else
      std::memset(bytes + used, 0, size);
  }
  *offset = used;
  used = static_cast<uint32_t>(needed);
  return true;
}
