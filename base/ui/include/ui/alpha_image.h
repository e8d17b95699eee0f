// Images with per-pixel transparency: a list of equal-sized 32-bit images
// built from a module's icon resources, drawn blended onto a device context.
#pragma once

#include <memory>
#include <vector>

#include <windows.h>

// Drawing flags of alpha_image_list::draw and draw_icon_alpha.
constexpr UINT ALPHA_LEFT = 0x00, ALPHA_RIGHT = 0x01, ALPHA_HCENTER = 0x02;
constexpr UINT ALPHA_TOP = 0x00, ALPHA_BOTTOM = 0x04, ALPHA_VCENTER = 0x08;
constexpr UINT ALPHA_GREY = 0x10;      // channels become (b + g + r) / 6 + 128
constexpr UINT ALPHA_CONTRAST = 0x20;  // c becomes (3c - 384) / 2 + 128
constexpr UINT ALPHA_PALE = 0x40;      // image lists only; replaces the contrast flag

struct alpha_image_list {
  int width = 0;
  int height = 0;
  int count = 0;
  int growth_step = 4;
  int capacity = 0;
  // capacity images, each width x height pixels of blue, green, red, alpha,
  // rows from the bottom up as in an icon resource.
  std::vector<unsigned char> pixels;

  // The most bytes a list's pixel store may take: a size read from a theme or
  // a message could otherwise ask for gigabytes.
  static constexpr size_t max_store_bytes = size_t{64} << 20;

  // Room for the initial capacity rounded up to the growth step; null for a
  // negative size or a store above max_store_bytes.
  static std::unique_ptr<alpha_image_list> create(int width, int height, int initial, int growth);

  // The best matching image of the group; its index, or -1 when the group is
  // missing, empty or its image cannot be had.
  int add_group_icon(HMODULE module, LPCSTR name);
  // One RT_ICON image; its index, or -1 when it cannot be read or made.
  int add_icon_bits(const BYTE* data, DWORD size);
  // The icon's colour bitmap at the list's size as one more image (its alpha,
  // else 255 minus its mask; opaque on screens of 8 bits per pixel or less).
  // The index it got, or -1 when the icon cannot be read or the store would
  // pass max_store_bytes (nothing added).
  int add_icon(HICON icon);
  // Draws image index blended onto dc at the placement the flags give; an
  // index outside the list draws nothing.
  static void draw(HDC dc, const alpha_image_list* list, int index, const RECT& rect, UINT flags);

  const unsigned char* image(int index) const { return pixels.data() + image_bytes() * index; }
  size_t image_bytes() const { return static_cast<size_t>(width) * height * 4; }

 private:
  unsigned char* append_slot();
};

// Draws an icon handle like alpha_image_list::draw; 0 when its bitmaps cannot be read.
int draw_icon_alpha(HDC dc, HICON icon, const RECT& rect, UINT flags);

// An icon handle of width x height from RT_ICON data; null for no data or
// data too short for its own header.
HICON icon_from_resource(const BYTE* data, int width, int height, DWORD size);
