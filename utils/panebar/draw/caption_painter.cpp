// The caption of every pane kind, in the main section's look for the main pane.
#include "draw/caption_painter.h"

#include "draw/point_font.h"
#include "items/panebar_pane.h"
#include "style/explorer_bar_info.h"

namespace {

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The bitmap is stretched over the whole caption. Its magenta pixels, RGB(255, 0, 255), are left
// out, so whatever is already in the DC shows through there. The fallback colour is used only when
// there is no bitmap.
void draw_background(HDC dc, const RECT& H, const panebar_image& image, COLORREF fallback) {
  if (image.bitmap) {
    BITMAP bm{};
    GetObjectA(image.bitmap, sizeof bm, &bm);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, image.bitmap);
    TransparentBlt(dc, H.left, H.top, H.right - H.left, H.bottom - H.top, source, 0, 0, bm.bmWidth,
                   bm.bmHeight, RGB(255, 0, 255));
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    fill(dc, H, fallback);
  }
}

// Returns a reference into the style object, not a copy: draw_caption then sets the position in
// that shared image.
panebar_image& arrow_for(header_style& h, bool main, bool expanded, bool hot) {
  if (main) {
    if (expanded) return hot ? h.main_arrow_expanded_hot : h.main_arrow_expanded;
    return hot ? h.main_arrow_collapsed_hot : h.main_arrow_collapsed;
  }
  if (expanded) return hot ? h.arrow_expanded_hot : h.arrow_expanded;
  return hot ? h.arrow_collapsed_hot : h.arrow_collapsed;
}

void draw_title(HDC dc, const RECT& H, panebar_pane& pane, const header_style& h, bool main) {
  const style_edges& M = h.button_margin;
  const style_edges& P = h.button_padding;
  RECT text = H;
  // A caption with an icon keeps 32 pixels free for it. With H.left = 10, margin 5 and padding 10,
  // the title starts at 25 without an icon and at 57 with one.
  text.left += M.left + P.left + ((pane.get_flags() & CAPTION_IMAGE) ? 32 : 0);
  text.right -= M.right + P.right;
  const bool hot = pane.is_hot();
  const style_colour& colour = main ? (hot ? h.main_title_hot_colour : h.main_title_colour)
                                    : (hot ? h.title_hot_colour : h.title_colour);
  // The font is created for each title and must be out of the DC before DeleteObject.
  HFONT font = make_caption_point_font(dc, h, h.caption_font_style());
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour.colorref());
  DrawTextA(dc, pane.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

void draw_caption(panebar_pane& pane, const paint_context& ctx) {
  if (!ctx.style) return;
  header_style& h = ctx.style->header_style;
  const style_edges& M = h.button_margin;
  const style_edges& P = h.button_padding;
  // The main pane is known by its address, so on_paint has to call set_main before captions are
  // drawn.
  const bool main = &pane == panebar_pane::main();
  // The caption takes its full height from the pane and not from ctx.rect, so it keeps its size
  // while the body below it slides.
  const RECT H{ctx.rect.left, ctx.rect.top, ctx.rect.right, ctx.rect.top + pane.get_height()};
  HDC dc = ctx.dc;

  if (main)
    draw_background(dc, H, h.main_header_image, h.main_header_fill.colorref());
  else
    draw_background(dc, H, h.header_image, GetSysColor(COLOR_BTNFACE));

  // The focus rectangle needs both bit 0 of keyboard_mode and the focus on this caption. It is
  // drawn after the background, which would otherwise cover it.
  if ((ctx.keyboard_mode & 1) && pane.caption_focused()) {
    RECT focus{H.left + 2, H.top + 1, H.right - 2, H.bottom - 1};
    DrawFocusRect(dc, &focus);
  }
  if (pane.get_flags() & CAPTION_TEXT) draw_title(dc, H, pane, h, main);

  RECT arrow{H.left, H.top + M.top + P.top, H.right - (M.right + P.right),
             H.bottom + M.top + P.top};
  panebar_image& image = arrow_for(h, main, pane.is_expanded(), pane.is_hot());
  // Panes in the same state share one arrow image, so it has to be placed anew for each caption
  // just before it is drawn.
  image.place(arrow);
  image.draw(dc);

  if ((pane.get_flags() & CAPTION_IMAGE) && ctx.images) {
    // The icon box starts 32 pixels plus the top padding above the caption's lower edge: with
    // H.bottom = 60 and P.top = 4 it starts at 24. Images taller than 32 extend the box downwards,
    // and a caption lower than the icon lets it rise above its top edge.
    const int top = H.bottom - P.top - 32;
    const RECT icon{H.left, top, H.right,
                    top + (ctx.images->height > 32 ? ctx.images->height : 32)};
    alpha_image_list::draw(dc, ctx.images, pane.get_image(), icon, ALPHA_LEFT | ALPHA_TOP);
  }
}
