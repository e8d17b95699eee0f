// The places of the caption's icon, title and close button.
#include "gdi/caption_layout.h"

#include <algorithm>

namespace hb::gdi {

caption_parts caption_layout(DWORD style, DWORD ex_style, RECT caption, bool own_icon) {
  caption_parts p;
  p.title_left = caption.left + 4;
  p.title_right = caption.right;
  if ((style & WS_CAPTION) != WS_CAPTION || !(style & WS_SYSMENU)) return p;
  const int bar = caption.bottom - caption.top - 1;  // without the line under it
  if (bar < 6) return p;
  // The close button sits two pixels in from the right, as wide as it is high plus two.
  const int h = bar - 4, w = h + 2;
  p.close = RECT{caption.right - 2 - w, caption.top + 2, caption.right - 2, caption.top + 2 + h};
  p.title_right = p.close.left - 2;
  // Tool windows show no icon; a dialog with a modal frame shows only an
  // icon it was given.
  const bool tool = (ex_style & WS_EX_TOOLWINDOW) != 0;
  if (!tool && (own_icon || !(ex_style & WS_EX_DLGMODALFRAME))) {
    const int s = std::min(16, bar);
    const int top = caption.top + (bar - s) / 2;
    p.icon = RECT{caption.left + 2, top, caption.left + 2 + s, top + s};
    p.title_left = p.icon.right + 3;
  }
  return p;
}

}  // namespace hb::gdi
