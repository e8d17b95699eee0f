// The engine's record-set interfaces: one statement on a keyset cursor with
// bookmarks, values as raw bytes by field id, column index or label, and
// add, edit and delete by bookmark. Results: 0 success; 1 failure (also when
// the set is not open or there are no more records); E_INVALIDARG and
// E_POINTER for the argument errors.
#pragma once

#include <cstdint>

#include <windows.h>

// A field as get_next_field and get_field_description describe it; the
// pointers stay valid until the record set closes.
struct field_description {
  uint32_t caller_word = 0;  // the caller's, left untouched
  const char* label = nullptr;
  uint32_t caller_word2 = 0;  // the caller's, left untouched
  uint32_t field_id = 0;
  uint32_t type_code = 0;
};

// Names of a field's column (lengths without the NUL).
struct column_names {
  uint32_t caller_word = 0;  // the caller's, left untouched
  const char* table = nullptr;
  uint32_t table_length = 0;
  const char* column = nullptr;
  uint32_t column_length = 0;
  const char* type_name = nullptr;
  uint32_t type_name_length = 0;
};

// A position in the list of fields.
using field_position = void*;

class harbelt_log : public IUnknown {
 public:
  virtual int32_t is_open(int* out) = 0;
  virtual int32_t add_new() = 0;
  virtual int32_t edit(uint32_t bookmark) = 0;
  virtual int32_t update(uint32_t* bookmark) = 0;
  virtual int32_t cancel_update() = 0;
  virtual int32_t set_field(uint32_t field_id, const void* data, uint32_t size) = 0;
  virtual int32_t get_field(uint32_t field_id, void* buffer, uint32_t* size) = 0;
  virtual int32_t delete_record(uint32_t bookmark) = 0;
  virtual int32_t get_record_count(int* out) = 0;
  virtual int32_t get_field_count(int* out) = 0;
  virtual int32_t get_first_field(field_position* out) = 0;
  virtual int32_t get_next_field(field_description* out, field_position* position) = 0;
  virtual int32_t get_field_description(int index, field_description* out) = 0;
  virtual int32_t move_next() = 0;
  virtual int32_t move_prev() = 0;
  virtual int32_t move_first() = 0;
  virtual int32_t move_last() = 0;
  virtual int32_t go_to_bookmark(uint32_t bookmark) = 0;
  virtual int32_t get_bookmark(uint32_t* out) = 0;
  virtual int32_t get_position(int* out) = 0;
  virtual int32_t set_absolute_position(int row) = 0;
  virtual int32_t move_relative(int rows) = 0;
  virtual int32_t requery() = 0;
  virtual int32_t set_open(int open) = 0;
  virtual int32_t cancel() = 0;
  virtual int32_t get_field_by_index(int index, void* buffer, uint32_t* size) = 0;
  virtual int32_t get_field_by_name(const char* label, void* buffer, uint32_t* size) = 0;
  virtual int32_t set_field_by_index(int index, const void* data, uint32_t size) = 0;

 protected:
  ~harbelt_log() = default;
};

class harbelt_log2 : public harbelt_log {
 public:
  // Loop forms: no open check, no field reset, no log line.
  virtual int32_t move_first_quiet() = 0;
  virtual int32_t move_next_quiet() = 0;
  virtual int32_t get_position_quiet(int* out) = 0;
  virtual int32_t set_absolute_position_quiet(int row) = 0;
  virtual int32_t move_relative_quiet(int rows) = 0;
  virtual int32_t reset_edit() = 0;
  virtual int32_t get_column_names(uint32_t field_id, column_names* out) = 0;
  virtual int32_t get_column_names_by_index(int index, column_names* out) = 0;
  virtual int32_t set_notify(int on) = 0;
  virtual int32_t get_notify(int* out) = 0;

 protected:
  ~harbelt_log2() = default;
};

// Why a record set failed, for a client that tells its user more than "no
// records": the engine's record sets answer it under IID_harbelt_log_damage.
class harbelt_log_damage : public IUnknown {
 public:
  // *out = 1 when an operation of the set met a damaged database file (the
  // driver's codes that ask for a repair) since the set was last opened,
  // else 0. Result 0, or E_INVALIDARG for a null out.
  virtual int32_t is_damaged(int* out) = 0;

 protected:
  ~harbelt_log_damage() = default;
};
