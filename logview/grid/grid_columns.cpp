// The grid's columns: binding the record set's columns to their
// definitions, the saved layout, and the display switches.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "addr_lists/trim_string.h"
#include "base/ini.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "grid/grid_settings.h"
#include "grid/query_text.h"
#include "module/log_module.h"
#include "util/log_util.h"

namespace {

// Builds the grid's columns from the open query and carries their layout between the fields, the
// list view and the settings. load_columns binds one field per query column, applies the default
// order and the saved state, sorts the fields and inserts the visible ones; read_column_layout and
// save_column_layout go the other way. A field is tied to the query by its column index and to the
// list view by its view column, which is -1 while it is not shown.
bool same_key(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

}  // namespace

// A false return leaves columns_ empty, since the old list is cleared before the first check.
bool grid_ctrl::load_columns(bool keep_toolbar, bool repaint) {
  key_column_ = nullptr;
  columns_.clear();
  live_colour_ = RGB(0, 0, 255);
  grey_colour_ = RGB(127, 127, 127);
  show_icon_for_file_ = -1;
  grid_lines_ = grid_ini::read_bool_back("Settings", "GridLines", true);
  if (!database_ || !query_ || !owner_ || !window) return false;
  SendMessageA(window, LVM_DELETEALLITEMS, 0, 0);
  // Column 0 is deleted until the call fails, which means that no column is left.
  while (SendMessageA(window, LVM_DELETECOLUMN, 0, 0)) {
  }
  if (section().empty()) return false;
  {
    // The fetch thread may be counting on the same record set.
    sync_object hold(gate_);
    bind_query_columns();
  }
  if (!columns_.first) return false;
  apply_default_order();
  const std::string state_section = grid_ini::subsection(section(), "FieldsState");
  for (auto* n = columns_.first; n; n = n->next) {
    n->data->set_column_list(&columns_);
    n->data->load(grid_ini::read(state_section.c_str(), n->data->get_key().c_str(), 1024).c_str());
  }
  // Display order: by position, keeping the query's order among equals.
  std::vector<field_info*> ordered;
  for (auto* n = columns_.first; n; n = n->next) ordered.push_back(n->data);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](field_info* a, field_info* b) { return a->get_position() < b->get_position(); });
  // The list's nodes stay and only their data pointers are dealt out anew, one per node, so walks
  // of columns_ from here on follow the display order.
  size_t k = 0;
  for (auto* n = columns_.first; n; n = n->next) n->data = ordered[k++];
  insert_list_columns();
  show_sort_mark();
  if (!keep_toolbar)
    if (grid_header* bar = owner_->header_bar()) {
      bar->enable_add_filter(query_state(grid_cmd::filter_add) == 1);
      bar->enable_refresh(true);
    }
  // Searched after the sort, so the first column of type 1 in display order is taken.
  for (auto* n = columns_.first; n && !key_column_; n = n->next)
    if (n->data->get_data_type() == 1) key_column_ = n->data;
  // Live registration with the host comes with the host link.
  if (repaint) {
    set_item_count(row_count_, 3);
    InvalidateRect(window, nullptr, TRUE);
  }
  return true;
}

void grid_ctrl::bind_query_columns() {
  field_position position = nullptr;
  if (query_->get_first_field(&position) != 0) return;
  field_description description{};
  // index counts in step with the fields read, so the description and the names belong to the same
  // column when both reach bind_column. A null position or a nonzero answer ends the walk.
  for (int32_t index = 0; position && query_->get_next_field(&description, &position) == 0; ++index) {
    column_names names{};
    query_->get_column_names_by_index(index, &names);
    auto* column = new field_info;
    columns_.add(column);
    column->set_view_window(window);
    column->bind_column(index, &description, &names);
  }
}

// Splits the comma-separated keys and gives each column the place of its key, ignoring case. An
// empty item still uses up a number: "Id,,Name" gives Id 0 and Name 2. Columns the setting doesn't
// name are left alone, and a key named twice keeps the later place.
void grid_ctrl::apply_default_order() {
  const std::string order = grid_ini::read(section().c_str(), "DefaultOrder", 1024);
  int k = 0;
  size_t at = 0;
  while (at <= order.size()) {
    size_t comma = order.find(',', at);
    if (comma == std::string::npos) comma = order.size();
    const std::string token = trim_string(order.substr(at, comma - at).c_str()).c_str();
    if (!order.empty())
      for (auto* n = columns_.first; n; n = n->next)
        if (!token.empty() && same_key(n->data->get_key().c_str(), token.c_str()))
          n->data->set_default_position(k);
    ++k;
    at = comma + 1;
  }
}

