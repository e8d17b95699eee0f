// A column list of the caller's for the column choosers' tests.
#pragma once

#include <string>
#include <vector>

#include "interfaces/cols_description.h"

namespace ctrlstest {

// The caller's column list: positions are the entries' indexes plus one.
class test_columns : public IColsDescription {
 public:
  // Adds nothing and only reports the current count; tests fill the list through append and
  // prepend.
  int32_t add(int32_t, int32_t, int32_t, uint32_t, int32_t) override { return get_count(); }
  void clear() override { entries.clear(); }
  // Stores the pointer without copying the record, so the caller must keep the record alive as
  // long as the list uses it.
  COLS_POSITION append(COLUMN_INFO* record) override {
    entries.push_back(record);
    return position_of(entries.size() - 1);
  }
  // Shifts the other entries up by one, so a position handed out earlier now names the entry
  // before the one it meant.
  COLS_POSITION prepend(COLUMN_INFO* record) override {
    entries.insert(entries.begin(), record);
    return position_of(0);
  }
  COLS_POSITION get_first() override { return entries.empty() ? nullptr : position_of(0); }
  // Moves position on before returning the entry it named, and sets it to null after the last one.
  // It must not be called with null.
  COLUMN_INFO* get_next(COLS_POSITION& position) override {
    const size_t index = index_of(position);
    position = index + 1 < entries.size() ? position_of(index + 1) : nullptr;
    return entries[index];
  }
  COLUMN_INFO* get_at(COLS_POSITION position) override { return entries[index_of(position)]; }
  // Drops the pointer but does not delete the record. Positions after it move down by one.
  int32_t remove(COLS_POSITION position) override {
    entries.erase(entries.begin() + static_cast<long>(index_of(position)));
    return get_count();
  }
  int32_t get_count() override { return static_cast<int32_t>(entries.size()); }

  // Captions and visible values in list order: "Time:1".
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (const COLUMN_INFO* record : entries) texts.push_back(std::string(record->caption) + ":" +
                                                              std::to_string(record->visible));
    return texts;
  }

  std::vector<COLUMN_INFO*> entries;

 private:
  // Index 0 becomes position 1, which leaves null free to mean no entry.
  static COLS_POSITION position_of(size_t index) { return reinterpret_cast<COLS_POSITION>(index + 1); }
  static size_t index_of(COLS_POSITION position) { return reinterpret_cast<size_t>(position) - 1; }
};

}  // namespace ctrlstest
