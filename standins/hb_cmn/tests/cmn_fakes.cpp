// The tests' address list and column list.
#include "cmn_fakes.h"

#include <cstring>

namespace cmntest {

// Stand in for the caller's side of the dialogs: an address list that can be compared, stored and
// loaded, and a column list walked by opaque positions. store writes one "Addr" subsection per
// item and load reads them back in enumeration order. The column list keeps record pointers in
// entries_, while records made by add live in added_. The casts here assume that the other object
// is an address_list too.
bool address_list::assign(const serializable_object* other) {
  items = static_cast<const address_list*>(other)->items;
  return true;
}

int address_list::differs(const serializable_object* other) const {
  return items == static_cast<const address_list*>(other)->items ? 0 : 1;
}

bool address_list::store(rule_storage* storage, rule_storage::section section) const {
  // Old subsections must go first, or a shorter list would leave some of them behind.
  storage->delete_section(section, storage_delete::everything);
  for (const auto& item : items) {
    rule_storage::section child = nullptr;
    storage->open_section("Addr", section, &child, storage_flag::add_section, nullptr);
    uint8_t show = item.show_mask ? 1 : 0;
    storage->set_value("Addr", child, item.addr.data(), 4, storage_flag::write_value);
    storage->set_value("Mask", child, item.mask.data(), 4, storage_flag::write_value);
    storage->set_value("ShowMask", child, &show, 1, storage_flag::write_value);
    // The size includes the terminator: "lan" is stored as 4 bytes, no name as a null pointer with
    // size 0.
    storage->set_value("DNS", child, item.dns.empty() ? nullptr : item.dns.c_str(),
                       item.dns.empty() ? 0 : static_cast<unsigned>(item.dns.size() + 1),
                       storage_flag::write_value);
    storage->close_section(child);
  }
  return true;
}

bool address_list::load(rule_storage* storage, rule_storage::section section) {
  reset();
  // Starts the enumeration before the first subsection; the same variable is passed to every call
  // to carry it on.
  rule_storage::cursor position = -1;
  rule_storage::section child = nullptr;
  while (
      storage->open_section("Addr", section, &child, storage_flag::enumerate_sections, &position)) {
    address item;
    // Stays 1, mask shown, unless the read below writes another value.
    uint8_t show = 1;
    storage->get_value("Addr", child, item.addr.data(), 4, nullptr, storage_flag::read_value,
                       nullptr);
    storage->get_value("Mask", child, item.mask.data(), 4, nullptr, storage_flag::read_value,
                       nullptr);
    storage->get_value("ShowMask", child, &show, 1, nullptr, storage_flag::read_value, nullptr);
    item.show_mask = show != 0;
    unsigned length = 0;
    // The first call asks only for the length, the second fetches the bytes; the extra character
    // keeps the text terminated.
    if (storage->get_value("DNS", child, nullptr, 0, &length, storage_flag::read_value, nullptr) &&
        length) {
      std::vector<char> dns(length + 1, '\0');
      storage->get_value("DNS", child, dns.data(), length, nullptr, storage_flag::read_value,
                         nullptr);
      item.dns = dns.data();
    }
    storage->close_section(child);
    items.push_back(item);
  }
  return true;
}

int32_t columns_holder::add(int32_t column_id, int32_t visible, int32_t, uint32_t alignment,
                            int32_t width) {
  // entries_ keeps this record's address, so added_ must not move its elements as it grows.
  COLUMN_INFO& record = added_.emplace_back();
  record.column_id = column_id;
  record.visible = visible;
  record.alignment = alignment;
  record.width = width;
  // Put in front: adding A and then B gives the order B, A.
  entries_.push_front(&record);
  return get_count();
}

COLS_POSITION columns_holder::position_of(entry e) {
  // Positions are the address of the entry's element.
  return e == entries_.end() ? nullptr : static_cast<COLS_POSITION>(&*e);
}

COLS_POSITION columns_holder::append(COLUMN_INFO* record) {
  entries_.push_back(record);
  return position_of(std::prev(entries_.end()));
}

COLS_POSITION columns_holder::prepend(COLUMN_INFO* record) {
  entries_.push_front(record);
  return position_of(entries_.begin());
}

COLS_POSITION columns_holder::get_first() {
  return position_of(entries_.begin());
}

// Returns the record at position and moves position to the next one, null after the last. An
// unknown position gives null for both, which ends a caller's loop.
COLUMN_INFO* columns_holder::get_next(COLS_POSITION& position) {
  for (auto e = entries_.begin(); e != entries_.end(); ++e)
    if (static_cast<COLS_POSITION>(&*e) == position) {
      position = position_of(std::next(e));
      return *e;
    }
  position = nullptr;
  return nullptr;
}

COLUMN_INFO* columns_holder::get_at(COLS_POSITION position) {
  for (auto& record : entries_)
    if (static_cast<COLS_POSITION>(&record) == position) return record;
  return nullptr;
}

// An unknown position removes nothing; the count returned is then unchanged.
int32_t columns_holder::remove(COLS_POSITION position) {
  for (auto e = entries_.begin(); e != entries_.end(); ++e)
    if (static_cast<COLS_POSITION>(&*e) == position) {
      entries_.erase(e);
      break;
    }
  return get_count();
}

// Gives the captions in list order, with "-" before those of hidden columns.
std::vector<std::string> columns_holder::shown() const {
  std::vector<std::string> out;
  for (const auto* record : entries_)
    out.push_back((record->visible ? "" : "-") + std::string(record->caption));
  return out;
}

}  // namespace cmntest
