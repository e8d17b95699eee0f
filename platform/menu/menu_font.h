// The menu font selected into a DC for the life of the object (made from
// the machine's menu font and deleted again, so that no font outlives the
// drawing that needed it).
#pragma once

#include <windows.h>

namespace hb::menu {

class menu_font {
 public:
  explicit menu_font(HDC hdc) : hdc_(hdc) {
    NONCLIENTMETRICSA m{};
    m.cbSize = sizeof m;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    font_ = CreateFontIndirectA(&m.lfMenuFont);
    old_ = SelectObject(hdc_, font_);
  }
  ~menu_font() {
    SelectObject(hdc_, old_);
    DeleteObject(font_);
  }
  menu_font(const menu_font&) = delete;
  menu_font& operator=(const menu_font&) = delete;

 private:
  HDC hdc_;
  HFONT font_;
  HGDIOBJ old_;
};

}  // namespace hb::menu
