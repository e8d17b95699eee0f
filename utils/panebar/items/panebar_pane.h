// panebar_pane: what every pane kind shares (rectangles for the layout,
// expanded state, the client's flag, the information record) and the
// process-wide main pane, drawn with the main section's look.
#pragma once

#include "interfaces/panebar.h"
#include "items/hilight_obj.h"
#include "items/panebar_caption.h"

// Bits of panebar_pane::state.
constexpr int32_t PANE_TOGGLED = 2, PANE_EXPANDED = 8, PANE_CLIENT_FLAG = 0x10;

class panebar_pane : public panebar_caption, public hilight_obj {
 public:
  RECT pane_rect{};
  RECT target_rect{};
  RECT drawn_rect{};
  int32_t state = 0;
  int32_t expanded_height = 0;
  uint8_t dirty = 0;
  uint8_t animating = 0;

  panebar_pane();
  ~panebar_pane() override;

  // Fills the masked fields of the pane information record (type 0); 1.
  virtual int get_info(panebar_pane_info* info);
  // Applies text, image, state and expanded height; 0.
  virtual int set_info(const panebar_pane_info* info);
  virtual RECT get_rect() const { return pane_rect; }
  // The caption is the hot area: the rectangle's top caption-height pixels.
  virtual void set_rect(const RECT& rect, int scroll);
  virtual RECT get_target_rect() const { return target_rect; }
  virtual void set_target_rect(const RECT& r) { target_rect = r; }
  // The height the layout gives the pane; kinds override.
  virtual int32_t measure() { return 0; }
  virtual void set_drawn_rect(const RECT& r) { drawn_rect = r; }
  virtual RECT get_drawn_rect() const { return drawn_rect; }
  virtual bool is_dirty() const { return dirty != 0; }
  virtual void set_dirty(bool flag) { dirty = flag ? 1 : 0; }
  virtual bool is_toggled() const { return (state & PANE_TOGGLED) != 0; }
  virtual bool is_expanded() const { return (state & PANE_EXPANDED) != 0; }
  virtual bool is_animating() const { return animating != 0; }
  virtual void set_animating(bool flag) { animating = flag ? 1 : 0; }
  virtual void toggle_second_bit() { state ^= PANE_TOGGLED; }
  virtual void toggle_expanded() { state ^= PANE_EXPANDED; }
  virtual void set_state_bits(int32_t bits) { state = bits; }
  virtual int32_t* state_address() { return &state; }
  // 0 expands; bit 0 sets the client's flag; bit 1 collapses; then animates.
  virtual void set_state(int32_t value);
  // Bit 1 when collapsed, bit 0 the client's flag.
  virtual int32_t get_state() const;
  virtual void set_expanded_height(int32_t h) { expanded_height = h; }
  virtual int32_t get_expanded_height() const { return expanded_height; }

  // The pane drawn with the main section's look, or null.
  static panebar_pane* main();
  static void set_main(panebar_pane* pane);

 protected:
  int fill_info(panebar_pane_info* info, int32_t type);
  void apply_info(const panebar_pane_info* info);
  // Whether a content point is not below the caption.
  bool in_caption(POINT p) const { return p.y <= pane_rect.top + get_height(); }
  // The user's expand or collapse: bits 2 and 8 flip.
  void flip_expanded() {
    toggle_second_bit();
    toggle_expanded();
  }
};
