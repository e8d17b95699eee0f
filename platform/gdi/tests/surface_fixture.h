// A memory DC over a 32-bit top-down DIB section whose pixels tests read directly.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

struct MemSurface {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* px = nullptr;
  int w = 0, h = 0;

  MemSurface(int width, int height, int bpp = 32) : w(width), h(height) {
    struct {
      BITMAPINFOHEADER hdr;
      RGBQUAD colors[256];
    } bi{};
    bi.hdr.biSize = sizeof(BITMAPINFOHEADER);
    bi.hdr.biWidth = width;
    bi.hdr.biHeight = -height;
    bi.hdr.biPlanes = 1;
    bi.hdr.biBitCount = static_cast<WORD>(bpp);
    for (int i = 0; i < 256; ++i) bi.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    px = static_cast<uint32_t*>(bits);
    old = SelectObject(dc, bmp);
  }
  ~MemSurface() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // 0x00RRGGBB of a 32-bit pixel (alpha dropped).
  uint32_t rgb(int x, int y) const { return px[y * w + x] & 0xFFFFFF; }
  void fill(COLORREF c) {
    RECT r{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
};

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;
