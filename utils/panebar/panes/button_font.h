// The toolbar buttons' font: the caption font's face and size with the hot
// buttons' style bits, selected into a DC for measuring.
#pragma once

#include <windows.h>

class button_font {
 public:
  // Selects the font into dc (the stock GUI font without a style object).
  explicit button_font(HDC dc);
  ~button_font();
  button_font(const button_font&) = delete;
  button_font& operator=(const button_font&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};
