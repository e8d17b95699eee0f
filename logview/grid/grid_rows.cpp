// The grid's rows: list rows and record-set rows, the pool of cached rows,
// cell texts, and the selection kept across a requery.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "grid/grid_ctrl.h"

int grid_ctrl::get_marker_row() const {
  if (!live_ || view_state_ != view_state::open) return -1;
  return ascending_ ? live_row_count() + row_count_ : 0;
}

bool grid_ctrl::is_record_row(int row) const {
  const int r = row_count_, l = live_row_count();
  if (!live_ || ascending_) return row >= 0 && row < r;
  return row >= l + 1 && row < l + r + 1;
}

int grid_ctrl::get_record_id(int row) {
  if (!query_ || !key_column_) return -1;
  const int r = row_count_;
  const int c = (!live_ || ascending_) ? row : row - live_row_count() - 1;
  if (c < 0 || c >= r) {
    const row_cache* live = find_live_row(row);
    return live ? live->record_id : -1;
  }
  if (row_cache* cached = find_cached_row(row))
    if (cached->record_id != -1) return cached->record_id;
  sync_object hold(gate_);
  if (!move_to_row(c)) return -1;
  int32_t id = -1;
  uint32_t size = sizeof id;
  return query_->get_field_by_index(key_column_->get_column_index(), &id, &size) == 0 ? id : -1;
}

bool grid_ctrl::move_to_row(int c) {
  if (!query_) return false;
  int current = -1;
  if (query_->get_position(&current) != 0) return false;
  // The fetch thread forgets the row's values when it pauses, and a value
  // the driver has handed out once can't be read again without a fetch:
  // the first read after each take fetches the row anew.
  const bool fetched_since_take = cursor_take_ == gate_.takes();
  if (current == c && fetched_since_take) return true;
  cursor_take_ = gate_.takes();
  // The record set's absolute rows count from 1 but its positions from 0:
  // a lost cursor starts again from the first row instead.
  if (current == -1) return query_->move_first() == 0 && (c == 0 || query_->move_relative(c) == 0);
  return query_->move_relative(c - current) == 0;  // a distance of 0 fetches the row anew
}

row_cache* grid_ctrl::find_cached_row(int row) {
  for (auto& entry : pool_)
    if (entry->row == row) return entry.get();
  return nullptr;
}

bool grid_ctrl::fill_row_cache(int first, int last) {
  const int columns = get_header_count();
  if (!query_ || row_count_ < 1 || last < first || columns < 1) return false;
  const size_t wanted = static_cast<size_t>(last - first + 1);
  while (pool_.size() < wanted) pool_.push_back(std::make_unique<row_cache>());
  // Entries that hold a row of this hint stay; the others take the rows
  // that no entry holds.
  std::vector<row_cache*> free_entries;
  for (auto& entry : pool_)
    if (entry->row < first || entry->row > last) free_entries.push_back(entry.get());
  size_t next_free = 0;
  for (int row = first; row <= last && next_free < free_entries.size(); ++row) {
    if (find_cached_row(row)) continue;
    row_cache* entry = free_entries[next_free++];
    entry->reset(row, columns);
    for (int column = 1; column < columns; ++column) {
      field_value_request request = buffer_request(value_mode::cell, query_);
      if (read_cell_from_query(row, column, &request)) {
        entry->texts[column] = text_buffer_.data();
        entry->icons[column] = request.image_index;
      }
    }
    // The key is read from the row's own record: in live descending order
    // the list's rows lie L + 1 below the record set's.
    if (key_column_ && is_record_row(row)) {
      const int c = (!live_ || ascending_) ? row : row - live_row_count() - 1;
      int32_t id = -1;
      uint32_t size = sizeof id;
      if (move_to_row(c) && query_->get_field_by_index(key_column_->get_column_index(), &id, &size) == 0)
        entry->record_id = id;
    }
  }
  return true;
}

