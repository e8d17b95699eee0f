// panebar_pane: state bits, rectangles, the information record and the main pane.
#include "items/panebar_pane.h"

namespace {

// Keeps the state and rectangles shared by the pane kinds and moves them to and from the
// information record, where the mask picks the fields. The first pane constructed while no main
// pane is set becomes the main one, and a main pane clears the pointer when destroyed, so it never
// dangles; no successor is chosen then.
panebar_pane* main_pane = nullptr;

}  // namespace

panebar_pane* panebar_pane::main() {
  return main_pane;
}
void panebar_pane::set_main(panebar_pane* pane) {
  main_pane = pane;
}

panebar_pane::panebar_pane() {
  height = 24;
  if (!main_pane) main_pane = this;
}

panebar_pane::~panebar_pane() {
  if (main_pane == this) main_pane = nullptr;
}

int panebar_pane::fill_info(panebar_pane_info* info, int32_t type) {
  if (!info) return 1;
  info->type = type;
  // text_size goes in as the buffer's capacity and comes back as the full text length, even when
  // the text was cut.
  if (info->mask & PANE_INFO_TEXT) info->text_size = get_text(info->text, info->text_size);
  if (info->mask & PANE_INFO_IMAGE) info->image = get_image();
  if (info->mask & PANE_INFO_STATE) info->state = get_state();
  if (info->mask & PANE_INFO_HEIGHT) info->expanded_height = get_expanded_height();
  return 1;
}

void panebar_pane::apply_info(const panebar_pane_info* info) {
  if (!info) return;
  // The virtual setters are used so that a derived pane's overrides take part.
  if (info->mask & PANE_INFO_TEXT) set_text(info->text);
  if (info->mask & PANE_INFO_IMAGE) set_image(info->image);
  if (info->mask & PANE_INFO_STATE) set_state(info->state);
  if (info->mask & PANE_INFO_HEIGHT) set_expanded_height(info->expanded_height);
}

int panebar_pane::get_info(panebar_pane_info* info) {
  return fill_info(info, 0);
}

int panebar_pane::set_info(const panebar_pane_info* info) {
  apply_info(info);
  return 0;
}

void panebar_pane::set_rect(const RECT& rect, int) {
  pane_rect = rect;
  // With a top of 100 and a caption of 24 the hot area ends at 124, however tall the pane is.
  set_hot_rect(RECT{rect.left, rect.top, rect.right, rect.top + get_height()});
}

void panebar_pane::set_state(int32_t value) {
  // Only 0 expands: 1 sets the client's flag and leaves the expansion alone, 3 sets the flag and
  // collapses.
  if (value == 0) state |= PANE_EXPANDED;
  if (value & 1) state |= PANE_CLIENT_FLAG;
  if (value & 2) state &= ~PANE_EXPANDED;
  set_animating(true);
}

int32_t panebar_pane::get_state() const {
  return (is_expanded() ? 0 : 2) | ((state & PANE_CLIENT_FLAG) ? 1 : 0);
}
