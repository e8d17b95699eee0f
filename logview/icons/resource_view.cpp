// Reading resource directories from files without loading them: bounded reads, the PE walk, module areas.
#include "icons/resource_view.h"

#include <cstring>

#include <hb_platform_ext.h>

namespace {

// Finds icon data by walking a resource directory tree inside a bounded range of bytes. A subclass
// sets bytes_, size_ and data_delta_ and has find_types record the two type directories;
// entry_data then goes from an entry through its first language to the bytes. For pe_header the
// order is map, check_headers, find_resources, while module_file_resources does it all in open.
// When a directory is not found its offset stays no_directory, for which entry_count gives 0.
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr uint32_t kNamedBit = 0x80000000u;
constexpr uint32_t kDirectoryHeader = 16;
constexpr uint32_t kDirectoryEntry = 8;
constexpr uint32_t kDataEntry = 16;
constexpr uint32_t kGroupIconType = 14;
constexpr uint32_t kIconType = 3;
constexpr uint32_t kFileHeader = 20;
constexpr uint32_t kSectionHeader = 40;
constexpr uint32_t kResourceDirectory = 2;

}  // namespace

uint32_t resource_view::read32(uint64_t offset) const {
  uint32_t value = 0;
  // Copied with memcpy because an offset need not be aligned. A read outside the view gives 0,
  // which callers meet as a zero count, address or size.
  if (in_view(offset, 4)) std::memcpy(&value, bytes_ + offset, 4);
  return value;
}

uint16_t resource_view::read16(uint64_t offset) const {
  uint16_t value = 0;
  if (in_view(offset, 2)) std::memcpy(&value, bytes_ + offset, 2);
  return value;
}

uint32_t resource_view::entry_count(uint32_t directory) const {
  if (!in_view(directory, kDirectoryHeader)) return 0;
  uint32_t count = uint32_t{read16(directory + 12)} + read16(directory + 14);
  // A directory whose entries run past the view is damaged: it has none.
  uint64_t room = (size_ - directory - kDirectoryHeader) / kDirectoryEntry;
  // In a view of 100 bytes a directory at 20 has room for (100 - 20 - 16) / 8 = 8 entries; a count
  // of 9 yields 0.
  return count > room ? 0 : count;
}

void resource_view::find_types(uint32_t root_offset) {
  root_ = root_offset;
  uint32_t count = entry_count(root_offset);
  for (uint32_t i = 0; i < count && (group_icons == no_directory || icons == no_directory); ++i) {
    uint64_t entry = uint64_t{root_offset} + kDirectoryHeader + i * kDirectoryEntry;
    uint32_t name = read32(entry), target = read32(entry + 4);
    // Both wanted types are numbered and lead to a subdirectory, so named entries and direct data
    // entries are passed over.
    if ((name & kNamedBit) || !(target & kSubdirectoryBit)) continue;
    // Summed in 64 bits so that it cannot wrap; once in_view accepts it, it fits 32 bits, as view
    // sizes do.
    uint64_t offset = uint64_t{root_} + (target & ~kSubdirectoryBit);
    if (!in_view(offset, kDirectoryHeader)) continue;
    if (name == kGroupIconType && group_icons == no_directory) group_icons = static_cast<uint32_t>(offset);
    if (name == kIconType && icons == no_directory) icons = static_cast<uint32_t>(offset);
  }
}

resource_bytes resource_view::entry_data(uint32_t directory, uint32_t n) const {
  if (n >= entry_count(directory)) return {};
  uint32_t target = read32(uint64_t{directory} + kDirectoryHeader + n * kDirectoryEntry + 4);
  if (!(target & kSubdirectoryBit)) return {};
  uint64_t languages = uint64_t{root_} + (target & ~kSubdirectoryBit);
  // The range is tested before the cast, which would otherwise turn a large offset into a small,
  // wrong one.
  if (languages > UINT32_MAX || entry_count(static_cast<uint32_t>(languages)) == 0) return {};
  uint32_t first = read32(languages + kDirectoryHeader + 4);
  if (first & kSubdirectoryBit) return {};
  uint64_t data_entry = uint64_t{root_} + first;
  if (!in_view(data_entry, kDataEntry)) return {};
  // Signed, as the delta is often negative: with a delta of -0x1E00, address 0x3450 lies at offset
  // 0x1650.
  int64_t offset = int64_t{read32(data_entry)} + data_delta_;
  uint32_t size = read32(data_entry + 4);
  if (offset < 0 || !in_view(static_cast<uint64_t>(offset), size)) return {};
  return {bytes_ + offset, size};
}