bool grid_ctrl::get_cell_text(int row, int column, field_value_request* request) {
  if (!request || !request->text || request->text_size == 0) return false;
  request->text[0] = '\0';
  request->image_index = -1;
  if (view_state_ == view_state::text_log) return get_text_log_cell(row, column, request);
  if (!request->record) return false;
  if (live_) {
    // A live row, or a record-set row the host reported as changed, shows
    // its own version: cells by the column's query index.
    const row_cache* version = nullptr;
    if (!is_record_row(row)) {
      version = find_live_row(row);
      if (!version) return false;
    } else if (key_column_ && !live_rows_.changed.empty()) {
      const int32_t id = get_record_id(row);
      auto found = live_rows_.changed.find(static_cast<uint32_t>(id));
      if (id != -1 && found != live_rows_.changed.end()) version = found->second.get();
    }
    if (version) {
      field_info* field = find_column_by_view_column(column);
      const int index = field ? field->get_column_index() : -1;
      if (index < 0 || static_cast<size_t>(index) >= version->texts.size()) return true;
      const std::string& text = version->texts[static_cast<size_t>(index)];
      if (text.size() >= request->text_size) return false;
      std::memcpy(request->text, text.c_str(), text.size() + 1);
      request->image_index = version->icons[static_cast<size_t>(index)];
      return true;
    }
  }
  if (row_cache* cached = find_cached_row(row)) {
    if (column >= 0 && static_cast<size_t>(column) < cached->texts.size()) {
      const std::string& text = cached->texts[static_cast<size_t>(column)];
      if (text.size() >= request->text_size) return false;
      std::memcpy(request->text, text.c_str(), text.size() + 1);
      request->image_index = cached->icons[static_cast<size_t>(column)];
      return true;
    }
  }
  const bool ok = read_cell_from_query(row, column, request);
  if (ok && std::strlen(request->text) >= request->text_size) return false;
  return ok;
}

bool grid_ctrl::read_cell_from_query(int row, int column, field_value_request* request) {
  int c = row;
  if (live_ && !ascending_) c -= live_row_count() + 1;
  if (c < 0 || c >= row_count_) return false;
  field_info* field = find_column_by_view_column(column);
  if (!field) return false;
  // The cursor is the fetch thread's too: a read outside a cache hint
  // takes the record set for itself (a pause inside another costs nothing).
  sync_object hold(gate_);
  if (!move_to_row(c)) return false;
  return field->get_text(request);
}

field_value_request grid_ctrl::buffer_request(uint32_t mode, harbelt_log* record) {
  field_value_request request;
  request.value = value_buffer_.data();
  request.value_length = static_cast<uint32_t>(value_buffer_.size());
  request.text = text_buffer_.data();
  request.text_size = static_cast<uint32_t>(text_buffer_.size());
  request.text[0] = '\0';
  request.mode = mode;
  request.record = record;
  request.images = small_images_;
  return request;
}

void grid_ctrl::remember_selection(bool keep_selection, bool keep_scroll) {
  int index = window ? static_cast<int>(SendMessageA(window, LVM_GETSELECTIONMARK, 0, 0)) : -1;
  const int id = index != -1 ? get_record_id(index) : -1;
  if (!keep_selection || index == -1) {
    saved_index_ = 0;
    saved_record_ = -1;
    saved_key_index_ = -1;
  } else {
    saved_index_ = index;
    saved_record_ = id;
    saved_key_index_ = key_column_ ? key_column_->get_column_index() : -1;
  }
  saved_scroll_ = keep_scroll && window ? GetScrollPos(window, SB_HORZ) : 0;
}

void grid_ctrl::restore_selection(bool selection, bool scroll) {
  if (selection && window) {
    int row = saved_index_ == -1 ? 0 : saved_index_.load();
    if (live_ && !ascending_) ++row;
    LVITEMA item{};
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    item.stateMask = 15;
    SendMessageA(window, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    SendMessageA(window, LVM_SETSELECTIONMARK, 0, row);
    SendMessageA(window, LVM_ENSUREVISIBLE, row, TRUE);
  }
  if (scroll && window) SendMessageA(window, LVM_SCROLL, saved_scroll_, 0);
  saved_index_ = 0;
  saved_record_ = -1;
  saved_key_index_ = -1;
  saved_scroll_ = 0;
}
