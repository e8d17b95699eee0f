// The grid's live rows: record-change notices become requests for one
// record, the host's results become live rows or new versions of shown
// rows, and the list view follows.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "base/profiler.h"
#include "grid/grid_ctrl.h"
#include "grid/virtual_query.h"
#include "interfaces/log_access_protocol.h"

namespace {

size_t column_count(const field_info_list& columns) {
  size_t n = 0;
  for (auto* node = columns.first; node; node = node->next) ++n;
  return n;
}

}  // namespace

bool grid_ctrl::on_record_change(uint32_t id, const void* echo, int length) {
  PROFILE_SCOPE("grid_ctrl::on_record_change");
  if (!database_ || !echo || length <= 0 || get_header_count() < 1 || !key_column_) return false;
  std::string request;
  if (!build_record_request(sql_text_, key_column_->get_alias().c_str(), static_cast<int32_t>(id), request))
    return false;
  auto delay = std::make_unique<sql_exec_delay>();
  const auto* bytes = static_cast<const uint8_t*>(echo);
  delay->echo.assign(bytes, bytes + length);
  delay->sql = std::move(request);
  live_rows_.pending_sql.push_back(std::move(delay));
  return true;
}

bool grid_ctrl::queue_fetch_result(const void* data, int length) {
  if (!data || length <= 0) return false;
  std::unique_ptr<fetch_result_delay> delay;
  if (!live_rows_.spare_results.empty()) {
    delay = std::move(live_rows_.spare_results.back());
    live_rows_.spare_results.pop_back();
  } else {
    delay = std::make_unique<fetch_result_delay>();
  }
  // A recycled entry has the room already: the copy is one memcpy.
  delay->data.resize(static_cast<size_t>(length));
  std::memcpy(delay->data.data(), data, static_cast<size_t>(length));
  live_rows_.pending_results.push_back(std::move(delay));
  return true;
}

void grid_ctrl::clear_live_rows() {
  live_rows_.index.clear();
  live_rows_.rows.clear();
  live_rows_.changed.clear();
}

row_cache* grid_ctrl::find_live_row(int row) {
  if (!live_) return nullptr;
  const int number = ascending_ ? row : live_row_count() - row + 1;
  auto found = live_rows_.index.find(number);
  return found == live_rows_.index.end() ? nullptr : found->second;
}

int32_t grid_ctrl::parse_record(row_cache& row, const live_result& result) {
  const size_t n = result.fields.size();
  if (result.status != reply_status::record || n == 0) return -1;
  row.texts.assign(n, std::string());
  row.icons.assign(n, -1);
  row.valid = true;
  row.record_id = -1;
  // The query's columns by their index, found in one walk.
  std::vector<field_info*>& by_index = live_rows_.columns_by_index;
  by_index.assign(n, nullptr);
  for (auto* node = columns_.first; node; node = node->next) {
    const int32_t index = node->data->get_column_index();
    if (index >= 0 && static_cast<size_t>(index) < n) by_index[static_cast<size_t>(index)] = node->data;
  }
  virtual_query& record = live_rows_.record;
  record.clear();
  int32_t id = -1;
  for (size_t i = 0; i < n; ++i) {
    field_info* column = by_index[i];
    if (!column) continue;
    const live_field& f = result.fields[i];
    record.set_field(static_cast<uint32_t>(column->get_field_id()), f.value, f.length);
    if (column->get_data_type() == 1 && f.length == sizeof id) std::memcpy(&id, f.value, sizeof id);
  }
  for (size_t j = 0; j < n; ++j) {
    field_info* column = by_index[j];
    if (!column) continue;
    field_value_request request = buffer_request(value_mode::cell, &record);
    column->get_text(&request);
    text_buffer_.back() = '\0';
    row.texts[j] = text_buffer_.data();
    row.icons[j] = request.image_index;
  }
  return id;
}

bool grid_ctrl::on_fetch_record(const std::vector<uint8_t>& copy, bool quiet) {
  PROFILE_SCOPE("grid_ctrl::on_fetch_record::");
  if (!window) return false;
  live_result& result = live_rows_.fetched;
  // A result that does not read whole is dropped whole.
  if (!read_live_result(copy.data(), copy.size(), column_count(columns_), result)) return false;
  // A busy engine ran nothing: the record is not known, as for a failure.
  if (result.status == reply_status::not_opened || result.status == reply_status::busy || !result.has_echo)
    return false;
  const live_echo& echo = result.echo;
  if (echo.generation != query_generation_) return false;
  if (echo.kind == 2) return on_changed_record(result, echo.record_id);
  if (echo.kind == 1) return on_new_record(result, echo.record_id, quiet);
  return false;
}

