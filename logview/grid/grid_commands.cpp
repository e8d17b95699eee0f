// The grid's twenty commands: the table in its order, and the executor that
// answers their states and carries them out.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "grid/grid_settings.h"
#include "interfaces/log_nodes.h"
#include "module/log_module.h"
#include "util/log_util.h"

namespace {

// Answers the grid's commands through one entry, on_command, which reports a command's state when
// run is 0 and otherwise carries it out. The states are 0 for unavailable, 1 for available and 2
// for switched on. any_state_command gets the id first and clears handled for ids it doesn't know;
// those go on to open_state_command, but only while the view is opening, fetching or open.
struct command_entry {
  int id;
  const char* name;
};
// Every entry takes its menu text and hint from the string with its id.
constexpr command_entry kCommands[] = {{grid_cmd::columns_property, "log_columns_property"},
                                       {grid_cmd::filter_add, "log_filter_add"},
                                       {grid_cmd::filter_edit, "log_filter_edit"},
                                       {grid_cmd::filter_delete, "log_filter_delete"},
                                       {grid_cmd::include_selection, "log_user_filter_inc"},
                                       {grid_cmd::exclude_selection, "log_user_filter_excl"},
                                       {grid_cmd::show_all, "log_user_filter_clear"},
                                       {grid_cmd::write_all, "log_write_all_records"},
                                       {grid_cmd::export_log, "log_export"},
                                       {grid_cmd::write_selected, "log_write_selected_records"},
                                       {grid_cmd::copy_all, "log_copy_all_records"},
                                       {grid_cmd::copy_selected, "log_copy_selected_records"},
                                       {grid_cmd::clear, "log_clear"},
                                       {grid_cmd::grid_options, "log_grid_options"},
                                       {grid_cmd::requery, "log_requery"},
                                       {grid_cmd::load_txt, "log_load_txt"},
                                       {grid_cmd::delay_filter_add, "log_delay_filter_add"},
                                       {grid_cmd::show_sql, "log_show_sql"},
                                       {grid_cmd::live_log, "log_live_log"},
                                       {grid_cmd::filter_reset, "log_filter_reset"}};

bool is_open_state(int state) {
  return state == view_state::opening || state == view_state::fetching || state == view_state::open;
}

// The caller must free the result with SysFreeString. The first conversion call only measures,
// counting the terminating null; if it fails, the single zero in the buffer yields an empty
// string.
BSTR bstr_of(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::vector<OLECHAR> wide(static_cast<size_t>(n > 0 ? n : 1), 0);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  return SysAllocString(wide.data());
}

}  // namespace

void grid_ctrl::register_commands() {
  for (const command_entry& c : kCommands) add_command(c.id, c.name, -1, -1);
}

// The gate stays held until the command is done, its dialogs included. After a run the answer is
// no measure of success: requery, grid_options and filter_reset return 0 when they have done their
// work.
int grid_ctrl::on_command(int id, int run) {
  if (!owner_) return 0;
  // Declared first, so that the view is let go only after the gate below.
  struct view_hold {
    explicit view_hold(grid_owner* owner) : owner(owner) { owner->hold_view(true); }
    ~view_hold() { owner->hold_view(false); }
    grid_owner* owner;
  } keep(owner_);
  sync_object hold(gate_);
  const std::string node = section();
  // The export command shares the state and the work of write_all, so it takes that id before
  // either handler sees it.
  if (id == grid_cmd::export_log) id = grid_cmd::write_all;
  bool handled = false;
  const int answer = any_state_command(id, run, node, &handled);
  if (handled) return answer;
  if (!is_open_state(view_state_)) return 0;
  return open_state_command(id, run);
}

// The commands open in every view state.
int grid_ctrl::any_state_command(int id, int run, const std::string& node, bool* handled) {
  *handled = true;
  const int state = view_state_;
  switch (id) {
    case grid_cmd::delay_filter_add:
      if (!window) return 0;
      if (run) delayed_add_filter_ = true;
      return 1;
    case grid_cmd::requery:
      // A clear reopens the view itself when its delete is done.
      if (state == view_state::opening || state == view_state::closing || !window || exporting_ || clearing_)
        return 0;
      if (!run) return 1;
      remember_selection(true, true);
      open_query(true);
      return 0;
    case grid_cmd::show_sql: return window ? show_sql(run) : 0;
    case grid_cmd::filter_edit: {
      // The item comes with a reference, so each way out of this case, a mere state query too, has
      // to release it.
      INodeItem* item = node_item();
      const bool open = is_user_filter() && filter_fields_.first && item;
      if (!open || !run) {
        if (item) item->Release();
        return open ? 1 : 0;
      }
      std::string name;
      const bool done = edit_filter(name);
      if (done) {
        BSTR text = bstr_of(name);
        item->rename(text);
        SysFreeString(text);
      }
      item->Release();
      return done ? 1 : 0;
    }
    case grid_cmd::filter_delete: return remove_filter_node(run);
    default: (void)node; *handled = false; return 0;
  }
}

