// A read-only view of a file's resource directory, reached without loading
// the file: the PE walk over a mapped executable (pe_header) and the
// resource area of one of this system's module files. Every offset, count
// and size is checked against the bytes of the view before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <windows.h>

// The bytes of the first language of a resource.
struct resource_bytes {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

class resource_view {
 public:
  virtual ~resource_view() = default;

  // Named plus numbered entries of a directory; 0 without one.
  uint32_t entry_count(uint32_t directory) const;
  // The data of the first language of the n-th entry of a type directory.
  resource_bytes entry_data(uint32_t directory, uint32_t n) const;

  // Group-icon (14) and icon (3) directories; no_directory when missing.
  static constexpr uint32_t no_directory = 0xFFFFFFFFu;
  uint32_t group_icons = no_directory;
  uint32_t icons = no_directory;

 protected:
  // Finds the two type directories of the root at root_offset.
  void find_types(uint32_t root_offset);
  bool in_view(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  uint32_t read32(uint64_t offset) const;
  uint16_t read16(uint64_t offset) const;

  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  // Where the resource directory starts in the view; its subdirectory
  // offsets count from here.
  uint32_t root_ = 0;
  // A data entry's address plus this is its offset in the view.
  int64_t data_delta_ = 0;
};

// An executable file mapped read-only; its headers and resource section.
class pe_header : public resource_view {
 public:
  ~pe_header() override { unmap(); }
  // Maps the file; false when it cannot be opened, is empty or cannot be
  // mapped.
  bool map(const char* file);
  // "MZ", the PE signature and the file header inside the file.
  bool check_headers();
  // The resource directory through the data directories and the section
  // table that follows the optional header.
  void find_resources();
  void unmap();

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  void* base_ = nullptr;
  uint32_t pe_offset_ = 0;
};

// The resource area of one of this system's module files, as the platform
// reads it from the file.
class module_file_resources : public resource_view {
 public:
  ~module_file_resources() override;
  bool open(const char* file);

 private:
  const void* area_ = nullptr;
};
