// The grid's column list for the column chooser of hb_cmn: the records it
// holds, in the order the chooser shows them.
#pragma once

#include "interfaces/cols_description.h"

class columns_holder : public IColsDescription {
 public:
  columns_holder() = default;
  columns_holder(const columns_holder&) = delete;
  columns_holder& operator=(const columns_holder&) = delete;
  // Frees every record and every entry.
  virtual ~columns_holder();

  int32_t add(int32_t column_id, int32_t visible, int32_t ignored, uint32_t alignment,
              int32_t width) override;
  void clear() override;
  COLS_POSITION append(COLUMN_INFO* record) override;
  COLS_POSITION prepend(COLUMN_INFO* record) override;
  COLS_POSITION get_first() override { return head_; }
  COLUMN_INFO* get_next(COLS_POSITION& position) override;
  COLUMN_INFO* get_at(COLS_POSITION position) override;
  int32_t remove(COLS_POSITION position) override;
  int32_t get_count() override { return count_; }

  // Frees the records, then empties the list (the grid, before a chooser run).
  void free_all();

 private:
  struct entry {
    entry* prev;
    entry* next;
    COLUMN_INFO* record;
  };
  entry* link(COLUMN_INFO* record, bool at_front);

  entry* head_ = nullptr;
  entry* tail_ = nullptr;
  int32_t count_ = 0;
};
