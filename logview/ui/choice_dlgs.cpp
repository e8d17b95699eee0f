// The lookup, direction, state and size dialogs.
#include "ui/choice_dlgs.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/compare.h"
#include "base/tree.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "ui/value_list_dlg.h"

namespace {

// The ids belong to separate dialog templates, so one number may serve twice: 1015 is the list of
// the lookup dialog and the second value box of the size dialog.
constexpr int kListId = 1015;
constexpr int kNameSize = 1024;
constexpr int kUndefinedBox = 1019, kFirstBox = 1020, kSecondBox = 1021;
constexpr int kRelationBox = 1013, kFirstValue = 1014, kSecondValue = 1015, kPrompt = 1016, kFrame = 1017;
// The position, counted from 0, of the relation that takes two numbers. The relation box is filled
// from the lines of IDS_RELATIONS in their order, so that text must keep this relation on its
// fourth line.
constexpr int kBetween = 3;

// Names in ascending byte order: the tree walks its comparator's sign from
// the largest key, so the map gets the reversed sign.
int name_descending(const _string& a, const _string& b) { return -_cmp_string(a, b); }
using name_map = _list_map_t<unsigned, _string, name_descending>;

// The signed number of an edit box; 0 for text that is no number.
int32_t number_in(HWND dialog, int id) {
  // strtol stops at the first character that is no digit, so "12 KB" reads as 12. A number beyond
  // the range of a Windows long, which has 32 bits, comes back as the nearest limit, and the cast
  // then loses nothing.
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

}  // namespace

number_lookup_filter_dlg::number_lookup_filter_dlg() : dlg_impl(IDD_LOOKUP_VALUES) {}

LRESULT number_lookup_filter_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT number_lookup_filter_dlg::on_init_dialog() {
  run_opening_steps();
  if (!caption_text.empty()) SetWindowTextA(window, caption_text.c_str());
  HWND view = GetDlgItem(window, kListId);
  if (!view || !list.attach(view, false)) return 0;
  // The columns must exist before fill_names runs, as it writes the names into column 1.
  add_check_value_columns(view, 0);
  fill_names();
  return 0;
}

// Works in two passes: the names are first gathered in a sorted map, which also merges equal ones,
// and the rows are then inserted in the map's order. Without a lookup source the list stays empty.
void number_lookup_filter_dlg::fill_names() {
  if (!lookup) return;
  name_map names;
  std::vector<char> buffer(kNameSize, '\0');
  // get_next fills the record for the current position and returns the following one. The last
  // record therefore arrives together with a 0, and the rest of the body must still handle it
  // before the loop ends.
  for (intptr_t at = lookup->get_first(field_id); at;) {
    // Cleared each round, so that an entry for which no name is written counts as an empty name
    // and not as the one before it.
    buffer[0] = '\0';
    event_name_record record;
    record.name = buffer.data();
    record.name_size = kNameSize;
    at = lookup->get_next(field_id, at, &record);
    // A name that fills the buffer comes without its end.
    buffer[kNameSize - 1] = '\0';
    const _string name(buffer.data());
    // An equal name takes the code read last.
    if (auto* node = names.insert(static_cast<unsigned>(record.value), name)) node->key = name;
  }
  HWND view = GetDlgItem(window, kListId);
  int row = 0;
  for (auto* node = names.first(); node; node = name_map::next(node), ++row) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<char*>("");
    // The row carries its code, and on_ok reads it back from here. The unsigned code is taken as
    // signed, as in selected: 4294967295 becomes -1.
    item.lParam = static_cast<LPARAM>(static_cast<int32_t>(node->value));
    const int at = static_cast<int>(SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMA text = {};
    text.iSubItem = 1;
    text.pszText = const_cast<char*>(node->key.c_str());
    SendMessageA(view, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&text));
    // Ticks the codes that were selected before the dialog opened. The check message takes the row
    // in the high word and the column in the low word: row 2, column 0 is 2 << 16, or 131072.
    for (int32_t value : selected)
      if (value == static_cast<int32_t>(node->value))
        SendMessageA(view, CHECK_LIST_SET_CHECK, static_cast<WPARAM>(at) << 16, CHECK_ON);
  }
}

