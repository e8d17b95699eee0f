// panebar_caption: the part every side bar item has (text, height, icon,
// focus) with its input handlers; base of panes and toolbar buttons.
#pragma once

#include <cstdint>

#include "base/string.h"
#include "items/events.h"
#include "items/paint_context.h"

class draw_manager;

// Which caption properties were set.
constexpr int32_t CAPTION_TEXT = 2, CAPTION_IMAGE = 4, CAPTION_HEIGHT = 0x10;

class panebar_caption {
 public:
  int32_t flags = 0;
  _string text;
  int32_t height = 0;
  int32_t image = 0;
  uint8_t focused = 0;

  panebar_caption() = default;
  panebar_caption(const panebar_caption& other) { *this = other; }
  panebar_caption& operator=(const panebar_caption& other);

  virtual ~panebar_caption() = default;
  virtual int32_t get_flags() const { return flags; }
  virtual int32_t get_height() const { return height; }
  virtual void set_height(int32_t h);
  // Copies the text, cut to size - 1 characters; the text's full length.
  // A null buffer or a size of 0 gets nothing written.
  virtual int32_t get_text(char* buffer, int32_t size) const;
  virtual void set_text(const char* value);
  virtual int32_t get_image() const { return image; }
  virtual void set_image(int32_t index);
  virtual bool has_focus() const { return focused != 0; }
  // Whether the flag changed.
  virtual bool set_focus(bool flag);
  virtual int draw(draw_manager* manager, const paint_context& ctx) { return 0; }
  virtual int on_press_space(const event_press_space& e) { return 0; }
  virtual int on_focus_change(const event_focus_change& e);
  virtual int on_focus_off(const event_focus_off& e);
  virtual int on_focus_on(const event_focus_on& e);
  virtual int on_lbutton_up(const event_lbuttonup& e) { return 0; }
  virtual int on_unused_event1(const event_base& e) { return 0; }
  virtual int on_unused_event2(const event_base& e) { return 0; }
  virtual int on_unused_event3(const event_base& e) { return 0; }

  // The caption's own focus, whatever an override adds to it.
  bool caption_focused() const { return focused != 0; }
};
