// Program paths of the processes the logs name by identifier, read from
// the engine's table "process" once per identifier.
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/compare.h"
#include "base/string.h"
#include "base/tree.h"

struct process_item {
  GUID id{};
  _string name;
  uint8_t found = 0;  // the name came from the database
};
void process_item_free_func(process_item* item);

class process_cache {
 public:
  // The process's name into buffer when it fits (size at least its length
  // + 1); false when it does not, or when the database's text was 4096
  // bytes or longer. found receives the item's found flag.
  bool get_name(const GUID& id, char* buffer, uint32_t size, uint8_t* found);
  // " like '<pattern>'" or " not like '<pattern>'" with the identifier's
  // pattern; false for a null buffer or one too small.
  bool get_operand(const GUID& id, bool equal, char* buffer, uint32_t size);
  void clear() { items.clear_and_free(); }
  int32_t count() const { return items.count; }

 private:
  process_item* load(const GUID& id);

  _list_map_t<process_item*, GUID, cmp_guid, process_item_free_func> items;
};

// Whether processes the database does not list show "n/a" (true) or
// "SYSTEM": "ShowNAProcess" of [Interface] in "harbelt.ini" beside the
// executable, read once per process (empty counts as true).
bool show_na_process();
