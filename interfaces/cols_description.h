// The column list that hb_log's grid hands to the column dialog of the
// host's library hb_cmn: one record per column, in display order.
#pragma once

#include <cstdint>

// One column as the grid describes it (pointer-sized caption; the other
// fields 32-bit).
struct COLUMN_INFO {
  uint32_t size = sizeof(COLUMN_INFO);
  const char* caption = nullptr;  // the column's own text
  int32_t order = 0;              // default position, 0..n-1
  int32_t visible = 0;            // 1 when shown now
  int32_t visible_by_default = 0;
  uint32_t alignment = 0;  // 16 centred, 32 right, 0 left
  int32_t width = 0;
  int32_t default_width = 0;
  int32_t column_id = 0;  // identifies the column when the list comes back
  int32_t position = 0;   // current position
};

// A place in the list; null after the last.
using COLS_POSITION = void*;

// Operations in table order.
class IColsDescription {
 public:
  // A new zeroed record with these values at the front; the new count.
  virtual int32_t add(int32_t column_id, int32_t visible, int32_t ignored, uint32_t alignment,
                      int32_t width) = 0;
  // Removes every entry; the records stay with their owner.
  virtual void clear() = 0;
  virtual COLS_POSITION append(COLUMN_INFO* record) = 0;
  virtual COLS_POSITION prepend(COLUMN_INFO* record) = 0;
  virtual COLS_POSITION get_first() = 0;
  // The record at the position; the position moves to the next entry.
  virtual COLUMN_INFO* get_next(COLS_POSITION& position) = 0;
  virtual COLUMN_INFO* get_at(COLS_POSITION position) = 0;
  // Unlinks the entry, not its record; the new count.
  virtual int32_t remove(COLS_POSITION position) = 0;
  virtual int32_t get_count() = 0;

 protected:
  ~IColsDescription() = default;
};
