// The status pane's lines: bold first line, then plain ones, in the caption font's size.
#include "draw/status_painter.h"

#include "draw/draw_manager.h"
#include "draw/pane_body.h"
#include "draw/point_font.h"
#include "panes/xpstatus_pane.h"
#include "style/explorer_bar_info.h"

// Draws each line with a font made for it and deleted straight after, moving the top edge down by
// a multiple of the caption font's size. The steps of 1.6 and 2.3 match the height formula in
// xpstatus_pane::set_rect, so the two must change together.
void draw_status_lines(xpstatus_pane& pane, pane_body& body, const paint_context& ctx,
                       int32_t style_bits) {
  if (!ctx.style) return;
  HDC dc = body.dc();
  SetBkMode(dc, TRANSPARENT);
  const body_style& b = ctx.style->body_style;
  const header_style& h = ctx.style->header_style;
  const style_edges& m = b.body_margin;
  const style_edges& p = b.body_padding;
  RECT text{m.left + p.left, 0, body.width() - m.right - p.right, 0};
  if (style_bits & DRAW_BOTTOM_UP) {
    // The pane's expanded height less its caption is the full content height. With a caption of
    // 24, an expanded height of 84 and a body of 30, the text starts 30 above its resting place,
    // so its end stays at the body's bottom.
    text.top = pane.get_height() + m.top + p.top + body.height() - pane.get_expanded_height();
    text.bottom = body.height() - m.bottom - p.bottom;
  } else {
    text.top = m.top + p.top;
    text.bottom = pane.get_expanded_height();
  }
  const double points = h.caption_font.lfHeight;
  bool first = true;
  for (auto* n = pane.lines.first; n; n = n->next) {
    HFONT font = make_caption_point_font(dc, h, first ? FONT_STYLE_BOLD : 0);
    HGDIOBJ old = SelectObject(dc, font);
    RECT line = text;
    DrawTextA(dc, n->data.c_str(), -1, &line, 0);
    SelectObject(dc, old);
    DeleteObject(font);
    // For 8 points the steps are 12 and then 18, each cut to whole pixels.
    text.top += static_cast<int>(points * (first ? 1.6 : 2.3));
    first = false;
  }
}