// Expects nothing to be mapped yet. After a failure the handles opened so far stay in the members
// until unmap or the destructor closes them.
bool pe_header::map(const char* file) {
  file_ = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(file_, &high);
  // Files of 4 GB or more are refused, which keeps every offset in the view within 32 bits.
  if (high || low == 0 || low == INVALID_FILE_SIZE) return false;
  mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping_) return false;
  base_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
  if (!base_) return false;
  bytes_ = static_cast<const uint8_t*>(base_);
  size_ = low;
  return true;
}

bool pe_header::check_headers() {
  if (!bytes_ || size_ < 64 || bytes_[0] != 'M' || bytes_[1] != 'Z') return false;
  // Kept for find_resources, which relies on this check having passed.
  pe_offset_ = read32(60);
  if (!in_view(pe_offset_, 4 + kFileHeader) || std::memcmp(bytes_ + pe_offset_, "PE\0\0", 4) != 0) return false;
  return read16(uint64_t{pe_offset_} + 4 + 16) != 0;
}

void pe_header::find_resources() {
  uint64_t file_header = uint64_t{pe_offset_} + 4;
  uint32_t sections = read16(file_header + 2);
  uint32_t optional_size = read16(file_header + 16);
  uint64_t optional = file_header + kFileHeader;
  // 32-bit and 64-bit optional headers keep their directory count at different places.
  bool wide = read16(optional) == 0x20B;
  uint64_t count_at = optional + (wide ? 108 : 92);
  uint64_t directories = count_at + 4;
  // The resource entry is number 2, so at least 3 directories are needed. It lies 112 bytes into a
  // 32-bit optional header and 128 into a 64-bit one.
  if (count_at + 4 > optional + optional_size || read32(count_at) <= kResourceDirectory) return;
  uint64_t entry = directories + kResourceDirectory * 8;
  if (entry + 8 > optional + optional_size) return;
  uint32_t address = read32(entry);
  if (!address) return;
  // The section table follows the optional header, whatever its size.
  uint64_t table = optional + optional_size;
  for (uint32_t i = 0; i < sections && in_view(table + i * kSectionHeader, kSectionHeader); ++i) {
    uint64_t section = table + i * kSectionHeader;
    uint32_t virtual_address = read32(section + 12), raw_size = read32(section + 16), raw = read32(section + 20);
    // Only the part of a section stored in the file counts: one at 0x3000 with a raw size of 0x800
    // covers 0x3000 to 0x37FF.
    if (virtual_address > address || uint64_t{virtual_address} + raw_size <= address) continue;
    uint64_t root = uint64_t{raw} + (address - virtual_address);
    if (!in_view(root, kDirectoryHeader)) return;
    // A section at address 0x3000 stored at 0x1200 gives -0x1E00. entry_data applies this one
    // delta to every data entry.
    data_delta_ = int64_t{raw} - virtual_address;
    find_types(static_cast<uint32_t>(root));
    return;
  }
}

// Resetting the members makes a second call harmless, as when the destructor follows an explicit
// unmap; with size_ at 0 later reads find nothing.
void pe_header::unmap() {
  if (base_) UnmapViewOfFile(base_);
  if (mapping_) CloseHandle(mapping_);
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  base_ = nullptr;
  mapping_ = nullptr;
  file_ = INVALID_HANDLE_VALUE;
  bytes_ = nullptr;
  size_ = 0;
}

module_file_resources::~module_file_resources() {
  if (area_) HbFreeModuleFileResources(area_);
}

bool module_file_resources::open(const char* file) {
  DWORD size = 0, data_base = 0;
  if (!HbModuleFileResources(file, &area_, &size, &data_base)) {
    // Null keeps the destructor from freeing an area that was never obtained.
    area_ = nullptr;
    return false;
  }
  bytes_ = static_cast<const uint8_t*>(area_);
  size_ = size;
  // Data addresses count from data_base, so with a base of 0x1000 address 0x1200 is offset 0x200;
  // the root directory itself is at offset 0.
  data_delta_ = -int64_t{data_base};
  find_types(0);
  return true;
}
