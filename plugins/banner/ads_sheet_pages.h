// The pages of "Ads Properties": keywords, sizes and miscellaneous settings,
// each over the sheet's working values. Used by ads_sheet.cpp and the tests.
#pragma once

#include "ads_sheet.h"
#include "plugin_fw/sheets/page_impl.h"

class htmls_page : public strings_page_impl {
 public:
  explicit htmls_page(ads_sheet_values& values);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  void update_buttons() override;
  bool editing_enabled() override;
  bool acceptable(const std::string& text) override { return keyword_fits(text.c_str()); }
  string_list_ex& edited_list() override { return values.keywords; }
  void on_apply() override;
  // The working list shown anew.
  void refill() {
    fill_list();
    select_and_show(0);
  }

 private:
  void reset_to_default();
  // A click on the icon: "adblock.ctl" replaces the working keywords.
  void import_keyword_file();
  ads_sheet_values& values;
};

class sizes_page : public page_impl {
 public:
  explicit sizes_page(ads_sheet_values& values);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  void on_apply() override;
  // The working list shown anew.
  void refill() {
    fill_list();
    SendDlgItemMessageA(window, 1010, LB_SETCURSEL, 0, 0);
    show_selection();
  }

 private:
  void fill_list();
  void show_selection();
  void update_buttons();
  // The edited size, false when an edit holds no number of 0-65535.
  bool edited_size(uint32_t& size);
  int find_size(uint32_t size);
  void add_or_modify(bool modify);
  void remove();
  void reset_to_default();

  ads_sheet_values& values;
  bool showing = false;
};

class misc_page : public page_impl {
 public:
  explicit misc_page(ads_sheet_values& values);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  void on_apply() override;

 private:
  ads_sheet_values& values;
  string_list_ex trusted;  // the page's own working copy
};

class harbelt_core;

// "Export/Import": the working keyword and size lists written to a list
// file and merged with one, under the logged-on user's identity.
class import_page : public page_impl {
 public:
  import_page(ads_sheet_values& values, harbelt_core* host, htmls_page& keywords, sizes_page& sizes);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

 private:
  // The pages' list boxes into the working lists, where they are open.
  void take_pages();
  void import_file();
  void export_file();
  // The open or save dialog on the page's file name; false when cancelled.
  bool choose_file(bool save);
  void show_error(const char* operation, int code, DWORD error);

  ads_sheet_values& values;
  harbelt_core* host;
  htmls_page& keywords;
  sizes_page& sizes;
  char file_name[MAX_PATH] = {};
};
