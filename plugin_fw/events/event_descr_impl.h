// event_descr_impl: a plug-in's event descriptions, pairs of an event code
// and the string of the module's table that names it, handed to the log
// viewer's lookup filter through event_description. Each plug-in class
// embeds one and fills it in its constructor.
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/list.h"
#include "interfaces/event_description.h"

struct _event_descr {
  uint32_t event_index = 0;
  uint32_t string_id = 0;
};

class event_descr_impl : public event_description, public _list_t<_event_descr> {
 public:
  // Names come from this module's string table.
  explicit event_descr_impl(HINSTANCE strings = nullptr) : strings(strings) {}

  intptr_t get_first(int32_t field_id) override;
  // The code and its name, cut to the record's buffer (empty when the
  // module has no such string); the next position, 0 after the last.
  intptr_t get_next(int32_t field_id, intptr_t position, event_name_record* record) override;

  // Appends a description.
  void add(uint32_t event_index, uint32_t string_id);

  HINSTANCE strings;
};
