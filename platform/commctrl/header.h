// The header control's items, read directly by the list view that owns it
// (it lays out and paints from them on every paint).
#pragma once

#include <string>
#include <vector>

#include "win/commctrl.h"

namespace hb::cc {

struct header_item {
  std::string text;
  bool text_callback = false;
  int width = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
  HBITMAP bitmap = nullptr;
  int image = -1;
  int order = 0;
};

// The items of a header window in index order; null when it is not one.
const std::vector<header_item>* header_items(HWND header);
// Indexes in display order.
std::vector<int> header_order(HWND header);
// Height the header wants for its font.
int header_height(HWND header);

}  // namespace hb::cc
