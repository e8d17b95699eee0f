// The filter editor: the user composes a named filter of a log view from
// copies of its filterable columns, switching filters on and off in a
// check list and editing their values in hb_ctrls' rule description
// control. While it runs it is the site of the filters it edits.
#pragma once

#include <windows.h>

#include "base/list.h"
#include "base/string.h"
#include "filters/filter_field_info.h"
#include "interfaces/rule_entry.h"
#include "ui/check_list_ctrl.h"
#include "ui/dlg_impl.h"

// The rule the description control shows: the switched-on filters, which
// the list does not own.
class base_rule : public RULE, public _list_t<LOG_RULE_ENTRY*> {
 public:
  position first_position() override { return first; }
  position next_position(position at) override {
    return at ? static_cast<node*>(at)->next : nullptr;
  }
  RULE_ENTRY* entry_at(position at) override { return at ? static_cast<node*>(at)->data : nullptr; }
  void set_changed(int flag) override {}
  bool is_reserved() override { return false; }
  bool is_rule_on() override { return true; }
};

class filter_dlg : public dlg_impl, public rule_entry_site {
 public:
  filter_dlg();
  ~filter_dlg() override;

  // Copies the owner's columns with their filters, and becomes their site.
  void set_filter_fields(filter_field_list& list, HWND owner);
  filter_field_list& get_filter_fields() { return fields; }
  // The "hb_log.ini" section of the filter node; null leaves it.
  void set_section_name(const char* text);

  // rule_entry_site
  int notify(int code, intptr_t a, intptr_t b) override;
  position first() override { return fields.first; }
  position next(position at, LOG_RULE_ENTRY** entry) override;
  void set_window(HWND window) override { description = window; }
  HWND get_window() override { return description; }

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_init_dialog() override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_destroy() override;
  void on_ok() override;

  _string filter_name;

 private:
  void fill_field_list();
  // Re-evaluates the filters, updates the checks and rebuilds the rule.
  void refresh();
  // The OK steps: false keeps the dialog open.
  bool accept_name();
  bool accept_rule();

  filter_field_list fields;
  base_rule rule;
  HWND description = nullptr;
  _string section_name;
  check_list_ctrl field_list;
};
