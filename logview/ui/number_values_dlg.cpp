// The number value dialog: the log delivers each value as text, which is
// turned into its 32-bit number before the filter formats it; rows carry
// that number as their item data.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module/resource_ids.h"
#include "ui/value_list_dlg.h"

namespace {

// The low 32 bits of a raw value of up to 8 bytes, sign-extended.
int64_t row_value_of(const format_value_record* record) {
  int64_t raw = 0;
  if (record->value && record->value_length <= sizeof raw)
    std::memcpy(&raw, record->value, record->value_length);
  return static_cast<int32_t>(static_cast<uint32_t>(raw));
}

// The whole signed 32-bit decimal number a text holds; false for any other text.
bool parse_int32(const uint8_t* text, uint32_t length, int32_t& out) {
  const std::string digits(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), length));
  if (digits.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(digits.c_str(), &end, 10);
  if (errno || *end || end == digits.c_str() || number < INT32_MIN || number > INT32_MAX) return false;
  out = static_cast<int32_t>(number);
  return true;
}

}  // namespace

number_filter_dlg::number_filter_dlg() : list_view_filter_dlg(IDD_NUMBER_VALUES) {
  set_caption_id(IDS_NUMBER_FILTER);
}

// The statement gives each value as its text, whatever the column's width:
// the filter and the rows get the number as 4 bytes.
void number_filter_dlg::on_value(const uint8_t* value, uint32_t length) {
  int32_t number = 0;
  if (!value || !parse_int32(value, length, number)) return;
  rules_dlg_base::on_value(reinterpret_cast<const uint8_t*>(&number), sizeof number);
}

bool number_filter_dlg::is_selected(int64_t value) const {
  return std::find(selected.begin(), selected.end(), value) != selected.end();
}

void number_filter_dlg::before_insert(LVITEMA& item, format_value_record* record) {
  item.lParam = record->value_length <= 8 ? static_cast<LPARAM>(row_value_of(record)) : 0;
}

void number_filter_dlg::after_insert(LVITEMA& item, format_value_record* record) {
  if (record->value_length <= 8 && is_selected(row_value_of(record))) set_row_check(item.iItem, CHECK_ON);
}

void number_filter_dlg::on_check_changed(check_list_notify* notification) {
  const int64_t value = static_cast<int32_t>(row_data(notification->row));
  const bool checked = get_row_check(notification->row) != 0;
  auto found = std::find(selected.begin(), selected.end(), value);
  if (checked && found == selected.end()) selected.push_back(value);
  if (!checked && found != selected.end()) selected.erase(found);
}

void number_filter_dlg::on_fetch_done() {
  rules_dlg_base::on_fetch_done();
  const int rows = row_count();
  std::vector<int64_t> listed;
  for (int row = 0; row < rows; ++row) listed.push_back(static_cast<int32_t>(row_data(row)));
  std::vector<char> text(kValueTextSize, '\0');
  for (const int64_t value : std::vector<int64_t>(selected)) {
    if (std::find(listed.begin(), listed.end(), value) != listed.end()) continue;
    format_value_record record;
    record.text = text.data();
    record.text_size = kValueTextSize;
    if (format_through_filter(record, reinterpret_cast<const uint8_t*>(&value), sizeof value)) add_value(&record);
  }
}
