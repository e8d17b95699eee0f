// A module image for the fuzz targets of the resource loader: one block of
// memory that stands for a loaded module, its resource area one page in,
// and the memory the rewrite asks for its overflow block, in the same
// block further up.
#pragma once

#include <sys/mman.h>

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

  // Puts an area into the image; an area too large for it is cut.
  resource_image place(const void* area, size_t size) {
    if (size > overflow_rva - area_rva) size = overflow_rva - area_rva;
    std::memset(base_, 0, image_size);
    if (size) std::memcpy(base_ + area_rva, area, size);
    return {base_, area_rva, static_cast<DWORD>(size)};
  }
  BYTE* base() const { return base_; }

  bool make_writable(BYTE* start, size_t size) override {
    return start >= base_ && size <= image_size - static_cast<size_t>(start - base_);
  }
  void* allocate_near(BYTE*, size_t size) override {
    return size <= image_size - overflow_rva ? base_ + overflow_rva : nullptr;
  }
  void release(void*) override {}

 private:
  BYTE* base_ = nullptr;
};

}  // namespace hbfuzz
