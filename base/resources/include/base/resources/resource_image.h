// What the rewrite needs of a loaded module: its base, its resource area
// (entry 2 of the image's data directory), a way to make the area writable
// and memory for the resources that no longer fit into it.
#pragma once

#include <cstddef>

#include <windows.h>

struct resource_image {
  BYTE* base = nullptr;
  DWORD area_rva = 0;  // relative to base
  DWORD area_size = 0;

  bool has_area() const { return base && area_rva && area_size; }
  BYTE* area() const { return base + area_rva; }
};

class image_memory {
 public:
  virtual ~image_memory() = default;
  virtual bool make_writable(BYTE* start, size_t size) = 0;
  // A block that base + a 32-bit offset can reach, or null.
  virtual void* allocate_near(BYTE* base, size_t size) = 0;
  virtual void release(void* block) = 0;
};
