// The Active Content pane's options: the column dialog that chooses them,
// the pane's items rebuilt after a choice and their checks put back.
#include "base/hb_cmn_instance.h"
#include "interfaces/hb_cmn.h"
#include "interfaces/panebar.h"
#include "module_state.h"
#include "pane_bar_wnd.h"
#include "pane_items.h"

// Lets the user choose the pane's options in a column dialog working on options_, then brings the
// side bar into line. After an accepted run the records are renumbered, the items rebuilt, the
// update map built again and the checks restored from data before a forced update. The order
// matters: an item's place follows from the visible options, and new items start unchecked.
void pane_bar_wnd::edit_options() {
  log_context::operation op(trace_, "edit_options");
  HMODULE library = get_hb_cmn_instance();
  if (!library) return;
  auto create = reinterpret_cast<create_column_dlg_fn>(
      reinterpret_cast<void*>(GetProcAddress(library, "create_column_dlg")));
  if (!create) {
    trace_.trace("create_column_dlg: can't get creation function", nullptr, false);
    return;
  }
  cmn_column_dialog* dialog = create(0);
  trace_.trace("create_column_dlg", nullptr, dialog != nullptr);
  if (!dialog) return;
  dialog->set_input(options_.get());
  options_->log_options();
  const bool accepted = dialog->run(window);
  trace_.trace("edit_column_handler", nullptr, accepted);
  options_->log_options();
  dialog->release();
  if (!accepted) return;
  COLS_POSITION at = options_->get_first();
  // get_next moves the position on and gives null after the last record, so three records get 0, 1
  // and 2.
  for (int place = 0; COLUMN_INFO* record = options_->get_next(at); ++place) record->position = place;
  recreate_param_buttons();
  build_update_map();
  reapply_option_states();
  update_items(true);
}

void pane_bar_wnd::recreate_param_buttons() {
  trace_.trace("Recreating param buttons", nullptr, true);
  if (!side_bar_) return;
  const LPARAM pane = pane_at(side_bar_, ac_pane);
  if (!pane) return;
  const auto handle = static_cast<WPARAM>(pane);
  // Item 0, the blocking switch, stays. A refused removal ends the loop, which would otherwise
  // never finish.
  while (SendMessageA(side_bar_, PANEBAR_GET_BUTTON_COUNT, handle, 0) > 1)
    if (!SendMessageA(side_bar_, PANEBAR_REMOVE_LAST_BUTTON, handle, 0)) break;
  add_option_items(side_bar_, pane, *options_, bar_instance());
}

void pane_bar_wnd::reapply_option_states() {
  for (int index = 4; index < transfer_state_count; ++index) {
    int pane = 0, item = 0;
    // Hidden options have no item and are passed over; their entries in data stay as they are.
    if (item_of_entry(index, &pane, &item)) set_item_checked(side_bar_, pane, item, data[index] != 0);
  }
  // Entry 1 belongs to item 0, which the loop from 4 does not reach.
  set_item_checked(side_bar_, ac_pane, 0, data[1] != 0);
}
