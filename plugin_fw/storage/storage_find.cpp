// The path walk of the in-memory settings storage: names, entries, cursors.
#include <cstring>
#include <string>

#include "plugin_fw/storage/rule_storage_mem.h"

using entry_list = _list_t<_entry*, &_base_entry::free>;

_entry* rule_storage_mem::entry_of(uintptr_t id) const {
  if ((id >> serial_shift) != serial_) return nullptr;
  uintptr_t number = id & ((uintptr_t{1} << serial_shift) - 1);
  return number < slots_.size() ? slots_[number] : nullptr;
}

_entry_section* rule_storage_mem::section_of(section handle) const {
  if (!handle) return const_cast<_entry_section*>(&top_);
  _entry* e = entry_of(reinterpret_cast<uintptr_t>(handle));
  if (!e || !e->is_section()) return nullptr;
  return static_cast<_entry_section*>(e);
}

_entry_name* rule_storage_mem::name_in(_entry_section* in, const char* component, uint32_t length,
                                       bool create) {
  // The map compares whole texts: a component inside a path is looked up as
  // a copy of its own.
  std::string copy;
  const char* key = component;
  if (component[length] != '\0') key = copy.assign(component, length).c_str();
  if (auto* n = in->names.find(key)) return n->value;
  if (!create) return nullptr;
  auto* made = _entry_name::make(key, length);
  in->names.insert(made, made->name);
  return made;
}

_entry* rule_storage_mem::add_entry(_entry_name* name, bool as_section) {
  _entry* e = as_section ? new _entry_section : new _entry;
  e->owner = name;
  e->id = (serial_ << serial_shift) | slots_.size();
  e->node = name->entries.add(e);
  slots_.push_back(e);
  return e;
}

// Which entry of a name the walk takes: the first, or for the last name the
// one a cursor names. False when the cursor ends the walk or names no entry
// of this name (one that is gone, or of another name).
bool rule_storage_mem::take_entry(_entry_name* name, bool last, cursor* position, _entry** taken) {
  *taken = name->entries.first ? name->entries.first->data : nullptr;
  if (!last || !position || *position == -1) return true;
  if (*position == 0) return false;
  _entry* found = entry_of(static_cast<uintptr_t>(*position));
  if (!found || found->owner != name) return false;
  *taken = found;
  return true;
}

_entry* rule_storage_mem::find_entry(const char* path, _entry_section* from, unsigned flags,
                                     cursor* position, bool want_section) {
  const bool create = flags & storage_flag::create;
  const bool more = (flags & (storage_flag::create | storage_flag::multiple)) ==
                    (storage_flag::create | storage_flag::multiple);
  if (!path) path = "";
  _entry_section* current = from;
  for (;;) {
    size_t length = std::strcspn(path, "/\\");
    const bool last = path[length] == '\0';
    _entry_name* name = name_in(current, path, static_cast<uint32_t>(length), create);
    if (!name) return nullptr;
    _entry* e = nullptr;
    if (!take_entry(name, last, position, &e)) return nullptr;
    if (!e || (last && more)) {
      if (!create) return nullptr;
      e = add_entry(name, !last || want_section);
    }
    if (last) {
      if (position) {
        auto* n = static_cast<entry_list::node*>(e->node);
        *position = static_cast<cursor>(e->id);
        if (flags & storage_flag::multiple) {
          *position = n->next ? static_cast<cursor>(n->next->data->id) : 0;
        }
      }
      return e;
    }
    if (!e->is_section()) return nullptr;
    current = static_cast<_entry_section*>(e);
    path += length + 1;
  }
}