// The commands open only while a query is opening, fetching or open.
int grid_ctrl::open_state_command(int id, int run) {
  switch (id) {
    case grid_cmd::columns_property:
      if (!run) return 1;
      // choose_columns can reload the columns, which deletes the list's items, so the selection is
      // remembered before it and restored after it.
      remember_selection(true, false);
      choose_columns();
      restore_selection(true, false);
      return 1;
    case grid_cmd::include_selection:
    case grid_cmd::exclude_selection: return selection_filter(id, run);
    case grid_cmd::show_all:
      if (selections_.empty()) return 0;
      if (!run) return 1;
      selections_.clear();
      open_query(true);
      return 1;
    case grid_cmd::write_all:
    case grid_cmd::write_selected:
    case grid_cmd::copy_all:
    case grid_cmd::copy_selected: return export_records(id, run);
    case grid_cmd::clear: return clear_log(run);
    case grid_cmd::grid_options: return grid_options(run);
    case grid_cmd::filter_add: {
      // As with filter_edit, the item is released on each path. The new node goes under it only
      // when add_filter has succeeded.
      INodeItem* item = node_item();
      const bool open = can_add_filter() && item;
      if (!open || !run) {
        if (item) item->Release();
        return open ? 1 : 0;
      }
      std::string created;
      const bool done = add_filter(created);
      if (done) {
        BSTR text = bstr_of(created);
        item->add_child(text);
        SysFreeString(text);
      }
      item->Release();
      return done ? 1 : 0;
    }
    case grid_cmd::live_log: return live_log_command(run);
    case grid_cmd::filter_reset:
      if (run) reset_filters();
      return run ? 0 : 1;
    default: return 0;  // log_load_txt is never offered by the grid
  }
}

int grid_ctrl::show_sql(int run) {
  if (!run) return 1;
  MessageBoxA(window, sql_text_.c_str(), "SQL", MB_ICONINFORMATION);
  // Ctrl is tested after the message box closes, so holding it while dismissing the box copies the
  // statement. A negative value from GetKeyState means the key is down.
  if (GetKeyState(VK_CONTROL) < 0 && !sql_text_.empty()) copy_to_clipboard(sql_text_.c_str());
  return 1;
}

int grid_ctrl::live_log_command(int run) {
  if (!current_host_window()) return 0;
  const bool on = live_log_enabled();
  if (!run) return on ? 2 : 1;
  // The switch is set before the requery, so that the query is reopened in the new mode.
  set_live_log(!on);
  execute(grid_cmd::requery);
  return 1;
}

int grid_ctrl::grid_options(int run) {
  if (!run) return 1;
  if (!run_options_dialog(window)) return 0;
  clear_row_cache();
  // load_columns rebuilds the fields and loads their stored state, so changed widths and a dragged
  // column order must be saved first or they would be lost. The reload also deletes the list's
  // items, hence the selection kept around it.
  save_column_layout(true);
  remember_selection(true, true);
  load_columns(true, true);
  restore_selection(true, true);
  return 0;
}

// Turns a list row into a row of the record set, or -1 when it has none. A descending live view
// has its live rows and the marker row on top: with 3 live rows, row 4 is record 0, while row 2
// works out as -2 and so gives -1. Otherwise the number stays as it is, and rows from row_count_
// on have no record.
int grid_ctrl::record_row_of(int row) const {
  if (row < 0 || row == get_marker_row()) return -1;
  const int c = live_ && !ascending_ ? row - live_row_count() - 1 : row;
  return c >= 0 && c < row_count_ ? c : -1;
}

bool grid_ctrl::usable_selection() {
  if (!window) return false;
  const int count = static_cast<int>(SendMessageA(window, LVM_GETSELECTEDCOUNT, 0, 0));
  if (count < 1) return false;
  const int marker = get_marker_row();
  // The marker row is not a record, so it is no usable selection by itself. Two or more selected
  // rows include at least one other row, so they need no such check.
  if (count == 1 && marker >= 0 &&
      (SendMessageA(window, LVM_GETITEMSTATE, marker, LVIS_SELECTED) & LVIS_SELECTED))
    return false;
  return true;
}
