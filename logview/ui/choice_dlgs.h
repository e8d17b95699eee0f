// The small value dialogs that take their choices without reading the log:
// the named codes of a plug-in, the three direction or state flags, and a
// relation with one or two numbers for sizes, speeds and time spans.
#pragma once

#include <cstdint>
#include <vector>

#include "base/string.h"
#include "interfaces/event_description.h"
#include "ui/check_list_ctrl.h"
#include "ui/dlg_impl.h"

class number_lookup_filter_dlg : public dlg_impl {
 public:
  number_lookup_filter_dlg();

  void set_lookup_source(event_description* source, int32_t id) {
    lookup = source;
    field_id = id;
  }
  void set_caption_text(const char* text) { caption_text.assign(text ? text : ""); }

  LRESULT on_init_dialog() override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;

  // The checked codes, in row order.
  std::vector<int32_t> selected;

 private:
  void fill_names();

  event_description* lookup = nullptr;
  int32_t field_id = 0;
  _string caption_text;
  check_list_ctrl list;
};

class direction_filter_dlg : public dlg_impl {
 public:
  explicit direction_filter_dlg(int template_id);
  LRESULT on_init_dialog() override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;

  bool value0 = false;  // undefined (its box stays hidden)
  bool value1 = false;  // inbound or listening
  bool value2 = false;  // outbound or connected
};

class state_filter_dlg : public direction_filter_dlg {
 public:
  state_filter_dlg();
};

class bytes_filter_dlg_base : public dlg_impl {
 public:
  bytes_filter_dlg_base();
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  // Accepts a first value above 0 and, for "between", a second one above
  // the first; else the field at fault is selected, without a message.
  void on_ok() override;

  int32_t relation = 0;
  int32_t first = 5;
  int32_t second = 0;
  int caption_id = -1;
  int prompt_id = -1;
  int label_id = -1;

 private:
  void enable_second();
};
