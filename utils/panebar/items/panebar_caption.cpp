// panebar_caption: text, focus and the default event handlers; event dispatch.
#include "items/panebar_caption.h"

#include <cstring>

// Holds the state common to side bar items and turns events into handler calls. A sender calls
// dispatch on an event, which calls the item's virtual handler for that event type; the handler
// answers with relayout flags, or 0 when nothing changed. The property setters also record in
// flags which properties were set, and a copy takes those flags along with the values.
panebar_caption& panebar_caption::operator=(const panebar_caption& other) {
  if (this == &other) return *this;
  flags = other.flags;
  height = other.height;
  image = other.image;
  focused = other.focused;
  text = other.text;
  return *this;
}

void panebar_caption::set_height(int32_t h) {
  height = h;
  flags |= CAPTION_HEIGHT;
}

int32_t panebar_caption::get_text(char* buffer, int32_t size) const {
  const char* t = text.c_str();
  const int32_t length = static_cast<int32_t>(std::strlen(t));
  if (!buffer || size <= 0) return length;
  // One byte is kept for the terminator: 10 characters into a size of 8 copy 7, with the zero at
  // index 7.
  const int32_t n = length < size ? length : size - 1;
  std::memcpy(buffer, t, static_cast<size_t>(n));
  buffer[n] = 0;
  // A result of size or more tells the caller that the text was cut.
  return length;
}

// Null empties the text but still counts as setting it.
void panebar_caption::set_text(const char* value) {
  if (value)
    text = value;
  else
    text.clear();
  flags |= CAPTION_TEXT;
}

void panebar_caption::set_image(int32_t index) {
  image = index;
  flags |= CAPTION_IMAGE;
}

bool panebar_caption::set_focus(bool flag) {
  bool changed = (focused != 0) != flag;
  focused = flag ? 1 : 0;
  return changed;
}

// Through has_focus and set_focus, so that a toolbar pane's buttons count
// and lose their focus with it.
int panebar_caption::on_focus_change(const event_focus_change&) {
  if (has_focus()) return on_focus_off(event_focus_off{});
  return on_focus_on(event_focus_on{});
}

int panebar_caption::on_focus_off(const event_focus_off&) {
  // An item without focus answers 0, which spares a needless repaint.
  if (!has_focus()) return 0;
  set_focus(false);
  return RELAYOUT_REPAINT;
}

int panebar_caption::on_focus_on(const event_focus_on&) {
  if (has_focus()) return 0;
  set_focus(true);
  return RELAYOUT_REPAINT;
}

// The event's own type picks the handler, and the virtual call then reaches the override of the
// item's class.
int event_press_space::dispatch(panebar_caption& item) const {
  return item.on_press_space(*this);
}
int event_focus_change::dispatch(panebar_caption& item) const {
  return item.on_focus_change(*this);
}
int event_focus_off::dispatch(panebar_caption& item) const {
  return item.on_focus_off(*this);
}
int event_focus_on::dispatch(panebar_caption& item) const {
  return item.on_focus_on(*this);
}
int event_lbuttonup::dispatch(panebar_caption& item) const {
  return item.on_lbutton_up(*this);
}
