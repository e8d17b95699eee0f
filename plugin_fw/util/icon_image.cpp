// load_icon_image: the best image of one size from a group icon.
#include "plugin_fw/util/icon_image.h"

#include <cstdint>
#include <cstring>

namespace {

#pragma pack(push, 1)
// Reads a group icon's directory from a module's resources, picks one entry and makes an icon from
// the image resource that the entry's id names. load_icon_image uses resource_bytes for both the
// directory and the image, with choose between them. The packing is needed because sizeof
// group_entry is the stride through the directory: 14 bytes packed, 16 with default padding.
struct group_header {
  uint16_t reserved, type, count;
};
struct group_entry {
  uint8_t width, height, colours, reserved;
  uint16_t planes, bit_count;
  uint32_t bytes;
  uint16_t id;
};
#pragma pack(pop)

const BYTE* resource_bytes(HINSTANCE module, LPCSTR name, LPCSTR type, DWORD* size) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  *size = SizeofResource(module, found);
  return loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
}

// A byte cannot hold 256, so a stored 0 stands for it: 0 gives 256, 48 gives 48.
int entry_size(uint8_t stored) { return stored ? stored : 256; }

// The entry count is trusted only as far as the group's bytes reach.
bool choose(const BYTE* group, DWORD size, int width, int height, group_entry* chosen) {
  if (size < sizeof(group_header)) return false;
  group_header header;
  std::memcpy(&header, group, sizeof header);
  // Only whole entries count: 34 bytes give (34 - 6) / 14 = 2, so a header that claims 5 is cut to
  // 2.
  size_t count = (size - sizeof header) / sizeof(group_entry);
  if (header.count < count) count = header.count;
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    group_entry entry;
    std::memcpy(&entry, group + sizeof header + i * sizeof entry, sizeof entry);
    if (width && entry_size(entry.width) != width) continue;
    if (height && entry_size(entry.height) != height) continue;
    // found is tested first because chosen holds no candidate until the first match.
    if (!found || entry.bit_count > chosen->bit_count) *chosen = entry;
    found = true;
  }
  return found;
}

}  // namespace

HICON load_icon_image(HINSTANCE module, const char* name, int width, int height) {
  DWORD group_size = 0;
  const BYTE* group = resource_bytes(module, name, RT_GROUP_ICON, &group_size);
  group_entry entry{};
  if (!group || !choose(group, group_size, width, height, &entry)) return nullptr;
  DWORD size = 0;
  const BYTE* image = resource_bytes(module, MAKEINTRESOURCEA(entry.id), RT_ICON, &size);
  if (!image || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  return CreateIconFromResourceEx(const_cast<BYTE*>(image), size, TRUE, 0x30000,
                                  width ? width : entry_size(entry.width),
                                  height ? height : entry_size(entry.height), LR_DEFAULTCOLOR);
}
