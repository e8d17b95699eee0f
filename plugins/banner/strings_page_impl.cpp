// A page of a string list: the edit box and list box kept together, and the buttons by what the
// edit box holds.
#include "strings_page_impl.h"

#include <vector>

namespace ids = strings_page_ids;

namespace {

// Edits a string list through a list box that serves as the working copy. on_init_dialog fills the
// box from edited_list(), the three buttons change only the box, and take_items writes the result
// back. Typing selects the first item that starts with the text, and picking an item puts its text
// into the edit box. The constant is the edit buffer's size, 255 bytes and a NUL.
constexpr int kEntered = 256;

std::string item_text(HWND list, int index) {
  // The length comes without the NUL, hence the extra byte. An index with no item gives an empty
  // string.
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::vector<char> text(static_cast<size_t>(length) + 1);
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

}  // namespace

LRESULT strings_page_impl::on_init_dialog() {
  page_impl::on_init_dialog();
  // Limits typing to what the buffer in entered() can take beside its NUL.
  SendDlgItemMessageA(window, ids::edit, EM_LIMITTEXT, kEntered - 1, 0);
  fill_list();
  select_and_show(0);
  return TRUE;
}

void strings_page_impl::fill_list() {
  HWND list = GetDlgItem(window, ids::list);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (auto* n = edited_list().first; n; n = n->next)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n->data));
}

// An index past the end falls back to the last item: 2 with two items left becomes 1. In an empty
// box it becomes -1, which clears the selection and leaves the edit box's text alone.
void strings_page_impl::select_and_show(int index) {
  HWND list = GetDlgItem(window, ids::list);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  if (index >= count) index = count - 1;
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (index >= 0) show_text(item_text(list, index));
  update_buttons();
}

// SetDlgItemTextA sends EN_CHANGE before it returns, and the flag keeps on_command from taking
// that for typing. Otherwise picking "ad" in a box where "ads" comes first would move the
// selection to "ads".
void strings_page_impl::show_text(const std::string& text) {
  showing = true;
  SetDlgItemTextA(window, ids::edit, text.c_str());
  showing = false;
}

std::string strings_page_impl::entered() {
  char text[kEntered] = {};
  GetDlgItemTextA(window, ids::edit, text, sizeof text);
  std::string value = text;
  normalise(value);
  return value;
}

// Compares whole texts, so "Spam" finds "spam" but "spa" does not. Add and Modify rely on this to
// keep duplicates out.
int strings_page_impl::find_item(const std::string& text) {
  HWND list = GetDlgItem(window, ids::list);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (_stricmp(item_text(list, i).c_str(), text.c_str()) == 0) return i;
  return -1;
}

// For a text already in the box Add and Modify go off and Remove goes on; for a new acceptable one
// it is the reverse, and Modify also needs a selected item.
void strings_page_impl::update_buttons() {
  const bool enabled = editing_enabled();
  for (int id : {ids::edit, ids::list}) EnableWindow(GetDlgItem(window, id), enabled);
  const std::string text = entered();
  const bool fresh = acceptable(text) && find_item(text) < 0;
  const bool selected = SendDlgItemMessageA(window, ids::list, LB_GETCURSEL, 0, 0) != LB_ERR;
  EnableWindow(GetDlgItem(window, ids::add), enabled && fresh);
  EnableWindow(GetDlgItem(window, ids::remove), enabled && !text.empty() && find_item(text) >= 0);
  EnableWindow(GetDlgItem(window, ids::modify), enabled && fresh && selected);
}

void strings_page_impl::add() {
  const std::string text = entered();
  // Repeats the button's conditions, so a command that arrives regardless of the button's state
  // adds nothing.
  if (!acceptable(text) || find_item(text) >= 0) return;
  HWND list = GetDlgItem(window, ids::list);
  const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Uses the index the box returned, since a sorted box need not put the new item last.
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SetFocus(list);
  mark_changed();
  update_buttons();
}

void strings_page_impl::modify() {
  const std::string text = entered();
  HWND list = GetDlgItem(window, ids::list);
  const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR || !acceptable(text) || find_item(text) >= 0) return;
  // A list box has no message to replace a text, so the item is deleted and inserted at the same
  // index. The deletion drops the selection, which is then set again.
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  mark_changed();
  update_buttons();
}

void strings_page_impl::remove() {
  HWND list = GetDlgItem(window, ids::list);
  const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return;
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  // The same index now holds the item that followed: removing B from A, B, C shows C. This call
  // updates the buttons too.
  select_and_show(static_cast<int>(at));
  mark_changed();
}

// Looks for the first item that begins with the typed text, ignoring case: "sp" selects "spam".
// With no match, or nothing typed, -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE,
// so the typed text is not overwritten.
void strings_page_impl::select_typed() {
  const std::string text = entered();
  HWND list = GetDlgItem(window, ids::list);
  int found = -1;
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; !text.empty() && i < count && found < 0; ++i)
    if (_strnicmp(item_text(list, i).c_str(), text.c_str(), text.size()) == 0) found = i;
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  update_buttons();
}

void strings_page_impl::take_items() {
  HWND list = GetDlgItem(window, ids::list);
  string_list_ex& target = edited_list();
  // Emptied first, because append only adds; the list then takes the box's order.
  target.reset();
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::string text = item_text(list, i);
    if (!text.empty()) target.append(text.c_str());
  }
}

LRESULT strings_page_impl::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  switch (id) {
    case ids::add: add(); return 0;
    case ids::modify: modify(); return 0;
    case ids::remove: remove(); return 0;
    case ids::list:
      if (code == LBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageA(window, ids::list, LB_GETCURSEL, 0, 0);
        if (at != LB_ERR) show_text(item_text(GetDlgItem(window, ids::list), static_cast<int>(at)));
        update_buttons();
      }
      return 0;
    case ids::edit:
      // Only real typing moves the selection; changes made by show_text are passed over.
      if (code == EN_CHANGE && !showing) select_typed();
      return 0;
    default: return page_impl::on_command(wparam);
  }
}
