// The element lists of rules (port ranges, ICMP types, IP protocols):
// copies, comparison, and one repeated value per element in a subsection.
#pragma once

#include <cstring>

#include "interfaces/cloneable_list.h"
#include "interfaces/rule_storage.h"

template <class T>
void copy_elements(_cloneable_list_t<T>& to, const _cloneable_list_t<T>& from) {
  if (&to == &from) return;
  to.clear();
  for (auto* n = from.first; n; n = n->next) to.add(n->data);
}

// The counts first (this minus other), then the elements as raw bytes.
template <class T>
int compare_elements(const _cloneable_list_t<T>& a, const _cloneable_list_t<T>& b) {
  if (a.count != b.count) return a.count - b.count;
  for (auto *x = a.first, *y = b.first; x && y; x = x->next, y = y->next) {
    int d = std::memcmp(&x->data, &y->data, sizeof(T));
    if (d) return d < 0 ? -1 : 1;
  }
  return 0;
}

// The list's subsection holds its elements under one key, in list order.
template <class T>
void store_elements(rule_storage* storage, rule_storage::section section, const char* list_key,
                    const char* element_key, const _cloneable_list_t<T>& list) {
  rule_storage::section sub = nullptr;
  if (!storage->open_section(list_key, section, &sub, storage_flag::open_for_writing, nullptr))
    return;
  storage->delete_section(sub, storage_delete::values);
  for (auto* n = list.first; n; n = n->next) {
    storage->set_value(element_key, sub, &n->data, sizeof(T), storage_flag::add_value);
  }
  storage->close_section(sub);
}

// A missing subsection leaves the list empty; an element stored shorter
// than its size is read into a zeroed element.
template <class T>
void load_elements(rule_storage* storage, rule_storage::section section, const char* list_key,
                   const char* element_key, _cloneable_list_t<T>& list) {
  rule_storage::section sub = nullptr;
  if (!storage->open_section(list_key, section, &sub, storage_flag::read_value, nullptr)) return;
  rule_storage::cursor position = -1;
  for (;;) {
    T element{};
    if (!storage->get_value(element_key, sub, &element, sizeof(T), nullptr,
                            storage_flag::enumerate_values, &position))
      break;
    list.add(element);
  }
  storage->close_section(sub);
}
