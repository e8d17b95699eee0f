// A plug-in's event descriptions and their walk.
#include "plugin_fw/events/event_descr_impl.h"

// Walks the descriptions as a linked list in which a node's own address serves as the position:
// get_first hands out the head, and get_next fills the record from the node it is given and
// answers the node after it.
intptr_t event_descr_impl::get_first(int32_t) {
  return reinterpret_cast<intptr_t>(first);
}

intptr_t event_descr_impl::get_next(int32_t, intptr_t position, event_name_record* record) {
  const auto* at = reinterpret_cast<const node*>(position);
  if (!at) return 0;
  if (record) {
    record->value = static_cast<int32_t>(at->data.event_index);
    if (record->name && record->name_size > 0 &&
        LoadStringA(strings, at->data.string_id, record->name, record->name_size) <= 0)
      record->name[0] = '\0';
  }
  return reinterpret_cast<intptr_t>(at->next);
}

void event_descr_impl::add(uint32_t event_index, uint32_t string_id) {
  _list_t<_event_descr>::add(_event_descr{event_index, string_id});
}
