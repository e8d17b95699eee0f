// The draw manager's pane slots: the caption, then the body of each kind with its fade.
#include "draw/draw_manager.h"

#include "draw/body_fade.h"
#include "draw/caption_painter.h"
#include "draw/pane_body.h"
#include "draw/status_painter.h"
#include "panes/xpstatus_pane.h"
#include "panes/xptoolbar_pane.h"
#include "panes/xpwindow_pane.h"
#include "style/explorer_bar_info.h"

draw_manager* draw_manager::current = nullptr;

draw_manager::draw_manager() {
  current = this;
}

draw_manager::~draw_manager() {
  // Clears the pointer only if it still refers to this object, so destroying an older manager
  // leaves a newer one in place.
  if (current == this) current = nullptr;
}

namespace {

// The caption, then, when the pane is higher than its caption, the body with
// the kind's content, faded while the pane animates.
template <class Content>
void draw_pane(panebar_pane& pane, const paint_context& ctx, Content content) {
  draw_caption(pane, ctx);
  const int c = pane.get_height();
  const int width = ctx.rect.right - ctx.rect.left;
  // A pane 100 high with a 25-pixel caption has a body of 75. At 0 or less the pane is collapsed
  // and the caption is all there is to draw.
  const int body_height = ctx.rect.bottom - ctx.rect.top - c;
  if (body_height <= 0 || !ctx.style) return;
  const body_style& b = ctx.style->body_style;
  const bool main = &pane == panebar_pane::main();
  pane_body body(ctx.dc, width, body_height, main ? b.main_body_fill : b.body_fill,
                 main ? b.main_body_border : b.body_border);
  if (!body.ok()) return;
  // The content goes in before the fade, so text and icons fade together with the body's fill.
  content(body);
  if (pane.is_animating()) {
    const RECT drawn = pane.get_drawn_rect();
    const double x =
        fade_amount(drawn.bottom - drawn.top, body_height, pane.get_expanded_height(), c);
    // The fade reads the window buffer where the body will land, so it must come before copy_to
    // overwrites that background.
    body.fade(x, ctx, ctx.rect.left, ctx.rect.top + c);
  }
  body.copy_to(ctx.dc, ctx.rect.left, ctx.rect.top + c);
}

}  // namespace

int draw_manager::draw_status_pane(xpstatus_pane& pane, const paint_context& ctx) {
  draw_pane(pane, ctx, [&](pane_body& body) { draw_status_lines(pane, body, ctx, style_bits_); });
  return 0;
}

int draw_manager::draw_window_pane(xpwindow_pane& pane, const paint_context& ctx) {
  draw_pane(pane, ctx, [&](pane_body& body) {
    const int c = pane.get_height();
    const int B = body.height();
    // F is the height of the fully open body. With an expanded height of 200 and a caption of 20,
    // F is 180: at B = 100 the hosted window is printed only if keep_visible is set, at B = 180 it
    // is drawn either way, and at B = 15, not above the caption height, it is left out.
    const int F = pane.get_expanded_height() - c;
    if (!pane.hosted) return;
    if (c < B && B < F) {
      if (pane.keep_visible)
        SendMessageA(pane.hosted, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(body.dc()), 0);
    } else if (B == F) {
      if (pane.keep_visible)
        SendMessageA(pane.hosted, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(body.dc()), 0);
      else
        SendMessageA(pane.hosted, WM_PAINT, reinterpret_cast<WPARAM>(body.dc()), 0);
      // Cleared only after drawing at full height; a picture taken in mid-slide leaves the pane's
      // dirty state as it was.
      pane.set_dirty(false);
    }
  });
  return 0;
}

int draw_manager::draw_toolbar_pane(xptoolbar_pane& pane, const paint_context& ctx) {
  draw_pane(pane, ctx, [&](pane_body& body) {
    HDC dc = body.dc();
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The total height is needed before the first row is placed, for the bottom-up case: a body of
    // 100 with 60 pixels of rows starts at 35 and ends at 95.
    int rows = 0;
    for (auto* n = pane.buttons.first; n; n = n->next) {
      const RECT& h = n->data->get_hot_rect();
      rows += h.bottom - h.top;
    }
    // Bottom-up bodies end their last row 5 pixels above the bottom.
    int y = (style_bits_ & DRAW_BOTTOM_UP) ? body.height() - 5 - rows : 5;
    // A copy, because the buttons draw into the body's DC with the pane's own images while ctx
    // must still describe the window buffer for the fade.
    paint_context inner = ctx;
    inner.dc = dc;
    inner.images = pane.button_images.get();
    for (auto* n = pane.buttons.first; n; n = n->next) {
      const RECT& h = n->data->get_hot_rect();
      // Only the height of the hot rectangle is used. The position is in body coordinates, with 0
      // at the body's top, and each row starts where the last one ended.
      const RECT row{0, y, body.width(), y + (h.bottom - h.top)};
      draw_button(*n->data, row, inner);
      y = row.bottom;
    }
    // The body's DC gets its former font back before draw_pane goes on to the fade and the copy.
    SelectObject(dc, old);
  });
  return 0;
}
