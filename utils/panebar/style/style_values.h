// The side bar style's value types: a colour with alpha and four edges.
#pragma once

#include <cstdint>

#include <windows.h>

struct style_colour {
  uint8_t blue = 0, green = 0, red = 0, alpha = 0;

  COLORREF colorref() const { return red | (green << 8) | (blue << 16); }
  static style_colour from(COLORREF c, uint8_t alpha = 255) {
    return {GetBValue(c), GetGValue(c), GetRValue(c), alpha};
  }
  static style_colour system(int index) { return from(GetSysColor(index)); }
};

// Stored left, right, top, bottom; built from left, top, right, bottom.
struct style_edges {
  int32_t left = 0, right = 0, top = 0, bottom = 0;

  style_edges() = default;
  style_edges(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), right(r), top(t), bottom(b) {}
};
