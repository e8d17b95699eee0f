// The pages of "DNS Cache Properties" and its two dialogs: "General" (the
// limits and the malformed-request switches), "Miscellaneous" (the
// exclusion list and the records marked for removal), "Exclusion List"
// and the records dialog "Edit". Used by the plug-in's sheet and the tests.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plugin_fw/sheets/page_impl.h"
#include "strings_page_impl.h"

class CDnsList;

using dns_removal_set = std::set<uint32_t>;

// A number typed into an edit: its digits (blanks around allowed) held to
// limit; 0 for text that is not a number.
uint32_t typed_number(const char* text, uint32_t limit);

class page_general : public page_impl {
 public:
  explicit page_general(CDnsList& plugin);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  void on_apply() override;

 private:
  void update_enabling();
  CDnsList& plugin;
};

class page_misc : public page_impl {
 public:
  explicit page_misc(CDnsList& plugin);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  void on_apply() override;

  string_list_ex exclusions;  // the working copy
  dns_removal_set removal;    // record ids chosen for removal

 private:
  // A host program named "vul.exe" shows only the exclusion group, at the
  // top.
  void hide_records_group();
  CDnsList& plugin;
};

class dlg_exclusion : public strings_page_impl {
 public:
  explicit dlg_exclusion(string_list_ex& list);
  LRESULT on_init_dialog() override;
  string_list_ex& edited_list() override { return list; }
  // Only sites that can stand as lines of the settings file.
  bool acceptable(const std::string& text) override;
  void on_ok() override;

 private:
  string_list_ex& list;
};

// The cached records not yet marked, to be marked for removal. The sort
// column is one value for the module, kept in the plug-in's SortColumn.
class dlg_records : public dlg_impl {
 public:
  dlg_records(CDnsList& plugin, const dns_removal_set& removal);
  ~dlg_records() override;
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;

  dns_removal_set removal;

 private:
  struct row {
    std::string dns, ip;
    uint32_t record_id;
  };
  void fill_rows();
  // The rows sorted by the sort column into the list view, item 0 selected.
  void show_rows();
  void select_row(int index);
  void remove_selected();
  void remove_all();
  void update_controls();

  CDnsList& plugin;
  HWND list = nullptr;
  std::vector<row> rows;
};
