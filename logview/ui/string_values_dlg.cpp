// The string and file-name value dialogs: rows checked by exact text, the
// box of selected values, and selected values the log no longer holds.
#include <cstring>
#include <string>

#include "module/log_module.h"
#include "module/resource_ids.h"
#include "ui/value_list_dlg.h"

// Keeps a list of selected texts in step with the check boxes of a value list. Rows that arrive
// during the fetch are checked when their text is in selected; a user's check or uncheck edits
// selected and refills the box of chosen values. When the fetch ends, selected values without a
// row get one. Fill selected before on_init_dialog, which shows it and starts the fetch.
string_filter_dlg::string_filter_dlg() { set_caption_id(IDS_STRING_FILTER); }

filename_filter_dlg::filename_filter_dlg() {
  set_caption_id(IDS_FILENAME_FILTER);
  set_labels(IDS_SELECT_FILE_NAMES, IDS_FILE_NAMES);
}

LRESULT string_filter_dlg::on_init_dialog() {
  list_view_ex_filter_dlg::on_init_dialog();
  if (!caption_text.empty()) SetWindowTextA(window, caption_text.c_str());
  fill_values_box();
  return 0;
}

bool string_filter_dlg::is_selected(const char* text) const {
  for (const _string& value : selected)
    if (std::strcmp(value.c_str(), text) == 0) return true;
  return false;
}

void string_filter_dlg::on_check_changed(check_list_notify* notification) {
  const _string text = row_text(notification->row, text_column());
  const bool checked = get_row_check(notification->row) != 0;
  auto found = selected.begin();
  while (found != selected.end() && std::strcmp(found->c_str(), text.c_str()) != 0) ++found;
  // A new pick goes to the end: with a, b selected, unchecking and rechecking a leaves b, a.
  if (checked && found == selected.end()) selected.emplace_back(text.c_str());
  if (!checked && found != selected.end()) selected.erase(found);
  fill_values_box();
}

void string_filter_dlg::after_set_text(LVITEMA& item, format_value_record* record) {
  if (selected.empty()) return;  // nothing to check: the row's text need not be read back
  // This check does not come back through on_check_changed, because add_value keeps adding true
  // around the hook.
  if (is_selected(row_text(item.iItem, text_column()).c_str())) set_row_check(item.iItem, CHECK_ON);
}

void string_filter_dlg::on_fetch_done() {
  rules_dlg_base::on_fetch_done();
  // Waits for the end of the fetch, since until then a value without a row may still arrive.
  add_missing_selected();
}

void string_filter_dlg::add_missing_selected() {
  const int rows = row_count();
  std::vector<char> text(kValueTextSize, '\0');
  // Walks a copy, so a change to selected from within add_value could not invalidate the loop.
  for (const _string& value : std::vector<_string>(selected.begin(), selected.end())) {
    bool held = false;
    for (int row = 0; row < rows && !held; ++row)
      held = std::strcmp(row_text(row, text_column()).c_str(), value.c_str()) == 0;
    if (held) continue;
    format_value_record record;
    record.text = text.data();
    record.text_size = kValueTextSize;
    if (format_through_filter(record, reinterpret_cast<const uint8_t*>(value.c_str()),
                              static_cast<uint32_t>(value.length())))
      add_value(&record);
  }
}

void string_filter_dlg::fill_values_box() {
  std::string joined;
  for (const _string& value : selected) {
    // display_form gets a copy; selected keeps the exact text that rows are compared with.
    _string shown(value.c_str());
    display_form(shown);
    if (!joined.empty()) joined += "\r\n";
    joined += shown.c_str();
  }
  if (window) SetDlgItemTextA(window, IDC_SELECTED_VALUES, joined.c_str());
}
