// A module image for the fuzz targets of the resource loader: one block of
// memory that stands for a loaded module, its resource area one page in,
// and the memory the rewrite asks for its overflow block, in the same
// block further up.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "base/resources/resource_image.h"

namespace hbfuzz {

class fuzz_image : public image_memory {
 public:
  static constexpr size_t image_size = 8u << 20;
  static constexpr DWORD area_rva = 4096;
  static constexpr size_t overflow_rva = 4u << 20;

  fuzz_image() {
    void* made = ::mmap(nullptr, image_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = made == MAP_FAILED ? nullptr : static_cast<BYTE*>(made);
  }
  ~fuzz_image() override {
    if (base_) ::munmap(base_, image_size);
  }
  fuzz_image(const fuzz_image&) = delete;
  fuzz_image& operator=(const fuzz_image&) = delete;

  // Puts an area into the image; an area too large for it is cut. Only
  // what the last round placed or wrote is cleared: clearing the whole
  // image for every input would cost more than the code under test.
  resource_image place(const void* area, size_t size) {
    if (size > overflow_rva - area_rva) size = overflow_rva - area_rva;
    std::memset(base_, 0, low_end_);
    std::memset(base_ + overflow_rva, 0, overflow_used_);
    if (size) std::memcpy(base_ + area_rva, area, size);
    low_end_ = area_rva + size;
    overflow_used_ = 0;
    return {base_, area_rva, static_cast<DWORD>(size)};
  }
  BYTE* base() const { return base_; }

  bool make_writable(BYTE* start, size_t size) override {
    if (start < base_ || size > overflow_rva || static_cast<size_t>(start - base_) > overflow_rva - size) return false;
    low_end_ = std::max(low_end_, static_cast<size_t>(start - base_) + size);
    return true;
  }
  void* allocate_near(BYTE*, size_t size) override {
    if (size > image_size - overflow_rva) return nullptr;
    overflow_used_ = std::max(overflow_used_, size);
    return base_ + overflow_rva;
  }
  void release(void*) override {}

 private:
  BYTE* base_ = nullptr;
  size_t low_end_ = overflow_rva;  // the image below the overflow block
  size_t overflow_used_ = image_size - overflow_rva;
};

}  // namespace hbfuzz
