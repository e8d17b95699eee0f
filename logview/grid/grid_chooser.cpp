// The column chooser of hb_cmn over the grid's columns.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/trace_log.h"
#include "grid/grid_ctrl.h"
#include "interfaces/hb_cmn.h"
#include "module/hb_cmn_library.h"

// Runs the column dialog over a copy of the grid's columns and carries the result back. The
// present widths and order are first read from the list view into the fields, fill_columns_holder
// turns the fields into records in holder_, and when the dialog answers true apply_chosen_columns
// writes order and visibility back, saves and reloads. The dialog is released whether or not it
// ran.
bool grid_ctrl::choose_columns() {
  if (!read_column_layout(true)) return false;
  HMODULE library = get_hb_cmn_instance();
  if (!library) return false;
  auto create = reinterpret_cast<create_column_dlg_fn>(
      reinterpret_cast<void*>(GetProcAddress(library, "create_column_dlg")));
  if (!create) {
    trace_log::write(nullptr, "[-] create_column_dlg: can't get creation function");
    return false;
  }
  cmn_column_dialog* dialog = create(0);
  if (!dialog) return false;
  dialog->set_input(&holder_);
  bool answer = false;
  if (fill_columns_holder()) {
    answer = dialog->run(window);
    if (answer) apply_chosen_columns();
  }
  dialog->release();
  clear_row_cache();
  return answer;
}

bool grid_ctrl::fill_columns_holder() {
  holder_.free_all();
  if (!columns_.first) return false;
  std::vector<COLUMN_INFO*> records;
  for (auto* n = columns_.first; n; n = n->next) {
    field_info* f = n->data;
    if (!f->is_defined()) continue;
    auto* r = new COLUMN_INFO{};
    r->caption = f->get_caption().c_str();
    r->order = f->get_default_position();
    r->visible = f->is_visible() ? 1 : 0;
    r->visible_by_default = f->is_visible_by_default() ? 1 : 0;
    r->alignment = static_cast<uint32_t>(f->get_flags() & 0xF0);
    r->width = f->get_width();
    r->default_width = f->get_default_width();
    r->column_id = f->get_column_index();
    r->position = f->get_position();
    records.push_back(r);
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const COLUMN_INFO* a, const COLUMN_INFO* b) { return a->order < b->order; });
  // Default places become dense: 3, 3, 10 turn into 0, 1, 2, ties keeping the column list's order.
  for (size_t i = 0; i < records.size(); ++i) records[i]->order = static_cast<int32_t>(i);
  // The shown columns take their current order among the places they hold.
  std::vector<size_t> places;
  std::vector<COLUMN_INFO*> shown;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i]->visible) {
      places.push_back(i);
      shown.push_back(records[i]);
    }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const COLUMN_INFO* a, const COLUMN_INFO* b) { return a->position < b->position; });
  // Hidden columns stay where they are. With default order A, B, C, D, B hidden and positions C 0,
  // D 1, A 2, places is 0, 2, 3 and the result is C, B, D, A.
  for (size_t i = 0; i < places.size(); ++i) records[places[i]] = shown[i];
  for (COLUMN_INFO* r : records) holder_.append(r);
  return !records.empty();
}

bool grid_ctrl::apply_chosen_columns() {
  bool matched = false;
  int position = 0;
  COLS_POSITION at = holder_.get_first();
  while (at) {
    COLUMN_INFO* r = holder_.get_next(at);
    field_info* f = r ? find_column_by_query_index(r->column_id) : nullptr;
    // get_next has already moved on, so a skipped record can't stall the loop, and it uses up no
    // position.
    if (!f) continue;
    f->set_position(position++);
    f->set_visible(r->visible != 0);
    matched = true;
  }
  if (!matched) return false;
  // False keeps the list view's old column order from overwriting the positions just set. Saving
  // must come before load_columns, which rebuilds the fields and loads their stored state.
  save_column_layout(false);
  return load_columns(true, true);
}
