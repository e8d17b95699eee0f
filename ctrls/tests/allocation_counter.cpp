// The test program's global operator new and delete, counting the calling
// thread's blocks that are live.
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised: the count is safe to touch from any allocation,
// even one made while a thread starts.
thread_local long t_live_blocks = 0;

void* allocate(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  ++t_live_blocks;
  return block;
}

void release(void* block) noexcept {
  if (!block) return;
  --t_live_blocks;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace ctrlstest {

long live_blocks_of_this_thread() {
  return t_live_blocks;
}

}  // namespace ctrlstest
