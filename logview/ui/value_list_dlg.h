// The check-box value dialogs: the user picks values of a number or text
// column filter from a check list of the values present in the log. Each
// keeps its own copy of the filter's selected values, which the filter's
// edit fills before the run and reads back on OK.
#pragma once

#include <commctrl.h>

#include <cstdint>
#include <vector>

#include "base/string.h"
#include "ui/check_list_ctrl.h"
#include "ui/rules_dlg_base.h"

// Sets a value list up as the value dialogs show it: full-row selection and
// the given extended styles, a 20-pixel check column and the "Value" column
// over the rest of the width less 40.
void add_check_value_columns(HWND view, DWORD extended_styles);

class list_view_filter_dlg : public rules_dlg_base {
 public:
  explicit list_view_filter_dlg(int template_id) : rules_dlg_base(template_id) {}

  virtual void on_check_changed(check_list_notify* notification) {}
  virtual void before_insert(LVITEMA& item, format_value_record* record) {}
  virtual void after_insert(LVITEMA& item, format_value_record* record) {}
  virtual void before_set_text(LVITEMA& item, format_value_record* record) {}
  virtual void after_set_text(LVITEMA& item, format_value_record* record) {}

  // Appends a row holding the record's text; the dialog's own checks raise
  // no notification.
  void add_value(format_value_record* record) override;

  LRESULT on_init_dialog() override;
  LRESULT on_notify(int control_id, NMHDR* header) override;

 protected:
  // The attached list, looked up once: rows are added at the pace values arrive.
  HWND list_window() const { return list.window ? list.window : GetDlgItem(window, kListId); }
  int row_count() const;
  void set_row_check(int row, int state);
  int get_row_check(int row);
  LPARAM row_data(int row) const;
  _string row_text(int row, int column) const;

  static constexpr int kListId = 1015;
  check_list_ctrl list;
  bool adding = false;
};

// Template 158: labels above the list and a box of the selected values.
class list_view_ex_filter_dlg : public list_view_filter_dlg {
 public:
  list_view_ex_filter_dlg();
  void set_labels(int select_label, int values_label);
  LRESULT on_init_dialog() override;

 protected:
  int select_label_id = -1;
  int values_label_id = -1;
};

class string_filter_dlg : public list_view_ex_filter_dlg {
 public:
  string_filter_dlg();

  virtual int text_column() { return 1; }
  virtual void display_form(_string& text) {}

  void set_caption_text(const char* text) { caption_text.assign(text ? text : ""); }
  LRESULT on_init_dialog() override;
  void on_check_changed(check_list_notify* notification) override;
  void after_set_text(LVITEMA& item, format_value_record* record) override;
  void on_fetch_done() override;

  // Texts matched exactly, with case, in the filter's order.
  std::vector<_string> selected;

 protected:
  void fill_values_box();
  // Adds the selected values that no row holds, checked, at the end.
  void add_missing_selected();
  bool is_selected(const char* text) const;

  _string caption_text;
};

class filename_filter_dlg : public string_filter_dlg {
 public:
  filename_filter_dlg();
};

// Rows are identified by the low 32 bits of their value, sign-extended.
class number_filter_dlg : public list_view_filter_dlg {
 public:
  number_filter_dlg();

  void on_value(const uint8_t* value, uint32_t length) override;
  void before_insert(LVITEMA& item, format_value_record* record) override;
  void after_insert(LVITEMA& item, format_value_record* record) override;
  void on_check_changed(check_list_notify* notification) override;
  void on_fetch_done() override;

  std::vector<int64_t> selected;

 private:
  bool is_selected(int64_t value) const;
};
