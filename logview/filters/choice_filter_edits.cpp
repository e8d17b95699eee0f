// Editing the filters whose dialogs do not read the log: each copies its
// settings in, runs its dialog modally and takes them back only on OK.
#include <cstdio>
#include <vector>

#include "filters/datasize_filter.h"
#include "filters/date_time_filter.h"
#include "filters/direction_filter.h"
#include "filters/number_lookup_filter.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "ui/choice_dlgs.h"
#include "ui/date_time_filter_dlg.h"

// True means that the values were replaced; any other end of the dialog leaves them as they were.
bool number_lookup_filter::edit(HWND parent, int line) {
  number_lookup_filter_dlg dialog;
  if (field) {
    dialog.set_lookup_source(lookup, field->get_field_id());
    const _string format = load_string_resource(IDS_FILTER_TITLE);
    // The format, the caption and a NUL are room enough, since the caption takes the place of a
    // placeholder already counted in the format.
    std::vector<char> title(format.length() + field->get_caption().length() + 1);
    std::snprintf(title.data(), title.size(), format.c_str(), field->get_caption().c_str());
    dialog.set_caption_text(title.data());
  }
  dialog.selected = values;
  if (dialog.run_modal(parent) != IDOK) return false;
  values = dialog.selected;
  return true;
}

// direction_filter::edit builds its dialog from the template named here.
int direction_filter::dialog_template() const { return IDD_DIRECTION_FILTER; }
int state_filter::dialog_template() const { return IDD_STATE_FILTER; }

bool direction_filter::edit(HWND parent, int line) {
  direction_filter_dlg dialog(dialog_template());
  dialog.value0 = value0;
  dialog.value1 = value1;
  dialog.value2 = value2;
  if (dialog.run_modal(parent) != IDOK) return false;
  value0 = dialog.value0;
  value1 = dialog.value1;
  value2 = dialog.value2;
  return true;
}

bool datasize_filter::edit(HWND parent, int line) {
  bytes_filter_dlg_base dialog;
  // The ids come from virtual methods, so this one dialog also serves the speed and time span
  // filters with their own texts.
  dialog.caption_id = static_cast<int>(get_title_id());
  dialog.prompt_id = static_cast<int>(get_prompt_id());
  dialog.label_id = static_cast<int>(get_label_id());
  // -1 means not set and is not handed over; the dialog then keeps its own starting value.
  if (value != -1) dialog.first = value;
  if (value2 != -1) dialog.second = value2;
  dialog.relation = relation;
  if (dialog.run_modal(parent) != IDOK) return false;
  relation = dialog.relation;
  // Both values are taken back whatever the relation, so the one the relation does not use is
  // stored too.
  value = dialog.first;
  value2 = dialog.second;
  return true;
}

bool date_time_filter::edit(HWND parent, int line) {
  date_time_filter_dlg dialog;
  // Without usable values, such as a unit of -1 after loading an empty text, the dialog keeps its
  // own starting settings.
  if (has_values()) {
    dialog.last_mode = use_last_time;
    dialog.period.value = last_time_value;
    dialog.period.unit = last_time_type;
    dialog.from = from;
    dialog.to = to;
  }
  if (dialog.run_modal(parent) != IDOK) return false;
  // The period and the fixed dates are both taken back, whichever mode was chosen, so the other
  // mode's settings survive for the next edit.
  use_last_time = dialog.last_mode;
  last_time_value = dialog.period.value;
  last_time_type = dialog.period.unit;
  from = dialog.from;
  to = dialog.to;
  return true;
}
