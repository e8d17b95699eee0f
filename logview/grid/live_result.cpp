// Reading what the host writes for the live log: the live-records section
// and the record-change section, every offset checked against the copy.
#include <cstring>

#include "grid/live_rows.h"
#include "interfaces/log_access_protocol.h"
#include "util/log_util.h"

namespace {

uint32_t read_u32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A result that does not read whole leaves nothing behind.
bool fail(live_result& out) {
  out.fields.clear();
  return false;
}

}  // namespace

bool read_live_result(const uint8_t* data, size_t length, size_t max_fields, live_result& out) {
  // The field list keeps its room from result to result.
  out.fields.clear();
  out.status = 0;
  out.has_echo = false;
  if (!data || length < reply_layout::payload) return false;
  const uint32_t count = read_u32(data + reply_layout::field_count);
  const uint32_t echo_length = read_u32(data + reply_layout::payload_length);
  if (echo_length > channel_capacity::payload || echo_length > length - reply_layout::payload) return false;
  if (count > max_fields) return false;
  size_t at = reply_layout::payload + echo_length;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - at < reply_entry_layout::value) return fail(out);
    const uint8_t* block = data + at;
    const auto* label = reinterpret_cast<const char*>(block + reply_entry_layout::label);
    if (!std::memchr(label, 0, channel_capacity::label)) return fail(out);
    const uint32_t value_length = read_u32(block + reply_entry_layout::value_length);
    if (value_length > length - at - reply_entry_layout::value) return fail(out);
    live_field f;
    f.field_id = read_u32(block + reply_entry_layout::field_id);
    f.type_code = read_u32(block + reply_entry_layout::type_code);
    f.label = label;
    f.value = block + reply_entry_layout::value;
    f.length = value_length;
    out.fields.push_back(f);
    at += reply_entry_layout::value + value_length;
  }
  out.status = read_u32(data + reply_layout::status);
  if (echo_length == sizeof(live_echo)) {
    std::memcpy(&out.echo, data + reply_layout::payload, sizeof(live_echo));
    out.has_echo = true;
  }
  return true;
}

bool read_change_table(const uint8_t* section, size_t length, std::string& table) {
  if (!section || length < change_layout::name) return false;
  const size_t room = std::min<size_t>(channel_capacity::name, length - change_layout::name);
  const auto* name = reinterpret_cast<const char*>(section + change_layout::name);
  const void* end = std::memchr(name, 0, room);
  if (!end) return false;
  table.assign(name, static_cast<const char*>(end) - name);
  return true;
}

bool build_record_request(const std::string& sql, const std::string& key_alias, int32_t id, std::string& out) {
  if (!is_plain_query(sql.c_str())) return false;
  _string head, where, order;
  if (!split_sql(sql.c_str(), head, where, order)) return false;
  out = head.c_str();
  out += " where ";
  if (*where.c_str()) {
    out += where.c_str();
    out += " and ";
  }
  // The key's name is the column's alias as the settings give it, of any
  // length: a request cut short would lose its key condition.
  out += " (" + key_alias + "=" + std::to_string(id) + ") ";
  return true;
}