bool grid_ctrl::on_changed_record(const live_result& result, uint32_t id) {
  row_cache* row = nullptr;
  if (auto found = live_rows_.rows.find(id); found != live_rows_.rows.end()) row = found->second.get();
  else if (auto changed = live_rows_.changed.find(id); changed != live_rows_.changed.end())
    row = changed->second.get();
  if (!row) {
    auto added = std::make_unique<row_cache>();
    added->valid = false;
    row = added.get();
    live_rows_.changed[id] = std::move(added);
  }
  if (result.status == reply_status::record) {
    if (parse_record(*row, result) == static_cast<int32_t>(id)) row->record_id = static_cast<int32_t>(id);
  } else if (result.status == reply_status::no_record) {
    row->valid = false;
  }
  const int top = static_cast<int>(SendMessageA(window, LVM_GETTOPINDEX, 0, 0));
  const int page = static_cast<int>(SendMessageA(window, LVM_GETCOUNTPERPAGE, 0, 0));
  for (int r = top; r >= 0 && r <= top + page; ++r) {
    if (get_record_id(r) != static_cast<int32_t>(id)) continue;
    invalidate_row(r);
    break;
  }
  return true;
}

void grid_ctrl::move_selection(int from, int to) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(window, LVM_SETITEMSTATE, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(&item));
  SendMessageA(window, LVM_SETSELECTIONMARK, 0, to);
}

void grid_ctrl::shift_visible_rows() {
  const int top = static_cast<int>(SendMessageA(window, LVM_GETTOPINDEX, 0, 0));
  const int page = static_cast<int>(SendMessageA(window, LVM_GETCOUNTPERPAGE, 0, 0));
  // The band ends at the list's last row; the record-set count alone would
  // leave the rows below it unmoved once live rows exist.
  const int count = row_count_ + live_row_count() + 1;
  const int first = top == get_marker_row() ? top + 1 : top;
  const int last = top + page < count ? top + page : count - 1;
  RECT a{}, b{};
  a.left = b.left = LVIR_BOUNDS;
  if (top < 0 || page <= 0 || last < first ||
      !SendMessageA(window, LVM_GETITEMRECT, first, reinterpret_cast<LPARAM>(&a)) ||
      !SendMessageA(window, LVM_GETITEMRECT, last, reinterpret_cast<LPARAM>(&b))) {
    InvalidateRect(window, nullptr, TRUE);
    return;
  }
  RECT client;
  GetClientRect(window, &client);
  RECT band{client.left, a.top, client.right, b.bottom};
  ScrollWindow(window, 0, a.bottom - a.top, &band, nullptr);
}

bool grid_ctrl::on_new_record(const live_result& result, uint32_t id, bool quiet) {
  if (result.status != reply_status::record) return true;  // the record is gone: nothing to show
  if (live_rows_.rows.count(id)) return false;
  const int old_marker = get_marker_row();
  auto row = std::make_unique<row_cache>();
  const int32_t parsed = parse_record(*row, result);
  if (parsed == -1 || parsed != static_cast<int32_t>(id)) return false;
  if (!ascending_)
    for (auto& entry : pool_)
      if (entry->row >= 0) ++entry->row;
  const int l = live_row_count(), r = row_count_;
  const int number = ascending_ ? l + r : l + 1;
  row->record_id = static_cast<int32_t>(id);
  row->row = number;
  live_rows_.index[number] = row.get();
  live_rows_.rows[id] = std::move(row);
  SendMessageA(window, LVM_SETITEMCOUNT, static_cast<WPARAM>(r + live_row_count() + 1), 3);
  const int mark = static_cast<int>(SendMessageA(window, LVM_GETSELECTIONMARK, 0, 0));
  if (ascending_) {
    const int new_marker = get_marker_row();
    SendMessageA(window, LVM_REDRAWITEMS, static_cast<WPARAM>(old_marker), new_marker);
    if (old_marker == mark) {
      move_selection(old_marker, new_marker);
      SendMessageA(window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(new_marker), FALSE);
    }
  } else {
    if (mark != 0) move_selection(mark, mark + 1);
    shift_visible_rows();
  }
  if (!quiet) update_status_bar(-1, nullptr);
  return true;
}
