// load_alpha_icon: a group icon's best entry of one size, with its alpha.
#include "plugin_fw/util/alpha_icon.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

#pragma pack(push, 1)
struct group_header {
  uint16_t reserved, type, count;
};
// Byte packing makes this 14 bytes, as in the resource; with natural alignment it would be 16 and
// every entry after the first would be misread.
struct group_entry {
  uint8_t width, height, colours, reserved;
  uint16_t planes, bit_count;
  uint32_t bytes;
  uint16_t id;
};
#pragma pack(pop)

// The depth is read on the first call and kept for the life of the module.
int screen_depth() {
  static const int depth = [] {
    HDC dc = GetDC(nullptr);
    int bits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return bits;
  }();
  return depth;
}

// The bytes belong to the loaded module: callers must not free them or use them after it unloads.
// The size is written only when the resource is found, so callers start it at 0.
const BYTE* resource_bytes(HINSTANCE module, LPCSTR name, LPCSTR type, DWORD* size) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  *size = SizeofResource(module, found);
  return loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
}

// The entry of exactly width x height with the most bits, else the first.
const group_entry* choose_entry(const BYTE* group, DWORD size, int width, int height) {
  if (size < sizeof(group_header)) return nullptr;
  group_header header;
  std::memcpy(&header, group, sizeof header);
  auto* entries = reinterpret_cast<const group_entry*>(group + sizeof header);
  // The count in the header is limited to what the data can hold: 34 bytes leave (34 - 6) / 14 = 2
  // entries, even if the header claims 3.
  size_t count = (size - sizeof header) / sizeof(group_entry);
  if (header.count < count) count = header.count;
  if (count == 0) return nullptr;
  const group_entry* best = nullptr;
  for (size_t i = 0; i < count; ++i) {
    // A byte can't hold 256, so the format stores that size as 0.
    int w = entries[i].width ? entries[i].width : 256,
        h = entries[i].height ? entries[i].height : 256;
    if (w != width || h != height) continue;
    // On equal depth the earlier entry stays.
    if (!best || entries[i].bit_count > best->bit_count) best = &entries[i];
  }
  return best ? best : &entries[0];
}

// The positive height makes a bottom-up bitmap, the row order of icon images, so rows can be
// copied without flipping. The two colours, black and white, matter only for the 1-bit mask.
HBITMAP make_section(int width, int height, int bits, void** pixels) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, pixels,
                          nullptr, 0);
}

// A 32-bit image of exactly width x height: its pixels, and a mask from its
// alpha, or its own AND mask when it has no alpha at all.
HICON icon_from_32_bits(const BYTE* image, int width, int height) {
  // The caller has checked that the image holds the header, all pixels and the mask; nothing here
  // checks the length again.
  const size_t colour_bytes = size_t(width) * height * 4;
  // Mask rows are padded to 4 bytes: a width of 16 takes 4 bytes, 48 takes 8.
  const size_t mask_stride = ((width + 31) / 32) * 4;
  const BYTE* colour = image + sizeof(BITMAPINFOHEADER);
  const BYTE* and_mask = colour + colour_bytes;
  void* colour_bits = nullptr;
  void* mask_bits = nullptr;
  HBITMAP colour_bitmap = make_section(width, height, 32, &colour_bits);
  HBITMAP mask_bitmap = make_section(width, height, 1, &mask_bits);
  HICON icon = nullptr;
  if (colour_bitmap && mask_bitmap && colour_bits && mask_bits) {
    std::memcpy(colour_bits, colour, colour_bytes);
    bool any_alpha = false;
    // Alpha is the fourth byte of each pixel, and one nonzero value is enough. If all are zero, a
    // mask made from alpha would hide the whole icon, hence the image's own mask.
    for (size_t i = 3; i < colour_bytes && !any_alpha; i += 4) any_alpha = colour[i] != 0;
    auto* mask = static_cast<BYTE*>(mask_bits);
    if (!any_alpha) {
      std::memcpy(mask, and_mask, mask_stride * height);
    } else {
      std::memset(mask, 0, mask_stride * height);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // A set mask bit means transparent, with the leftmost pixel in the high bit: x = 10 sets
          // 0x20 in byte 1 of its row.
          if (colour[(size_t(y) * width + x) * 4 + 3] == 0)
            mask[y * mask_stride + x / 8] |= 0x80 >> (x % 8);
        }
      }
    }
    ICONINFO info{TRUE, 0, 0, mask_bitmap, colour_bitmap};
    icon = CreateIconIndirect(&info);
  }
  // CreateIconIndirect makes its own copies, so both bitmaps are freed whether or not it
  // succeeded.
  if (colour_bitmap) DeleteObject(colour_bitmap);
  if (mask_bitmap) DeleteObject(mask_bitmap);
  return icon;
}

}  // namespace

// The group resource gives the id of the best entry, and that id names the image resource. The
// caller owns the icon returned.
HICON load_alpha_icon(HINSTANCE module, const char* name, int width, int height) {
  if (width == 0) width = 32;
  if (height == 0) height = 32;
  if (screen_depth() <= 8) {
    return static_cast<HICON>(
        LoadImageA(module, name, IMAGE_ICON, width, height, LR_CREATEDIBSECTION));
  }
  DWORD group_size = 0;
  const BYTE* group = resource_bytes(module, name, RT_GROUP_ICON, &group_size);
  const group_entry* entry = group ? choose_entry(group, group_size, width, height) : nullptr;
  if (!entry) return nullptr;
  DWORD size = 0;
  const BYTE* image = resource_bytes(module, MAKEINTRESOURCEA(entry->id), RT_ICON, &size);
  if (!image || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER header;
  std::memcpy(&header, image, sizeof header);
  // The pixels are copied as they lie only when the image has exactly the
  // size asked for and holds all its bytes; another size is scaled.
  const size_t needed =
      sizeof header + size_t(width) * height * 4 + ((width + 31) / 32) * 4 * size_t(height);
  // The stored height counts the colour rows and the mask rows, hence twice the icon's. At 32 x 32
  // the image needs 40 + 4096 + 128 = 4264 bytes.
  if (header.biSize == sizeof header && header.biBitCount == 32 && header.biWidth == width &&
      header.biHeight == 2 * height && size >= needed)
    return icon_from_32_bits(image, width, height);
  return CreateIconFromResourceEx(const_cast<BYTE*>(image), size, TRUE, 0x30000, width, height,
                                  LR_DEFAULTCOLOR);
}
