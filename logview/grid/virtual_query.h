// virtual_query: a record set over one record held in memory, so that the
// column code formats a live log record (one that came from the host, not
// from the database) as it formats a record-set row. Used by the grid's
// live rows and its tests; only the reading operations are answered.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/harbelt_log.h"

// One stored value; its bytes live in the query's storage.
struct virtual_field {
  size_t offset = 0;  // where the bytes begin in the storage
  uint32_t size = 0;  // 0 for an empty value
  int32_t field_id = -1;
  int32_t index = 0;  // position in order of first storing
};

// Not reference-counted: its owner creates and destroys it.
class virtual_query : public harbelt_log {
 public:
  virtual_query() = default;
  virtual_query(const virtual_query&) = delete;
  virtual_query& operator=(const virtual_query&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  int32_t is_open(int* out) override;
  int32_t add_new() override { return E_NOTIMPL; }
  int32_t edit(uint32_t) override { return E_NOTIMPL; }
  int32_t update(uint32_t*) override { return E_NOTIMPL; }
  int32_t cancel_update() override { return E_NOTIMPL; }
  int32_t set_field(uint32_t field_id, const void* data, uint32_t size) override;
  int32_t get_field(uint32_t field_id, void* buffer, uint32_t* size) override;
  int32_t delete_record(uint32_t) override { return E_NOTIMPL; }
  int32_t get_record_count(int*) override { return E_NOTIMPL; }
  int32_t get_field_count(int*) override { return E_NOTIMPL; }
  int32_t get_first_field(field_position*) override { return E_NOTIMPL; }
  int32_t get_next_field(field_description*, field_position*) override { return E_NOTIMPL; }
  int32_t get_field_description(int, field_description*) override { return E_NOTIMPL; }
  int32_t move_next() override { return E_NOTIMPL; }
  int32_t move_prev() override { return E_NOTIMPL; }
  int32_t move_first() override { return E_NOTIMPL; }
  int32_t move_last() override { return E_NOTIMPL; }
  int32_t go_to_bookmark(uint32_t) override { return E_NOTIMPL; }
  int32_t get_bookmark(uint32_t*) override { return E_NOTIMPL; }
  int32_t get_position(int*) override { return E_NOTIMPL; }
  int32_t set_absolute_position(int) override { return E_NOTIMPL; }
  int32_t move_relative(int) override { return E_NOTIMPL; }
  int32_t requery() override { return E_NOTIMPL; }
  int32_t set_open(int) override { return E_NOTIMPL; }
  int32_t cancel() override { return E_NOTIMPL; }
  int32_t get_field_by_index(int index, void* buffer, uint32_t* size) override;
  int32_t get_field_by_name(const char*, void*, uint32_t*) override { return E_NOTIMPL; }
  int32_t set_field_by_index(int, const void*, uint32_t) override { return E_NOTIMPL; }

  virtual ~virtual_query() = default;

  // Forgets every value; the next value stored gets index 0 again. The
  // room stays, so that a query reused for record after record allocates
  // nothing once it has seen the largest.
  void clear() {
    values_.clear();
    storage_.clear();
    next_index_ = 0;
  }
  size_t field_count() const { return values_.size(); }

 private:
  virtual_field* find_by_id(int32_t field_id);
  virtual_field* find_by_index(int32_t index);
  int32_t copy_out(const virtual_field* value, void* buffer, uint32_t* size) const;

  // In order of first storing: a value's index is its place here.
  std::vector<virtual_field> values_;
  // Every value's bytes; a value stored again gets new bytes at the end.
  std::vector<uint8_t> storage_;
  int32_t next_index_ = 0;
};
