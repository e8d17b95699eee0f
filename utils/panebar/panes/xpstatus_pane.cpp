// The status pane: its lines, body height and input.
#include "panes/xpstatus_pane.h"

#include <cstring>

#include "draw/draw_manager.h"
#include "style/explorer_bar_info.h"

// Splits status text into lines, derives the body height from their count, and flips the pane open
// or shut on a click or space. New text affects the height only at the next set_rect, which has to
// run before the pane is measured with it.
int xpstatus_pane::set_info(const panebar_pane_info* info) {
  if (!info || info->type != 2) return 0;
  apply_info(info);
  return 1;
}

int xpstatus_pane::draw(draw_manager* manager, const paint_context& ctx) {
  return manager ? manager->draw_status_pane(*this, ctx) : 0;
}

void xpstatus_pane::set_rect(const RECT& rect, int scroll) {
  panebar_pane::set_rect(rect, scroll);
  const ExplorerBarInfo* style = ExplorerBarInfo::current;
  if (!style) return;
  const style_edges& m = style->body_style.body_margin;
  const style_edges& p = style->body_style.body_padding;
  const double points = style->header_style.caption_font.lfHeight;
  const int n = lines.count;
  // Three lines at 8 points need 36.8 + 12.8, cut to 49, plus the margins and padding.
  expanded_height = m.top + m.bottom + p.top + p.bottom +
                    static_cast<int32_t>((n - 1) * points * 2.3 + points * 1.6);
}

int xpstatus_pane::on_lbutton_up(const event_lbuttonup& e) {
  if (!in_caption(e.get_point())) return 0;
  flip_expanded();
  // Clicking also focuses the caption, which on_press_space requires before it reacts.
  panebar_caption::set_focus(true);
  return RELAYOUT_ANIMATE;
}

int xpstatus_pane::on_press_space(const event_press_space&) {
  if (!caption_focused()) return 0;
  flip_expanded();
  return RELAYOUT_ANIMATE;
}

void xpstatus_pane::set_status_text(const char* text) {
  if (!text) text = "";
  status_text = text;
  const char* start = text;
  while (const char* lf = std::strchr(start, '\n')) {
    _string line;
    // The length includes the line feed: for "ab\ncd" the first piece has length 3.
    line.assign(start, static_cast<int32_t>(lf - start) + 1);
    lines.add(line);
    start = lf + 1;
  }
  // Text that ends in a line feed adds no empty last line, while blank lines in the middle are
  // kept.
  if (*start) lines.add(_string(start));
}