void grid_ctrl::insert_list_columns() {
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  char key_text[] = "Key";
  char empty[] = "";
  // Column 0 is inserted even when the key is hidden, then with zero width and no caption, so the
  // fields are numbered from 1 either way. Of three fields with the second hidden, the view
  // columns are 1, -1 and 2.
  const bool key = show_primary_key();
  column.cx = key ? 55 : 0;
  column.pszText = key ? key_text : empty;
  SendMessageA(window, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  int n = 1;
  for (auto* node = columns_.first; node; node = node->next) {
    field_info* f = node->data;
    f->set_view_column(-1);
    if (!f->is_defined() || !f->is_visible()) continue;
    LVCOLUMNA c{};
    c.mask = LVCF_WIDTH | LVCF_TEXT;
    c.cx = f->get_width();
    c.pszText = const_cast<char*>(f->get_caption().c_str());
    if (f->has_alignment()) {
      c.mask |= LVCF_FMT;
      c.fmt = (f->get_flags() & 16) ? LVCFMT_CENTER : (f->get_flags() & 32) ? LVCFMT_RIGHT : LVCFMT_LEFT;
    }
    SendMessageA(window, LVM_INSERTCOLUMNA, n, reinterpret_cast<LPARAM>(&c));
    f->set_view_column(n++);
  }
}

// Hidden fields have no view column and keep the width and position they had.
bool grid_ctrl::read_column_layout(bool read_order) {
  const int count = get_header_count();
  if (count < 1) return false;
  for (auto* n = columns_.first; n; n = n->next) {
    field_info* f = n->data;
    if (!f->is_defined() || f->get_view_column() < 0 || f->get_view_column() >= count) continue;
    const int width = static_cast<int>(SendMessageA(window, LVM_GETCOLUMNWIDTH, f->get_view_column(), 0));
    if (width >= 0) f->set_width(width);
  }
  if (!read_order) return true;
  std::vector<int> order(static_cast<size_t>(count));
  if (!SendMessageA(window, LVM_GETCOLUMNORDERARRAY, count, reinterpret_cast<LPARAM>(order.data())))
    return false;
  // The array lists view columns from left to right. Column 0 belongs to no field but still takes
  // a place: 0, 2, 1 puts view column 2 at position 1 and view column 1 at position 2.
  for (int i = 0; i < count; ++i)
    if (field_info* f = find_column_by_view_column(order[static_cast<size_t>(i)])) f->set_position(i);
  return true;
}

bool grid_ctrl::save_column_layout(bool read_order) {
  if (settings_given_up_) return false;
  if (view_state_ == view_state::text_log) return save_text_log_widths();
  // A layout that can't be read ends the save before anything is written, so the stored one stays.
  if (!columns_.first || !read_column_layout(read_order)) return false;
  const std::string node = section();
  const std::string state_section = grid_ini::subsection(node, "FieldsState");
  for (auto* n = columns_.first; n; n = n->next) {
    _string text;
    // The key names the stored entry, so a field without one can't be saved.
    if (!n->data->is_defined() || n->data->get_key().empty() || !n->data->save_state(text)) continue;
    grid_ini::write(state_section.c_str(), n->data->get_key().c_str(), text.c_str());
  }
  grid_ini::write(node.c_str(), "SortField", sort_field_.c_str());
  if (const char* file = get_log_ini_path()) ini_write_bool(node.c_str(), "AscSort", ascending_, file);
  return true;
}

field_info* grid_ctrl::find_column_by_view_column(int n) const {
  // Hidden fields carry -1, so without this check a search for -1 would return the first of them.
  if (n == -1) return nullptr;
  for (auto* node = columns_.first; node; node = node->next)
    if (node->data->get_view_column() == n) return node->data;
  return nullptr;
}

field_info* grid_ctrl::find_column_by_query_index(int i) const {
  if (i == -1) return nullptr;
  for (auto* node = columns_.first; node; node = node->next)
    if (node->data->get_column_index() == i) return node->data;
  return nullptr;
}

int grid_ctrl::get_header_count() const {
  if (!window) return 0;
  HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void grid_ctrl::adjust_list_style(DWORD& style) {
  const std::string statement = get_data_table();
  const bool text_log = !grid_ini::read(section().c_str(), "TxtFile", 1024).empty();
  // With this style the headers ignore clicks, so no sort can be asked of a text log or of a
  // statement that qualifies turns down.
  if (statement.empty() || !grid_sql::qualifies(statement) || text_log) style |= LVS_NOSORTHEADER;
}

bool grid_ctrl::show_primary_key() {
  if (show_primary_key_ == -1) show_primary_key_ = grid_ini::read_bool("Settings", "ShowPrimaryKey", false) ? 1 : 0;
  return show_primary_key_ == 1;
}

bool grid_ctrl::show_icon_for_file() {
  // -1 means not read yet. load_columns sets it back to that, so a changed setting is picked up
  // after the next load.
  if (show_icon_for_file_ == -1)
    show_icon_for_file_ = grid_ini::read_bool_back("Settings", "ShowIconForFile", true) ? 1 : 0;
  return show_icon_for_file_ == 1;
}
