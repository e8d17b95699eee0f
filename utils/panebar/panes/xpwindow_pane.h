// The window pane (kind 3): hosts a child window that the client made, shown
// in the pane's body while the pane is expanded.
#pragma once

#include "items/panebar_pane.h"

class xpwindow_pane : public panebar_pane {
 public:
  HWND hosted = nullptr;
  HWND owner_window = nullptr;  // the side bar window the pane was made in
  uint8_t hidden_for_animation = 0;
  uint8_t keep_visible = 0;

  explicit xpwindow_pane(HWND owner = nullptr) : owner_window(owner) {}
  // Destroys the hosted window.
  ~xpwindow_pane() override;

  int get_info(panebar_pane_info* info) override { return fill_info(info, 3); }
  int set_info(const panebar_pane_info* info) override;
  int draw(draw_manager* manager, const paint_context& ctx) override;
  int32_t measure() override { return is_expanded() ? get_expanded_height() : get_height(); }
  // Moves, shows or hides the hosted window for the rectangle.
  void set_rect(const RECT& rect, int scroll) override;
  int on_lbutton_up(const event_lbuttonup& e) override;
  int on_press_space(const event_press_space& e) override;

  void set_window(HWND window) { hosted = window; }
  HWND get_window() const { return hosted; }
  // Bit 0 keeps the hosted window visible while the pane slides; it stays set.
  void set_option(int value) {
    if (value & 1) keep_visible = 1;
  }

 private:
  int scroll_ = 0;  // of the last placing, to map clicks into the hosted window
};
