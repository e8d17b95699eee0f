// The side bar's items as the bar fills and reads them.
#include "pane_items.h"

#include <string>

#include "plugin_options_holder.h"

namespace {

std::string string_of(HINSTANCE module, int id) {
  // The zeroed buffer makes a missing string come out empty; a text longer than 511 characters is
  // cut.
  char text[512] = {};
  LoadStringA(module, id, text, sizeof text);
  return text;
}

}  // namespace

LPARAM pane_at(HWND side_bar, int pane_index) {
  LPARAM pane = SendMessageA(side_bar, PANEBAR_GET_FIRST_PANE, 0, 0);
  // Index 2 takes two steps from the first pane. The walk stops at 0 when the panes run out, and
  // that 0 is the answer.
  for (int i = 0; pane && i < pane_index; ++i)
    pane = SendMessageA(side_bar, PANEBAR_GET_NEXT_PANE, static_cast<WPARAM>(pane), 0);
  return pane;
}

LPARAM item_at(HWND side_bar, int pane_index, int item_index) {
  const LPARAM pane = pane_at(side_bar, pane_index);
  if (!pane || item_index < 0) return 0;
  // Checked before the walk, so an index equal to the count gives 0: with three items, 2 is the
  // last one that exists.
  if (item_index >= SendMessageA(side_bar, PANEBAR_GET_BUTTON_COUNT, static_cast<WPARAM>(pane), 0))
    return 0;
  LPARAM item = SendMessageA(side_bar, PANEBAR_GET_FIRST_BUTTON, static_cast<WPARAM>(pane), 0);
  for (int i = 0; item && i < item_index; ++i)
    item = SendMessageA(side_bar, PANEBAR_GET_NEXT_BUTTON, static_cast<WPARAM>(pane), item);
  return item;
}

bool add_item(HWND side_bar, LPARAM pane, const item_row& row, HINSTANCE module) {
  // Both strings must live until SendMessageA returns, since info holds only pointers into them.
  std::string text = string_of(module, row.text);
  std::string second = string_of(module, row.second_text);
  panebar_button_info info{};
  // The state is flagged although it is left zero: that is what makes the item start disabled and
  // unchecked. Style and indent are flagged only for rows that use them.
  info.mask = BUTTON_INFO_ID | BUTTON_INFO_USER | BUTTON_INFO_STATE | BUTTON_INFO_IMAGE |
              BUTTON_INFO_TEXT | BUTTON_INFO_SECOND_TEXT;
  if (row.check) info.mask |= BUTTON_INFO_STYLE;
  if (row.indent) info.mask |= BUTTON_INFO_INDENT;
  info.command_id = row.command;
  info.image = row.image;
  info.text = text.data();
  info.second_text = second.data();
  info.style = row.check ? 1 : 0;
  info.indent = row.indent;
  return SendMessageA(side_bar, PANEBAR_ADD_BUTTON, static_cast<WPARAM>(pane),
                      reinterpret_cast<LPARAM>(&info)) != 0;
}

void add_option_items(HWND side_bar, LPARAM pane, const plugin_options_holder& options,
                      HINSTANCE module) {
  // Indexes run over the whole list in its present order, hidden options included; is_visible
  // answers false past the end, so a shorter list does no harm.
  for (int i = 0; i < 12; ++i) {
    if (!options.is_visible(i)) continue;
    const int name = options.id_at(i);
    const item_row row{options.command_of(name), name, options.second_text_of(name), 1, true, 22};
    add_item(side_bar, pane, row, module);
  }
  for (const item_row& row : ac_last_items) add_item(side_bar, pane, row, module);
}

int get_item_state(HWND side_bar, int pane_index, int item_index) {
  const LPARAM item = item_at(side_bar, pane_index, item_index);
  // A missing item reads the same as one that is disabled and unchecked.
  if (!item) return 0;
  panebar_button_info info{};
  info.mask = BUTTON_INFO_STATE;
  SendMessageA(side_bar, PANEBAR_GET_BUTTON_INFO, static_cast<WPARAM>(item),
               reinterpret_cast<LPARAM>(&info));
  return info.state;
}

bool set_item_checked(HWND side_bar, int pane_index, int item_index, bool checked) {
  const LPARAM item = item_at(side_bar, pane_index, item_index);
  if (!item) return false;
  panebar_button_info info{};
  info.mask = BUTTON_INFO_STATE;
  SendMessageA(side_bar, PANEBAR_GET_BUTTON_INFO, static_cast<WPARAM>(item),
               reinterpret_cast<LPARAM>(&info));
  info.mask = BUTTON_INFO_STATE;
  // The state read above supplies the enabled bit, and other bits are dropped. Checking an item in
  // state 1 gives 3; unchecking one in state 3 gives 1.
  info.state = (info.state & item_enabled) | (checked ? item_checked : 0);
  SendMessageA(side_bar, PANEBAR_SET_BUTTON_INFO, static_cast<WPARAM>(item),
               reinterpret_cast<LPARAM>(&info));
  return true;
}
