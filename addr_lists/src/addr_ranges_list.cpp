// The address list: its items and their "Addr" subsections in a storage.
#include <memory>

#include "interfaces/addr_lists.h"

void addr_ranges_list::reset() {
  clear();
}

bool addr_ranges_list::assign(const serializable_object* other) {
  // Resetting first would empty the list it copies from.
  if (other == this) return true;
  reset();
  auto* list = dynamic_cast<const addr_ranges_list*>(other);
  if (!list) return false;
  for (node* n = list->first; n; n = n->next) {
    auto copy = std::make_unique<addr_mask>();
    copy->assign(n->data);
    add(copy.release());
  }
  return true;
}

int addr_ranges_list::differs(const serializable_object* other) const {
  auto* list = dynamic_cast<const addr_ranges_list*>(other);
  if (!list) return 1;
  if (count != list->count) return count - list->count;
  for (node *a = first, *b = list->first; a && b; a = a->next, b = b->next) {
    if (int d = a->data->differs(b->data)) return d;
  }
  return 0;
}

bool addr_ranges_list::load(rule_storage* storage, rule_storage::section section) {
  reset();
  rule_storage::cursor position = -1;
  rule_storage::section child = nullptr;
  while (
      storage->open_section("Addr", section, &child, storage_flag::enumerate_sections, &position)) {
    auto item = std::make_unique<addr_mask>();
    item->load(storage, child);
    add(item.release());
    storage->close_section(child);
  }
  return true;
}

bool addr_ranges_list::store(rule_storage* storage, rule_storage::section section) const {
  storage->delete_section(section, storage_delete::everything);
  for (node* n = first; n; n = n->next) {
    rule_storage::section child = nullptr;
    if (!storage->open_section("Addr", section, &child, storage_flag::add_section, nullptr))
      continue;
    n->data->store(storage, child);
    storage->close_section(child);
  }
  return true;
}
