// The status pane (kind 2): lines of text under the caption; its body is as
// high as its lines need.
#pragma once

#include "base/list.h"
#include "base/string.h"
#include "items/panebar_pane.h"

class xpstatus_pane : public panebar_pane {
 public:
  _string status_text;     // the last text set
  _list_t<_string> lines;  // every line of every text set

  int get_info(panebar_pane_info* info) override { return fill_info(info, 2); }
  int set_info(const panebar_pane_info* info) override;
  int draw(draw_manager* manager, const paint_context& ctx) override;
  int32_t measure() override { return is_expanded() ? get_expanded_height() : get_height(); }
  // expanded_height holds the body's height here.
  int32_t get_expanded_height() const override { return get_height() + expanded_height; }
  // Also works out the body height from the lines and the caption font.
  void set_rect(const RECT& rect, int scroll) override;
  int on_lbutton_up(const event_lbuttonup& e) override;
  int on_press_space(const event_press_space& e) override;

  // The text's pieces between line feeds become lines after the ones held.
  void set_status_text(const char* text);
};
