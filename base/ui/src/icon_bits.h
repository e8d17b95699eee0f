// Reading the parts of an RT_ICON image (header, colour table, colour rows,
// transparency rows) with their bounds checked against the data's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

struct icon_bits {
  int width = 0;
  int height = 0;  // of the image: half the header's height
  int bit_count = 0;
  const RGBQUAD* colours = nullptr;  // 2^bit_count entries for 8 or fewer bits
  const BYTE* colour_rows = nullptr;
  size_t colour_stride = 0;
  const BYTE* mask_rows = nullptr;  // null when the data ends before them
  size_t mask_stride = 0;

  // False when the data is too short for the header, colour table or colour rows.
  bool read(const BYTE* data, DWORD size);

  // Transparency bit of a pixel (x, row counted from the bottom); 0 without mask rows.
  int transparent(int x, int row) const {
    if (!mask_rows) return 0;
    return (mask_rows[row * mask_stride + x / 8] >> (7 - x % 8)) & 1;
  }
};

// Screen colour depth, read once per process.
int screen_bits_per_pixel();

// A 32-bit bottom-up DIB section and its pixels.
HBITMAP make_dib32(int width, int height, uint32_t** bits);

// Pixels of a bitmap as 32-bit rows (bottom-up) of width x height, stretched
// when the bitmap has another size. False when the bitmap cannot be read.
bool bitmap_pixels(HBITMAP bitmap, int width, int height, uint32_t* out);
