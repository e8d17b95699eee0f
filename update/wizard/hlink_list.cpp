// hlink_list: measuring and drawing its items' marked texts, and the mouse
// and keyboard on their links.
#include "hlink_list.h"

#include <string>
#include <vector>

namespace {

// The text is drawn this far right of the item's left edge.
constexpr int kTextIndent = 3;

}  // namespace

// This is the function hlink_list names as its _list_t template argument; a null pointer passes
// through without effect.
void free_draw_string_list(draw_string_list* text) {
  delete text;
}

// The displays are filled in before the table is attached. Clearing laid_out marks the layout of
// each text object already made as stale, since it was worked out with the former links. Objects
// made later take the table from the links member in item_text.
void hlink_list::set_links(link_entry* table) {
  fill_link_displays(table);
  links = table;
  for (node* n = first; n; n = n->next) {
    n->data->links = table;
    n->data->laid_out = false;
  }
}

// The item's data slot serves as a cache: zero means that no object was made yet, so the item's
// string is read and parsed once. Index 0 gets no object, so a box of three items has texts for 1
// and 2, and callers must expect null.
draw_string_list* hlink_list::item_text(int index) {
  if (!window || index <= 0) return nullptr;
  const LRESULT items = SendMessageA(window, LB_GETCOUNT, 0, 0);
  if (items == LB_ERR || index >= items) return nullptr;
  const LRESULT data = SendMessageA(window, LB_GETITEMDATA, index, 0);
  if (data != LB_ERR && data != 0) return reinterpret_cast<draw_string_list*>(data);
  const LRESULT length = SendMessageA(window, LB_GETTEXTLEN, index, 0);
  // LB_GETTEXTLEN leaves out the terminating null, so the buffer is one longer: 20 characters need
  // 21 bytes. An empty item or a failed query leaves a single null, which is parsed as an empty
  // text.
  std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  if (length > 0) SendMessageA(window, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  auto* object =
      new draw_string_list(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  fill_link_displays(links);
  object->links = links;
  object->parse(text.data());
  add(object);
  SendMessageA(window, LB_SETITEMDATA, index, reinterpret_cast<LPARAM>(object));
  return object;
}

// The indent is taken off both sides before the layout and added back to the width reported: a
// client area 200 wide lays the text out in 194. An item without a text object keeps the size the
// record came with.
LRESULT hlink_list::measure(MEASUREITEMSTRUCT* record) {
  draw_string_list* text = item_text(static_cast<int>(record->itemID));
  if (!text) return TRUE;
  RECT client{};
  GetClientRect(window, &client);
  text->layout(client.right - client.left - 2 * kTextIndent);
  record->itemHeight = static_cast<UINT>(text->layout_size.cy);
  record->itemWidth = static_cast<UINT>(text->layout_size.cx + 2 * kTextIndent);
  return TRUE;
}

LRESULT hlink_list::draw_item(const DRAWITEMSTRUCT* record) {
  draw_string_list* text = item_text(static_cast<int>(record->itemID));
  if (!text) return TRUE;
  RECT r = record->rcItem;
  OffsetRect(&r, kTextIndent, 0);
  // The focus look needs both states, because an item can be selected while the list has no focus.
  const bool focus = (record->itemState & ODS_FOCUS) && (record->itemState & ODS_SELECTED);
  text->draw(record->hDC, r, focus);
  return TRUE;
}

LRESULT hlink_list::on_reflected_message(MSG* parent_message, int* handled) {
  if (!parent_message) return 0;
  switch (parent_message->message) {
    case WM_MEASUREITEM:
      *handled = 1;
      return measure(reinterpret_cast<MEASUREITEMSTRUCT*>(parent_message->lParam));
    case WM_DRAWITEM:
      *handled = 1;
      return draw_item(reinterpret_cast<const DRAWITEMSTRUCT*>(parent_message->lParam));
    default: return win_impl::on_reflected_message(parent_message, handled);
  }
}

// The high word of the answer flags a miss and the low word carries the index: 0x00000004 gives
// item 4, 0x00010004 gives -1.
int hlink_list::item_at(POINT pt) const {
  const LRESULT hit = SendMessageA(window, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  if (hit == LB_ERR || HIWORD(hit)) return -1;  // outside every item
  return LOWORD(hit);
}

// Over a link the message ends here with TRUE; default_proc would go on to set the window class's
// cursor.
LRESULT hlink_list::on_set_cursor(UINT, UINT) {
  POINT pt{};
  GetCursorPos(&pt);
  ScreenToClient(window, &pt);
  const int index = item_at(pt);
  if (draw_string_list* text = index >= 0 ? item_text(index) : nullptr)
    if (text->hit_test(pt)) return TRUE;
  return default_proc();
}

// The run's text is the key into the link table, and a run without an entry sends nothing. The
// message is sent, not posted, so the parent's handler has finished before the list goes on with
// its own default handling.
void hlink_list::send_link_command(const string_run* run) {
  if (!run) return;
  const link_entry* entry = find_link(links, run->text);
  if (!entry) return;
  SendMessageA(GetParent(window), WM_COMMAND, entry->id, 0);
}

LRESULT hlink_list::on_lbutton_up(POINT* pt) {
  const int index = item_at(*pt);
  if (draw_string_list* text = index >= 0 ? item_text(index) : nullptr)
    send_link_command(text->link_at(*pt));
  return default_proc();
}

// Space acts on the first link of the selected item, so further links in the same item need the
// mouse.
LRESULT hlink_list::on_key_up(UINT vkey) {
  if (vkey == VK_SPACE) {
    const LRESULT selected = SendMessageA(window, LB_GETCURSEL, 0, 0);
    if (draw_string_list* text =
            selected != LB_ERR ? item_text(static_cast<int>(selected)) : nullptr)
      send_link_command(text->first_link());
  }
  return default_proc();
}

// The flag is set before default_proc, so that code run from there sees the new state; the whole
// list is then repainted.
LRESULT hlink_list::on_set_focus(HWND) {
  focused = true;
  LRESULT result = default_proc();
  InvalidateRect(window, nullptr, TRUE);
  return result;
}

LRESULT hlink_list::on_kill_focus(HWND) {
  focused = false;
  LRESULT result = default_proc();
  InvalidateRect(window, nullptr, TRUE);
  return result;
}

// TRUE tells Windows that the background is done. The brush belongs to the system and must not be
// deleted.
LRESULT hlink_list::on_erase_bkgnd(HDC hdc) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}
