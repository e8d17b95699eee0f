// The sorted value dialogs: while the worker reads they only collect the
// formatted texts in a sorted map, and list them in order when the reading
// has ended. Subclasses serve the process, reason and application-extension
// filters.
#pragma once

#include <commctrl.h>

#include "ui/sorted_texts.h"
#include "ui/value_list_dlg.h"

class string_sort_filter_dlg : public string_filter_dlg {
 public:
  // Whether each collected text goes through the filter again when listed.
  virtual bool reformat_sorted() { return true; }
  virtual bool file_name_order() { return false; }

  void add_value(format_value_record* record) override;
  void on_fetch_done() override;

 protected:
  bool collecting = true;
  sorted_text_map sorted;
};

// Applications by name, path and icon; the special processes always offered.
class process_filter_dlg : public string_sort_filter_dlg {
 public:
  process_filter_dlg();
  bool file_name_order() override { return true; }
  int text_column() override { return 2; }
  _string build_statement() override;
  LRESULT on_init_dialog() override;
  LRESULT on_destroy() override;
  void before_set_text(LVITEMA& item, format_value_record* record) override;
  void on_fetch_done() override;

 private:
  HIMAGELIST images = nullptr;
};

// Reason texts of the log and the firewall's built-in reasons.
class reason_filter_dlg : public string_sort_filter_dlg {
 public:
  reason_filter_dlg();
  _string build_statement() override;
  void on_fetch_done() override;
};

// Application extensions with the shell's icon and description.
class app_ext_filter_dlg : public string_sort_filter_dlg {
 public:
  app_ext_filter_dlg();
  bool reformat_sorted() override { return false; }
  void display_form(_string& text) override;
  LRESULT on_init_dialog() override;
  LRESULT on_destroy() override;
  void before_set_text(LVITEMA& item, format_value_record* record) override;
  void after_set_text(LVITEMA& item, format_value_record* record) override;

 private:
  HIMAGELIST images = nullptr;
};

// Shows the list's header and gives it a 16x16 image list with the
// application icon first; null when it cannot be made.
HIMAGELIST prepare_icon_list(HWND list);
