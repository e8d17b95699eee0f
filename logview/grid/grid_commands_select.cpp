// The include and exclude selection commands: a condition on the value of
// the context column in the marked row, joined into the query's where.
#include <windows.h>

#include <commctrl.h>

#include "grid/grid_ctrl.h"
#include "grid/query_text.h"

int grid_ctrl::selection_filter(int id, int run) {
  const bool include = id == grid_cmd::include_selection;
  if (!grid_sql::qualifies(table_statement_) || !window) return 0;
  field_info* field = find_column_by_view_column(context_column_);
  if (!field || !field->supports_selection_filter()) return 0;
  const int mark = static_cast<int>(SendMessageA(window, LVM_GETSELECTIONMARK, 0, 0));
  if (mark < 0 || mark == get_marker_row()) return 0;
  // Live and changed rows show what the host sent, not the record set: no
  // condition is built from a value the row does not show.
  const auto record = static_cast<uint32_t>(get_record_id(mark));
  if (live_rows_.rows.count(record) || live_rows_.changed.count(record)) return 0;
  for (const selection_condition& s : selections_)
    if (s.field_id == field->get_field_id() && s.include == include) return 0;
  const int row = record_row_of(mark);
  if (row < 0 || !move_to_row(row)) return 0;
  field_value_request request = buffer_request(include ? value_mode::include : value_mode::exclude, query_);
  if (!field->build_selection_condition(&request)) return 0;
  if (!run) return 1;
  selections_.push_back({request.text, field->get_field_id(), include});
  remember_selection(false, true);
  open_query(true);
  return 1;
}
