// Editing the list filters: each runs its value dialog over a copy of its
// values and takes the dialog's list back only on OK.
#include <vector>

#include "filters/list_filters.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "ui/sorted_values_dlg.h"
#include "ui/value_list_dlg.h"

namespace {

// Runs a string value dialog over texts; true (and texts replaced) on OK.
bool run_string_dialog(string_filter_dlg& dialog, filter_field_info* field, std::vector<_string>& texts,
                       HWND parent) {
  dialog.selected = texts;
  dialog.set_field_info(field);
  if (dialog.run_modal(parent) != IDOK) return false;
  texts = dialog.selected;
  return true;
}

}  // namespace

bool number_filter::edit(HWND parent, int line) {
  number_filter_dlg dialog;
  dialog.selected.assign(values.begin(), values.end());
  dialog.set_field_info(field);
  if (dialog.run_modal(parent) != IDOK) return false;
  values.clear();
  for (const int64_t value : dialog.selected) values.push_back(static_cast<int32_t>(value));
  return true;
}

bool string_filter::edit(HWND parent, int line) {
  string_filter_dlg dialog;
  if (field) {
    char caption[1024];
    snprintf_z(caption, sizeof caption, load_string_resource(IDS_FILTER_TITLE).c_str(), field->get_caption().c_str());
    dialog.set_caption_text(caption);
  }
  return run_string_dialog(dialog, field, values, parent);
}

bool filename_filter::edit(HWND parent, int line) {
  filename_filter_dlg dialog;
  return run_string_dialog(dialog, field, values, parent);
}

bool app_ext_filter::edit(HWND parent, int line) {
  app_ext_filter_dlg dialog;
  return run_string_dialog(dialog, field, values, parent);
}

bool process_filter::edit(HWND parent, int line) {
  process_filter_dlg dialog;
  return run_string_dialog(dialog, field, values, parent);
}

bool reason_filter::edit(HWND parent, int line) {
  reason_filter_dlg dialog;
  return run_string_dialog(dialog, field, values, parent);
}
