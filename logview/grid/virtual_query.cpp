// virtual_query: one record's values in memory, read through the record
// set interface.
#include "grid/virtual_query.h"

#include <algorithm>
#include <cstring>
#include <new>

// Keeps one record as a list of descriptors over one shared byte buffer and reads values back by
// id or by position. set_field appends the bytes to storage_ and points the value's descriptor at
// them; both getters look up a descriptor and hand it to copy_out. The lookups return pointers
// into values_, which hold only until a new field is added or the query is cleared.
HRESULT virtual_query::QueryInterface(REFIID, void** out) {
  if (out) *out = nullptr;
  return E_FAIL;
}

int32_t virtual_query::is_open(int* out) {
  if (out) *out = 1;
  return S_OK;
}

virtual_field* virtual_query::find_by_id(int32_t field_id) {
  for (virtual_field& v : values_)
    if (v.field_id == field_id) return &v;
  return nullptr;
}

virtual_field* virtual_query::find_by_index(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= values_.size()) return nullptr;
  return &values_[static_cast<size_t>(index)];
}

int32_t virtual_query::set_field(uint32_t field_id, const void* data, uint32_t size) {
  const auto id = static_cast<int32_t>(field_id);
  try {
    virtual_field* value = find_by_id(id);
    if (value) {
      // Size 0 comes first, so an empty store, or an insert that runs out of memory, leaves the
      // value empty and not with its old bytes.
      value->size = 0;
    } else {
      values_.push_back(virtual_field{0, 0, id, next_index_++});
      value = &values_.back();
    }
    if (!data || size == 0) return S_OK;
    const size_t offset = storage_.size();
    const auto* bytes = static_cast<const uint8_t*>(data);
    storage_.insert(storage_.end(), bytes, bytes + size);
    value->offset = offset;
    value->size = size;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

int32_t virtual_query::copy_out(const virtual_field* value, void* buffer, uint32_t* size) const {
  if (!value) return S_FALSE;
  // Without a size the caller's room is unknown: as the record sets do,
  // at most a 4-byte value is copied.
  uint32_t capacity = 4;
  if (size) {
    capacity = *size;  // 0: no limit
    *size = value->size;
  }
  if (buffer && value->size) {
    // With a value of 10 bytes and a *size of 8, 8 bytes are copied and *size comes back as 10,
    // which tells the caller that the value was cut.
    const uint32_t n = capacity == 0 ? value->size : std::min(capacity, value->size);
    std::memcpy(buffer, storage_.data() + value->offset, n);
  }
  return S_OK;
}

int32_t virtual_query::get_field(uint32_t field_id, void* buffer, uint32_t* size) {
  return copy_out(find_by_id(static_cast<int32_t>(field_id)), buffer, size);
}

int32_t virtual_query::get_field_by_index(int index, void* buffer, uint32_t* size) {
  return copy_out(find_by_index(index), buffer, size);
}
