// The toolbar pane (kind 1): a column of buttons under the caption, with the
// pane's own image list for their icons.
#pragma once

#include <memory>

#include "base/list.h"
#include "items/panebar_pane.h"
#include "panes/xptoolbar_button.h"
#include "ui/alpha_image.h"

void free_button(xptoolbar_button* button);

class xptoolbar_pane : public panebar_pane {
 public:
  _list_t<xptoolbar_button*, free_button> buttons;  // display order, owned
  std::unique_ptr<alpha_image_list> button_images;
  HWND container = nullptr;  // the side bar window; its parent gets the commands

  explicit xptoolbar_pane(HWND side_bar = nullptr) : container(side_bar) {}

  int get_info(panebar_pane_info* info) override { return fill_info(info, 1); }
  int set_info(const panebar_pane_info* info) override;
  // The caption or any button.
  bool has_focus() const override;
  // Clearing clears every button's focus too.
  bool set_focus(bool flag) override;
  int draw(draw_manager* manager, const paint_context& ctx) override;
  int32_t measure() override { return is_expanded() ? get_expanded_height() : get_height(); }
  // Caption + 5 + the rows + 5; the caption alone without buttons.
  int32_t get_expanded_height() const override;
  // Also measures the buttons' texts and gives each its row.
  void set_rect(const RECT& rect, int scroll) override;
  int on_lbutton_up(const event_lbuttonup& e) override;
  int on_focus_change(const event_focus_change& e) override;
  int on_press_space(const event_press_space& e) override;

  // A new button with the description applied, appended; null when it cannot be made.
  xptoolbar_button* add_button(const panebar_button_info* info);
  bool remove_last_button();
  void remove_all_buttons();
  int button_count() const { return buttons.count; }
  xptoolbar_button* first_button() const { return buttons.first ? buttons.first->data : nullptr; }
  xptoolbar_button* next_button(const xptoolbar_button* button) const;
  bool holds(const xptoolbar_button* button) const;
  // Replaces the pane's copy of the image list (null frees it).
  void set_images(std::unique_ptr<alpha_image_list> images) { button_images = std::move(images); }

 private:
  int focus_backward();
  int focus_forward();
};
