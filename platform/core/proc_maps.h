// The process's own mappings as the kernel lists them.
// Memory queries, protection changes and blocks placed near a module all
// ask; a module's load asks several times, so the reading is kept cheap.
#pragma once

#include <cstddef>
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

// The same one by one, read as far as the caller goes: the kernel lists only
// what is read, and a question about one address stops at its mapping.
// Kernels that answer queries about single mappings are asked instead of
// listing them as text.
class proc_maps_reader {
 public:
  explicit proc_maps_reader(uintptr_t from = 0, const char* path = "/proc/self/maps");
  ~proc_maps_reader();
  proc_maps_reader(const proc_maps_reader&) = delete;
  proc_maps_reader& operator=(const proc_maps_reader&) = delete;
  // The next mapping that ends above `from`; false at the end of the list.
  bool next(proc_mapping& m);

 private:
  bool fill();
  void skip_line();
  int query(proc_mapping& m);
  int fd_ = -1;
  uintptr_t from_ = 0;
  bool text_ = false;  // the kernel answers no queries: the text is read
  size_t begin_ = 0, end_ = 0;
  char buffer_[8192];
};

}  // namespace hb
