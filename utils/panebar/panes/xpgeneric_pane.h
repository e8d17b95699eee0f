// The plain pane (kind 0): never drawn, no height, ignores its description;
// it still takes and passes the keyboard focus like a caption.
#pragma once

#include "items/panebar_pane.h"

class xpgeneric_pane : public panebar_pane {
 public:
  int get_info(panebar_pane_info*) override { return 1; }
  int set_info(const panebar_pane_info*) override { return 1; }
  int32_t measure() override { return 0; }
  int on_lbutton_up(const event_lbuttonup&) override { return 0; }
  int on_press_space(const event_press_space&) override { return 0; }
};
