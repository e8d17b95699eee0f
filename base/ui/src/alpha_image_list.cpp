// Building an alpha_image_list from icon resources.
#include <cstdint>
#include <cstring>

#include "icon_bits.h"
#include "ui/alpha_image.h"

namespace {

#pragma pack(push, 2)
struct group_header {
  WORD reserved;
  WORD type;
  WORD count;
};
struct group_entry {
  BYTE width;
  BYTE height;
  BYTE colour_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(group_entry) == 14);

}  // namespace

std::unique_ptr<alpha_image_list> alpha_image_list::create(int width, int height, int initial, int growth) {
  if (width < 0 || height < 0) return nullptr;
  const int step = growth > 0 ? growth : 4;
  // Counted in 64 bits: the rounded capacity and the byte size may not fit an int.
  const uint64_t capacity = initial > 0 ? (uint64_t(initial) + step - 1) / step * step : 0;
  if (capacity * uint64_t(width) * uint64_t(height) * 4 > max_store_bytes) return nullptr;
  auto list = std::make_unique<alpha_image_list>();
  list->width = width;
  list->height = height;
  list->growth_step = step;
  list->capacity = static_cast<int>(capacity);
  list->pixels.resize(list->image_bytes() * list->capacity);
  return list;
}

unsigned char* alpha_image_list::append_slot() {
  if (count >= capacity) {
    capacity = (count / growth_step + 1) * growth_step;
    pixels.resize(image_bytes() * capacity);
  }
  return pixels.data() + image_bytes() * count;
}

int alpha_image_list::add_group_icon(HMODULE module, LPCSTR name) {
  HRSRC found = FindResourceA(module, name, RT_GROUP_ICON);
  if (!found) return -1;  // a missing group is a failure, never image 0
  DWORD size = SizeofResource(module, found);
  auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (!data || size < sizeof(group_header)) return -1;
  group_header header;
  std::memcpy(&header, data, sizeof header);
  int entries = header.count;
  if (sizeof(group_header) + size_t{sizeof(group_entry)} * entries > size) entries =
      static_cast<int>((size - sizeof(group_header)) / sizeof(group_entry));
  if (entries <= 0) return -1;

  auto entry_at = [&](int i) {
    group_entry e;
    std::memcpy(&e, data + sizeof(group_header) + sizeof(group_entry) * i, sizeof e);
    return e;
  };
  // Compared against the entry chosen so far, which starts as the first one.
  group_entry chosen = entry_at(0);
  for (int i = 0; i < entries; ++i) {
    group_entry e = entry_at(i);
    if ((e.width == width || width == 0) && (e.height == height || height == 0) &&
        e.bit_count >= chosen.bit_count)
      chosen = e;
  }
  HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(chosen.id), RT_ICON);
  if (!image) return -1;
  DWORD image_size = SizeofResource(module, image);
  auto* bits = static_cast<const BYTE*>(LockResource(LoadResource(module, image)));
  if (!bits) return -1;
  // The entry's size may not claim more than the resource holds.
  return add_icon_bits(bits, chosen.bytes < image_size ? chosen.bytes : image_size);
}

int alpha_image_list::add_icon_bits(const BYTE* data, DWORD size) {
  if (!data || size == 0) return -1;
  // Images of the list's size are converted straight from their bytes; any
  // other (another size or depth, or a PNG entry) goes through an icon handle.
  icon_bits icon;
  const bool direct = icon.read(data, size) && icon.width == width && icon.height == height &&
                      (icon.bit_count == 32 || icon.bit_count == 24 || icon.bit_count <= 8);
  if (direct) {
    unsigned char* out = append_slot();
    for (int row = 0; row < height; ++row) {
      const BYTE* src = icon.colour_rows + row * icon.colour_stride;
      unsigned char* dst = out + static_cast<size_t>(row) * width * 4;
      if (icon.bit_count == 32) {
        std::memcpy(dst, src, static_cast<size_t>(width) * 4);
        continue;
      }
      for (int x = 0; x < width; ++x) {
        unsigned char* px = dst + x * 4;
        if (icon.bit_count == 24) {
          px[0] = src[x * 3];
          px[1] = src[x * 3 + 1];
          px[2] = src[x * 3 + 2];
        } else {
          // Indices packed from the most significant bits.
          int bit = x * icon.bit_count;
          int index = (src[bit / 8] >> (8 - icon.bit_count - bit % 8)) & ((1 << icon.bit_count) - 1);
          const RGBQUAD& c = icon.colours[index];
          px[0] = c.rgbBlue;
          px[1] = c.rgbGreen;
          px[2] = c.rgbRed;
        }
        px[3] = icon.transparent(x, row) ? 0 : 255;
      }
    }
    return count++;
  }

  // Any other image: through an icon handle of the list's size.
  HICON handle = CreateIconFromResourceEx(const_cast<BYTE*>(data), size, TRUE, 0x30000, width, height, 0);
  if (!handle) return -1;
  ICONINFO info = {};
  GetIconInfo(handle, &info);
  std::vector<uint32_t> colour(static_cast<size_t>(width) * height);
  bool ok = bitmap_pixels(info.hbmColor, width, height, colour.data());
  if (ok) {
    bool any_alpha = false;
    for (uint32_t px : colour) any_alpha |= (px >> 24) != 0;
    if (screen_bits_per_pixel() <= 8 || !any_alpha) {
      std::vector<uint32_t> mask(colour.size());
      if (bitmap_pixels(info.hbmMask, width, height, mask.data())) {
        for (size_t i = 0; i < colour.size(); ++i)
          colour[i] = (colour[i] & 0x00FFFFFF) | (uint32_t(255 - (mask[i] & 0xFF)) << 24);
      }
    }
    std::memcpy(append_slot(), colour.data(), image_bytes());
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DestroyIcon(handle);
  return ok ? count++ : -1;
}
