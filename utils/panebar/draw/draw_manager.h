// draw_manager: paints the panes of every side bar of the process (captions,
// bodies of each kind, toolbar buttons, the fade of a sliding body) into the
// container's off-screen buffer. One per process, made by the library.
#pragma once

#include <cstdint>

#include "items/paint_context.h"

class panebar_pane;
class xpstatus_pane;
class xpwindow_pane;
class xptoolbar_pane;
class xptoolbar_button;

// Style bit: bodies filled from the bottom up.
constexpr int32_t DRAW_BOTTOM_UP = 1;

class draw_manager {
 public:
  // The process's draw manager, set by the constructor.
  static draw_manager* current;

  draw_manager();
  draw_manager(const draw_manager&) = delete;
  draw_manager& operator=(const draw_manager&) = delete;
  virtual ~draw_manager();
  virtual int draw_status_pane(xpstatus_pane& pane, const paint_context& ctx);
  virtual int draw_window_pane(xpwindow_pane& pane, const paint_context& ctx);
  // One button row r of a toolbar body; ctx.dc is the body, ctx.images the
  // pane's button images.
  virtual int draw_button(xptoolbar_button& button, const RECT& row, const paint_context& ctx);
  virtual int draw_toolbar_pane(xptoolbar_pane& pane, const paint_context& ctx);
  virtual void set_style_bits(int32_t bits) { style_bits_ = bits; }
  virtual int32_t get_style_bits() const { return style_bits_; }

  // The check and radio marks (image 0 unchecked, 1 checked), kept by the
  // library; null draws none.
  void set_marks(const alpha_image_list* check, const alpha_image_list* radio) {
    check_marks_ = check;
    radio_marks_ = radio;
  }

 private:
  int32_t style_bits_ = 0;
  const alpha_image_list* check_marks_ = nullptr;
  const alpha_image_list* radio_marks_ = nullptr;
};
