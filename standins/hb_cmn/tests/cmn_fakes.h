// What hb_log hands hb_cmn's dialogs, as the tests build it: an address list
// that stores itself as address lists do, and a column list.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "interfaces/cols_description.h"
#include "interfaces/serializable_object.h"

namespace cmntest {

struct address {
  std::array<uint8_t, 4> addr{};
  std::array<uint8_t, 4> mask{};
  bool show_mask = true;
  std::string dns;  // empty: none
  bool operator==(const address&) const = default;
};

// An address list: in its storage, one "Addr" subsection per item with the
// values "Addr", "Mask", "ShowMask" and "DNS".
class address_list final : public serializable_object {
 public:
  std::vector<address> items;

  void reset() override { items.clear(); }
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
};

// A column list over records the test owns.
class columns_holder final : public IColsDescription {
 public:
  int32_t add(int32_t column_id, int32_t visible, int32_t, uint32_t alignment,
              int32_t width) override;
  void clear() override { entries_.clear(); }
  COLS_POSITION append(COLUMN_INFO* record) override;
  COLS_POSITION prepend(COLUMN_INFO* record) override;
  COLS_POSITION get_first() override;
  COLUMN_INFO* get_next(COLS_POSITION& position) override;
  COLUMN_INFO* get_at(COLS_POSITION position) override;
  int32_t remove(COLS_POSITION position) override;
  int32_t get_count() override { return static_cast<int32_t>(entries_.size()); }

  // The captions in list order, with "-" before a hidden column's.
  std::vector<std::string> shown() const;

 private:
  using entry = std::list<COLUMN_INFO*>::iterator;
  COLS_POSITION position_of(entry e);
  std::list<COLUMN_INFO*> entries_;
  std::list<COLUMN_INFO> added_;
};

}  // namespace cmntest
