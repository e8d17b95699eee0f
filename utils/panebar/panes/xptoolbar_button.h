// A toolbar button: a row of the toolbar pane with an icon, a word-wrapped
// text, an enabled state and an optional check or radio look; using it sends
// WM_COMMAND to the side bar's parent.
#pragma once

#include "interfaces/panebar.h"
#include "items/hilight_obj.h"
#include "items/panebar_caption.h"

class xptoolbar_pane;

class xptoolbar_button : public panebar_caption, public hilight_obj {
 public:
  int32_t line_height = 0;  // of one line of text in the button font
  int32_t info_mask = 0;    // the button-information fields set so far
  int32_t command_id = 0;
  int32_t user_value = 0;
  _string second_text;
  int32_t style = 0;         // bits 0-1: 1 check look, 2 or 3 radio look
  int32_t button_state = 1;  // bit 0 enabled, bit 1 checked
  int32_t indent = 0;
  xptoolbar_pane* owner = nullptr;

  explicit xptoolbar_button(xptoolbar_pane* pane);

  int32_t get_flags() const override { return info_mask; }
  void set_text(const char* value) override;
  void set_image(int32_t index) override;
  int draw(draw_manager*, const paint_context&) override { return 0; }
  int on_press_space(const event_press_space& e) override;
  int on_lbutton_up(const event_lbuttonup& e) override;

  // The masked fields of a button description.
  void set_info(const panebar_button_info* info);
  // Fills the masked fields; texts cut to their buffers, a missing second
  // text given as "" with a size of 0.
  void get_info(panebar_button_info* info) const;

  bool enabled() const { return (button_state & 1) != 0; }
  bool checked() const { return (button_state & 2) != 0; }
  bool has_look() const { return (style & 3) != 0; }
  int32_t effective_indent() const { return (info_mask & BUTTON_INFO_INDENT) ? indent : 0; }

 private:
  // Toggles a look's checked bit and sends the command; nothing when disabled.
  int use();
};
