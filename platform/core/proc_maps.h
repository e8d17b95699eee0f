// The process's own mappings as the kernel lists them, read in one pass.
// Memory queries, protection changes and blocks placed near a module all
// ask; a module's load asks several times, so the reading is kept cheap.
#pragma once

#include <cstdint>
#include <vector>

namespace hb {

struct proc_mapping {
  uintptr_t lo = 0, hi = 0;
  char perms[5] = {};  // "rwxp": read, write, run, private or shared
  unsigned long offset = 0;
  unsigned long inode = 0;  // 0: not a file
};

// In address order; empty when the list cannot be read. Mappings that end at
// or below `from` are left out, read no further than their range.
std::vector<proc_mapping> proc_mappings(uintptr_t from = 0);

}  // namespace hb
