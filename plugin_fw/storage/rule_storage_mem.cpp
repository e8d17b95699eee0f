// The operations of the in-memory settings storage.
#include "plugin_fw/storage/rule_storage_mem.h"

#include <cstring>
#include <vector>

// Serials start at 1, so the first entry of the first storage gets the id 1 << 40 and not 0, and a
// handle of one storage does not pass in another. The top section gets no slot: its id stays 0,
// and section_of reaches it through a null handle.
rule_storage_mem::rule_storage_mem()
    : top_name_(_entry_name::make("", 0)), serial_(next_serial_++) {
  top_.owner = top_name_.get();
}

rule_storage_mem::~rule_storage_mem() = default;

int rule_storage_mem::open_section(const char* path, section parent, section* out, unsigned flags,
                                   cursor* position) {
  if (out) *out = nullptr;
  _entry_section* from = section_of(parent);
  if (!from) return 0;
  _entry* e = find_entry(path, from, flags, position, true);
  // The last name may hold a value: that is no section to hand out.
  if (!e || !e->is_section()) return 0;
  if (out) *out = reinterpret_cast<section>(e->id);
  return 1;
}

int rule_storage_mem::close_section(section) {
  return 1;
}

// Has to run while the entry is still alive, because it reads the id, whose low 40 bits are the
// slot, and walks the names below. It recurses through forget_name and frees nothing itself.
void rule_storage_mem::forget(const _entry* gone) {
  slots_[gone->id & ((uintptr_t{1} << serial_shift) - 1)] = nullptr;
  if (!gone->is_section()) return;
  auto* s = static_cast<const _entry_section*>(gone);
  for (auto* n = s->names.first(); n; n = entry_names::next(n)) forget_name(n->value);
}

void rule_storage_mem::forget_name(const _entry_name* gone) {
  for (auto* e = gone->entries.first; e; e = e->next) forget(e->data);
}

void rule_storage_mem::remove_entries(_entry_section* in, bool sections) {
  // Removing a name during the walk would take away the map node the loop stands on, so emptied
  // names are collected and removed afterwards.
  std::vector<_entry_name*> emptied;
  for (auto* n = in->names.first(); n; n = entry_names::next(n)) {
    _entry_name* name = n->value;
    for (auto* e = name->entries.first; e;) {
      // Read before remove_node, after which e can no longer be followed.
      auto* following = e->next;
      if (e->data->is_section() == sections) {
        forget(e->data);
        name->entries.remove_node(e);
      }
      e = following;
    }
    if (!name->entries.first) emptied.push_back(name);
  }
  for (_entry_name* name : emptied) in->names.remove(name->name);
}

int rule_storage_mem::delete_section(section handle, unsigned what) {
  _entry_section* s = section_of(handle);
  if (!s) return 0;
  const unsigned both = storage_delete::values | storage_delete::subsections;
  // Both flags together, or 0, mean the same as everything, and the names can go as a whole. One
  // flag alone has to look at the entries, since a name can hold values and subsections side by
  // side. The section itself stays in either case.
  if (what == 0 || (what & storage_delete::everything) || (what & both) == both) {
    for (auto* n = s->names.first(); n; n = entry_names::next(n)) forget_name(n->value);
    s->names.clear_and_free();
  } else {
    remove_entries(s, what & storage_delete::subsections);
  }
  return 1;
}

int rule_storage_mem::get_value(const char* path, section handle, void* buffer, unsigned size,
                                unsigned* out_size, unsigned flags, cursor* position) {
  _entry_section* from = section_of(handle);
  if (!from) return 0;
  _entry* e = find_entry(path, from, flags, position, false);
  if (!e) return 0;
  // Size 0 asks for the length only: nothing is copied whatever the buffer.
  unsigned count = size == 0 ? e->length : (size < e->length ? size : e->length);
  // For a value of 10 bytes, size 4 copies and reports 4, size 20 copies and reports 10, and size
  // 0 reports 10 without copying.
  if (out_size) *out_size = count;
  if (buffer && size && count) std::memcpy(buffer, bytes + e->offset, count);
  return 1;
}

int rule_storage_mem::set_value(const char* path, section handle, const void* data, unsigned size,
                                unsigned flags) {
  _entry_section* from = section_of(handle);
  if (!from) return 0;
  // The bytes first: when they do not fit, nothing has changed.
  uint32_t offset = 0;
  if (!append(data, size, &offset)) return 0;
  // The create flag also makes missing sections on the way. With no cursor the first entry of the
  // name is overwritten, unless multiple asks for a further one.
  _entry* e = find_entry(path, from, flags | storage_flag::create, nullptr, false);
  if (!e) return 0;
  e->offset = offset;
  e->length = size;
  return 1;
}

int rule_storage_mem::delete_value(const char* name, section handle) {
  _entry_section* s = section_of(handle);
  if (!s) return 0;
  // The name is looked up whole, not walked as a path. Subsections of that name go with the
  // values, and a missing name still answers 1.
  if (auto* n = s->names.find(name ? name : "")) {
    forget_name(n->value);
    s->names.remove(n->value->name);
  }
  return 1;
}