// Rebuilds selected from the ticked rows alone. A code that was selected before but that the
// lookup source did not list has no row, and so drops out here.
void number_lookup_filter_dlg::on_ok() {
  HWND view = GetDlgItem(window, kListId);
  selected.clear();
  const int rows = static_cast<int>(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    if (!SendMessageA(view, CHECK_LIST_GET_CHECK, static_cast<WPARAM>(row) << 16, 0)) continue;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageA(view, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    selected.push_back(static_cast<int32_t>(item.lParam));
  }
  end_dialog(IDOK);
}

// The template is a parameter so that state_filter_dlg can reuse all the handling with its own
// resource. Both templates need the check boxes 1019 to 1021.
direction_filter_dlg::direction_filter_dlg(int template_id) : dlg_impl(template_id) {}

state_filter_dlg::state_filter_dlg() : direction_filter_dlg(IDD_STATE_FILTER) {}

LRESULT direction_filter_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT direction_filter_dlg::on_init_dialog() {
  run_opening_steps();
  CheckDlgButton(window, kUndefinedBox, value0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, kFirstBox, value1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, kSecondBox, value2 ? BST_CHECKED : BST_UNCHECKED);
  return 0;
}

// No combination is refused: with all three boxes clear, the dialog closes with three false flags.
void direction_filter_dlg::on_ok() {
  value0 = IsDlgButtonChecked(window, kUndefinedBox) == BST_CHECKED;
  value1 = IsDlgButtonChecked(window, kFirstBox) == BST_CHECKED;
  value2 = IsDlgButtonChecked(window, kSecondBox) == BST_CHECKED;
  end_dialog(IDOK);
}

bytes_filter_dlg_base::bytes_filter_dlg_base() : dlg_impl(IDD_BYTES_FILTER) {}

LRESULT bytes_filter_dlg_base::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT bytes_filter_dlg_base::on_init_dialog() {
  run_opening_steps();
  const _string relations = load_string_resource(IDS_RELATIONS);
  const std::string all = relations.c_str();
  // Adds one entry per line. "a\nb\n" gives "a" at start 0 and "b" at start 2; at start 4 the
  // piece is empty and ends the text, so it is skipped. An empty line further up is still added,
  // since leaving it out would shift the positions that relation and kBetween refer to.
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string piece = all.substr(start, std::min<size_t>(end - start, 199));
    if (!piece.empty() || end < all.size())
      SendDlgItemMessageA(window, kRelationBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(piece.c_str()));
    start = end + 1;
  }
  // The selection can be set only once the entries are there.
  SendDlgItemMessageA(window, kRelationBox, CB_SETCURSEL, relation, 0);
  // An id of -1 leaves the text of the template in place, here and for the prompt and the frame.
  if (caption_id != -1) SetWindowTextA(window, load_string_resource(caption_id).c_str());
  if (prompt_id != -1) SetDlgItemTextA(window, kPrompt, load_string_resource(prompt_id).c_str());
  if (label_id != -1) SetDlgItemTextA(window, kFrame, load_string_resource(label_id).c_str());
  SetDlgItemInt(window, kFirstValue, static_cast<UINT>(first), TRUE);
  SetDlgItemInt(window, kSecondValue, static_cast<UINT>(second), TRUE);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the second box has to be brought in line by hand.
  enable_second();
  return 0;
}

void bytes_filter_dlg_base::enable_second() {
  const LRESULT chosen = SendDlgItemMessageA(window, kRelationBox, CB_GETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(window, kSecondValue), chosen == kBetween);
}

LRESULT bytes_filter_dlg_base::on_command(WPARAM wparam) {
  // By the time CBN_SELCHANGE arrives, CB_GETCURSEL already gives the new choice. The command
  // still goes on to the base class afterwards.
  if (LOWORD(wparam) == kRelationBox && HIWORD(wparam) == CBN_SELCHANGE) enable_second();
  return dlg_impl::on_command(wparam);
}

void bytes_filter_dlg_base::on_ok() {
  const int32_t chosen = static_cast<int32_t>(SendDlgItemMessageA(window, kRelationBox, CB_GETCURSEL, 0, 0));
  const int32_t a = number_in(window, kFirstValue);
  const int32_t b = number_in(window, kSecondValue);
  // The members are written only once the input has passed. "Between" accepts 5 and 10 but refuses
  // 5 and 5; any other relation looks at the first number alone and stores the second as it
  // stands, even 0.
  if (a > 0 && (chosen != kBetween || (b > 0 && a < b))) {
    relation = chosen;
    first = a;
    second = b;
    end_dialog(IDOK);
    return;
  }
  // A first value above 0 means that the second one failed, as with "between" 10 and 5. Its whole
  // text is selected, so typing replaces it.
  const int fault = a > 0 ? kSecondValue : kFirstValue;
  SendDlgItemMessageA(window, fault, EM_SETSEL, 0, -1);
  SetFocus(GetDlgItem(window, fault));
}
