// The toolbar buttons' measuring font.
#include "panes/button_font.h"

#include "draw/point_font.h"
#include "style/explorer_bar_info.h"

// Keeps a font selected in a DC for the object's lifetime, so the DC must outlive it. The
// destructor reselects the old font before deleting its own, and leaves a stock font undeleted.
button_font::button_font(HDC dc) : dc_(dc) {
  if (const ExplorerBarInfo* style = ExplorerBarInfo::current)
    font_ = make_caption_point_font(dc, style->header_style, style->task_style.hot_font_style);
  old_ = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
}

button_font::~button_font() {
  SelectObject(dc_, old_);
  if (font_) DeleteObject(font_);
}
