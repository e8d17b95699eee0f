// The port chooser's page: an edit for the port list and a list of the
// protocol's known ports, whose names a double click adds to the text; the
// text is checked with a tokenizer before it is taken. A dialog of its own
// (ChoosePort) or one page of a sheet (ChoosePort2).
#pragma once

#include <cstdint>
#include <string>

#include <commctrl.h>
#include <windows.h>

#include "interfaces/hb_ctrls.h"
#include "plugin_fw/sheets/page_impl.h"

// The list view of the page.
class list_ctrl : public win_impl {
 public:
  void insert_column(int index, const char* text, int width);
  void insert_item(int index, const char* text);
  void set_item_text(int item, int sub_item, const char* text);
};

class port_page : public page_impl {
 public:
  // The dialog of its own, or a page built for a sheet.
  explicit port_page(bool in_sheet);
  ~port_page() override;  // closes the tokenizer

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_init_dialog() override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_apply() override;

  virtual void on_list_double_click();
  virtual void on_edit_change();
  // save: the edit's text into ports; else ports into the edit.
  virtual void exchange_text(bool save);

  list_ctrl list;
  std::string ports;
  std::string caption;  // empty keeps the template's
  uint8_t tcp = 1;
  ITokenizer* tokenizer = nullptr;
  int in_sheet = 0;

 private:
  // The result of the last check of the text.
  bool text_valid_ = true;
};
