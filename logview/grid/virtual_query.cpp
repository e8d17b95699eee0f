// virtual_query: one record's values in memory, read through the record
// set interface.
#include "grid/virtual_query.h"

#include <algorithm>
#include <cstring>
#include <new>

HRESULT virtual_query::QueryInterface(REFIID, void** out) {
  if (out) *out = nullptr;
  return E_FAIL;
}

int32_t virtual_query::is_open(int* out) {
  if (out) *out = 1;
  return S_OK;
}

virtual_field* virtual_query::find_by_id(int32_t field_id) {
  for (auto& v : values_)
    if (v->field_id == field_id) return v.get();
  return nullptr;
}

virtual_field* virtual_query::find_by_index(int32_t index) {
  for (auto& v : values_)
    if (v->index == index) return v.get();
  return nullptr;
}

int32_t virtual_query::set_field(uint32_t field_id, const void* data, uint32_t size) {
  const auto id = static_cast<int32_t>(field_id);
  virtual_field* value = find_by_id(id);
  if (value) {
    value->data.reset();
    value->size = 0;
  } else {
    auto added = std::make_unique<virtual_field>();
    added->field_id = id;
    added->index = next_index_++;
    value = added.get();
    values_.push_back(std::move(added));
  }
  if (!data || size == 0) return S_OK;
  value->data.reset(new (std::nothrow) uint8_t[size]);
  if (!value->data) return E_OUTOFMEMORY;
  std::memcpy(value->data.get(), data, size);
  value->size = size;
  return S_OK;
}

int32_t virtual_query::copy_out(const virtual_field* value, void* buffer, uint32_t* size) {
  if (!value) return S_FALSE;
  // Without a size the caller's room is unknown: as the record sets do,
  // at most a 4-byte value is copied.
  uint32_t capacity = 4;
  if (size) {
    capacity = *size;  // 0: no limit
    *size = value->size;
  }
  if (buffer && value->data) {
    const uint32_t n = capacity == 0 ? value->size : std::min(capacity, value->size);
    std::memcpy(buffer, value->data.get(), n);
  }
  return S_OK;
}

int32_t virtual_query::get_field(uint32_t field_id, void* buffer, uint32_t* size) {
  return copy_out(find_by_id(static_cast<int32_t>(field_id)), buffer, size);
}

int32_t virtual_query::get_field_by_index(int index, void* buffer, uint32_t* size) {
  return copy_out(find_by_index(index), buffer, size);
}
