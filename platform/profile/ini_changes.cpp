// The machine's count of profile writes, in a small file of the runtime folder that every process maps.
#include "profile/ini_changes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "core/root.h"

namespace hb::ini {
namespace {

constexpr size_t kMappingSize = 4096;

struct counter_page {
  uint64_t writes;
};

// Null when the file cannot be had: then every look counts as a change.
counter_page* map_counter() {
  const std::string path = runtime_dir() + "/profiles-" + root_tag();
  // Never through a link: the runtime folder is private, and a link there is a plant.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  struct stat st{};
  // A new file is grown to its size (zeroed: a count of 0); growing it
  // again to the same size is harmless, so racing first users need no lock.
  bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                (st.st_size >= static_cast<off_t>(kMappingSize) || ::ftruncate(fd, kMappingSize) == 0);
  void* p = usable ? ::mmap(nullptr, kMappingSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<counter_page*>(p);
}

counter_page* page() {
  static counter_page* p = map_counter();
  return p;
}

std::atomic<uint64_t> g_unmapped{0};

}  // namespace

uint64_t write_count() {
  counter_page* p = page();
  if (!p) return g_unmapped.fetch_add(1) + 1;  // never the same twice
  return std::atomic_ref<uint64_t>(p->writes).load(std::memory_order_acquire);
}

void note_write() {
  if (counter_page* p = page()) std::atomic_ref<uint64_t>(p->writes).fetch_add(1, std::memory_order_release);
}

}  // namespace hb::ini
