// The toolbar button: its information record, line height and use.
#include "panes/xptoolbar_button.h"

#include <cstring>

#include "panes/button_font.h"
#include "panes/xptoolbar_pane.h"

namespace {

// The cut-and-terminate copy of the button texts; nothing for no buffer.
void copy_text(const char* text, char* buffer, int32_t size) {
  // Turning away sizes of 0 and below first keeps the casts to size_t from yielding a huge
  // capacity.
  if (!buffer || size <= 0) return;
  const size_t length = std::strlen(text);
  const size_t n = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

}  // namespace

// The line height is measured once, here, so a later change of style does not alter it for
// existing buttons.
xptoolbar_button::xptoolbar_button(xptoolbar_pane* pane) : owner(pane) {
  HDC screen = GetDC(nullptr);
  {
    // The inner block makes the font's destructor run while the screen DC is still held; released
    // earlier, the old font could not be selected back.
    button_font font(screen);
    RECT r{0, 0, 100, 0};
    // DT_CALCRECT draws nothing and only sizes r, so one letter is enough to get the height of a
    // line.
    DrawTextA(screen, "S", 1, &r, DT_EDITCONTROL | DT_CALCRECT);
    line_height = r.bottom - r.top;
  }
  ReleaseDC(nullptr, screen);
}

void xptoolbar_button::set_text(const char* value) {
  // The base call records the change in flags; info_mask keeps the button's own record of it.
  panebar_caption::set_text(value);
  info_mask |= BUTTON_INFO_TEXT;
}

void xptoolbar_button::set_image(int32_t index) {
  panebar_caption::set_image(index);
  info_mask |= BUTTON_INFO_IMAGE;
}

// Fields outside the mask keep their values, so a caller can change one property alone.
void xptoolbar_button::set_info(const panebar_button_info* info) {
  if (!info) return;
  const uint32_t m = info->mask;
  if (m & BUTTON_INFO_ID) command_id = info->command_id;
  if (m & BUTTON_INFO_USER) user_value = info->user_value;
  if (m & BUTTON_INFO_STATE) button_state = info->state;
  if (m & BUTTON_INFO_IMAGE) set_image(info->image);
  if (m & BUTTON_INFO_TEXT) set_text(info->text);
  if (m & BUTTON_INFO_SECOND_TEXT) {
    if (info->second_text)
      second_text = info->second_text;
    else
      second_text.clear();
  }
  if (m & BUTTON_INFO_STYLE) style = info->style;
  if (m & BUTTON_INFO_INDENT) indent = info->indent;
  // Bits add up over calls, and only the low eight of the mask are remembered.
  info_mask |= m & 0xFF;
}

void xptoolbar_button::get_info(panebar_button_info* info) const {
  if (!info) return;
  const uint32_t m = info->mask;
  if (m & BUTTON_INFO_ID) info->command_id = command_id;
  if (m & BUTTON_INFO_USER) info->user_value = user_value;
  if (m & BUTTON_INFO_STATE) info->state = button_state;
  if (m & BUTTON_INFO_IMAGE) info->image = image;
  // Unlike a pane's record, text_size is left as it was, so the caller does not learn the full
  // length.
  if (m & BUTTON_INFO_TEXT) get_text(info->text, info->text_size);
  if (m & BUTTON_INFO_SECOND_TEXT) {
    copy_text(second_text.c_str(), info->second_text, info->second_text_size);
    // A size of 0 marks an empty second text; otherwise the capacity passed in stays.
    if (second_text.empty()) info->second_text_size = 0;
  }
  if (m & BUTTON_INFO_STYLE) info->style = style;
  if (m & BUTTON_INFO_INDENT) info->indent = indent;
}

int xptoolbar_button::use() {
  // The bit flips before the message goes out, so a parent that asks for the state while handling
  // it gets the new value.
  if (has_look()) button_state ^= 2;
  HWND bar = owner ? owner->container : nullptr;
  HWND parent = bar ? GetParent(bar) : nullptr;
  // SendMessageA returns only after the parent has handled the command. No member is used after
  // it, so keep further work on the button ahead of this call.
  if (parent) SendMessageA(parent, WM_COMMAND, static_cast<WPARAM>(command_id), 0);
  return 0;
}

int xptoolbar_button::on_lbutton_up(const event_lbuttonup&) {
  // A disabled button neither takes the focus nor sends its command.
  if (!enabled()) return 0;
  set_focus(true);
  return use();
}

// Focus is not tested here, unlike in xpstatus_pane, so the caller has to pick the button.
int xptoolbar_button::on_press_space(const event_press_space&) {
  if (!enabled()) return 0;
  return use();
}
