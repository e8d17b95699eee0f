// Values of the record set's fields as raw bytes, and the descriptions of
// its fields handed to callers.
#include <strings.h>

#include <cstring>

#include "connection/odbc_libs.h"
#include "record_sets/query.h"

namespace {

constexpr uint32_t read_buffer_size = 4096;

void copy_reversed4(uint8_t* dst, const uint8_t* src) {
  uint8_t bytes[4] = {src[3], src[2], src[1], src[0]};
  std::memcpy(dst, bytes, 4);
}

}  // namespace

int32_t query::read_value(query_field* field, void* buffer, uint32_t* size) {
  if (!opened) return 1;
  bool ok = true;
  if (field->type_code == 0 && !size) ok = false;
  if (ok && !field->fetched) {
    release_bindings();
    auto get_data = ODBC_ENTRY(SQLGetData);
    uint8_t data[read_buffer_size];
    SQLLEN length = 0;
    SQLRETURN rc =
        get_data ? get_data(stmt, static_cast<SQLUSMALLINT>(field->column), SQL_C_BINARY, data, sizeof data, &length)
                 : SQL_ERROR;
    if (!sql_succeeded(rc)) {
      ok = false;
    } else {
      size_t n = length == SQL_NULL_DATA || length < 0 ? 0 : static_cast<size_t>(length);
      if (n > read_buffer_size) n = read_buffer_size;
      field->value.assign(data, data + n);
      field->fetched = true;
      field->fetch_result = rc;
    }
  }
  // A value the driver cut (longer than the read buffer) cannot be read.
  if (ok && field->fetch_result != SQL_SUCCESS) ok = false;
  if (ok) {
    const uint32_t length = static_cast<uint32_t>(field->value.size());
    if (!buffer) {
      if (size) *size = length;
      return 0;
    }
    if (size && *size && *size > length) *size = length;
    bool fixed = false;
    uint32_t fixed_size = 0;
    if (field->binding(&fixed, &fixed_size) && fixed) {
      uint32_t n = fixed_size < length ? fixed_size : length;
      if (size && *size < n) n = *size;
      if (field->type_code == field_type::ip_address && n >= 4) {
        copy_reversed4(static_cast<uint8_t*>(buffer), field->value.data());
        if (n > 4) std::memcpy(static_cast<uint8_t*>(buffer) + 4, field->value.data() + 4, n - 4);
      } else if (n) {
        std::memcpy(buffer, field->value.data(), n);
      }
      if (n == 0 && length != 0) ok = false;
    } else if (!size) {
      ok = false;
    } else {
      uint32_t n = *size < length ? *size : length;
      if (n) std::memcpy(buffer, field->value.data(), n);
      if (n == 0 && length != 0) ok = false;
    }
  }
  if (ok) return 0;
  failure_line("[%08x]Get value failed. Possible invalid size. Description:");
  return 1;
}

int32_t query::store_value(query_field* field, const void* data, uint32_t size) {
  if (field->type_code == 0) return 1;
  if (field->type_code == field_type::key) return 0;  // the database fills the key
  bool fixed = false;
  uint32_t fixed_size = 0;
  const bool known = field->binding(&fixed, &fixed_size);
  if (known && data && size != 0 && (!fixed || size == fixed_size)) {
    // A whole value, as writers give it: it replaces every byte.
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (field->type_code == field_type::ip_address) {
      field->value.resize(fixed_size);
      copy_reversed4(field->value.data(), bytes);
    } else {
      field->value.assign(bytes, bytes + size);
    }
    field->modified = true;
    return 0;
  }
  // Anything else stores no bytes: a refused value leaves zeros (of the old
  // length); an empty fixed-size value is all zeros and counts as set; an
  // empty variable-size one is not set.
  std::fill(field->value.begin(), field->value.end(), 0);
  if (!known || size != 0) return 1;
  if (fixed) {
    field->value.assign(fixed_size, 0);
    field->modified = true;
  }
  return 0;
}

int32_t query::get_field(uint32_t field_id, void* buffer, uint32_t* size) {
  query_field* field = field_by_id(field_id);
  if (!field) return E_INVALIDARG;
  return read_value(field, buffer, size);
}

int32_t query::get_field_by_index(int index, void* buffer, uint32_t* size) {
  query_field* field = field_by_column(index + 1);
  if (!field) return E_INVALIDARG;
  return read_value(field, buffer, size);
}

int32_t query::get_field_by_name(const char* label, void* buffer, uint32_t* size) {
  if (!label) return E_INVALIDARG;
  for (auto* n = fields.first; n; n = n->next)
    if (strcasecmp(n->data->label, label) == 0) return read_value(n->data, buffer, size);
  return E_INVALIDARG;
}

int32_t query::set_field(uint32_t field_id, const void* data, uint32_t size) {
  if (!opened) return 1;
  query_field* field = field_by_id(field_id);
  if (!field) return E_INVALIDARG;
  return store_value(field, data, size) == 0 ? 0 : 1;
}

int32_t query::set_field_by_index(int index, const void* data, uint32_t size) {
  if (!opened) return 1;
  query_field* field = field_by_column(index + 1);
  if (!field) return E_INVALIDARG;
  return store_value(field, data, size) == 0 ? 0 : 1;
}

int32_t query::get_field_count(int* out) {
  if (!out) return E_INVALIDARG;
  *out = fields.count;
  return 0;
}

int32_t query::get_first_field(field_position* out) {
  if (!out) return E_INVALIDARG;
  *out = fields.first;
  return 0;
}

void query::describe(const query_field* field, field_description* out) const {
  out->label = field->label;
  out->field_id = static_cast<uint32_t>(field->field_id);
  out->type_code = field->type_code;
}

int32_t query::get_next_field(field_description* out, field_position* position_io) {
  if (!out || !position_io || !*position_io) return E_INVALIDARG;
  auto* n = static_cast<field_list::node*>(*position_io);
  describe(n->data, out);
  *position_io = n->next;
  return 0;
}

int32_t query::get_field_description(int index, field_description* out) {
  if (!out) return E_POINTER;
  query_field* field = field_by_column(index + 1);
  if (!field) return E_INVALIDARG;
  describe(field, out);
  return 0;
}

void query::names_of(const query_field* field, column_names* out) const {
  out->table = field->table;
  out->table_length = static_cast<uint32_t>(std::strlen(field->table));
  out->column = field->name;
  out->column_length = static_cast<uint32_t>(std::strlen(field->name));
  out->type_name = field->type_name;
  out->type_name_length = static_cast<uint32_t>(std::strlen(field->type_name));
}

int32_t query::get_column_names(uint32_t field_id, column_names* out) {
  query_field* field = field_by_id(field_id);
  if (!out || !field) return E_INVALIDARG;
  names_of(field, out);
  return 0;
}

int32_t query::get_column_names_by_index(int index, column_names* out) {
  query_field* field = field_by_column(index + 1);
  if (!out || !field) return E_INVALIDARG;
  names_of(field, out);
  return 0;
}
