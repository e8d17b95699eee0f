// The column list handed to hb_cmn's column chooser.
#include "grid/columns_holder.h"

// Keeps column records in a doubly linked list whose entries double as the positions the chooser
// passes back. Each insertion runs through link, which keeps head_, tail_ and count_ in step.
// Entries belong to the list; the records are freed only by free_all, so clear and remove leave
// them alive.
columns_holder::~columns_holder() { free_all(); }

void columns_holder::free_all() {
  for (entry* e = head_; e; e = e->next) delete e->record;
  clear();
}

columns_holder::entry* columns_holder::link(COLUMN_INFO* record, bool at_front) {
  auto* e = new entry{nullptr, nullptr, record};
  if (at_front) {
    e->next = head_;
    (head_ ? head_->prev : tail_) = e;
    head_ = e;
  } else {
    e->prev = tail_;
    (tail_ ? tail_->next : head_) = e;
    tail_ = e;
  }
  ++count_;
  return e;
}

int32_t columns_holder::add(int32_t column_id, int32_t visible, int32_t, uint32_t alignment,
                            int32_t width) {
  auto* record = new COLUMN_INFO{};
  record->column_id = column_id;
  record->visible = visible;
  record->alignment = alignment;
  record->width = width;
  // A new record goes in front, so adding 1, 2, 3 leaves the order 3, 2, 1.
  link(record, true);
  return count_;
}

void columns_holder::clear() {
  while (head_) {
    entry* next = head_->next;
    delete head_;
    head_ = next;
  }
  tail_ = nullptr;
  count_ = 0;
}

COLS_POSITION columns_holder::append(COLUMN_INFO* record) { return link(record, false); }
COLS_POSITION columns_holder::prepend(COLUMN_INFO* record) { return link(record, true); }

COLUMN_INFO* columns_holder::get_next(COLS_POSITION& position) {
  auto* e = static_cast<entry*>(position);
  if (!e) return nullptr;
  // The position moves on before the record is returned, so the entry just read may be removed
  // without breaking the walk.
  position = e->next;
  return e->record;
}

COLUMN_INFO* columns_holder::get_at(COLS_POSITION position) {
  return position ? static_cast<entry*>(position)->record : nullptr;
}

int32_t columns_holder::remove(COLS_POSITION position) {
  auto* e = static_cast<entry*>(position);
  if (!e) return count_;
  (e->prev ? e->prev->next : head_) = e->next;
  (e->next ? e->next->prev : tail_) = e->prev;
  delete e;
  return --count_;
}
