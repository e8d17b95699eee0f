// The in-memory settings storage: the whole tree of sections and values and
// all value bytes live in memory. The self-tests store settings into one and
// load them back; the update engine derives its configuration store from it.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "interfaces/rule_storage.h"
#include "plugin_fw/storage/memory_block.h"
#include "plugin_fw/storage/storage_entries.h"

class rule_storage_mem : public rule_storage, public memory_block {
 public:
  rule_storage_mem();
  ~rule_storage_mem() override;

  int open_section(const char* path, section parent, section* out, unsigned flags,
                   cursor* position) override;
  int close_section(section handle) override;
  int delete_section(section handle, unsigned what) override;
  int get_value(const char* path, section handle, void* buffer, unsigned size, unsigned* out_size,
                unsigned flags, cursor* position) override;
  int set_value(const char* path, section handle, const void* data, unsigned size,
                unsigned flags) override;
  int delete_value(const char* name, section handle) override;

 protected:
  // The entry a path names under a section, created as the flags ask; null
  // when there is none or a cursor names no entry of that name.
  _entry* find_entry(const char* path, _entry_section* from, unsigned flags, cursor* position,
                     bool want_section);

  // For stores that build their tree from a file: the name of a section
  // (made when create is set), a new entry under it, and dropping the
  // handles of a name and of everything under it.
  _entry_name* name_in(_entry_section* in, const char* component, uint32_t length, bool create);
  _entry* add_entry(_entry_name* name, bool as_section);
  void forget_name(const _entry_name* gone);

 private:
  _entry_section* section_of(section handle) const;
  bool take_entry(_entry_name* name, bool last, cursor* position, _entry** taken);
  // Drops the handles of an entry and of everything under it.
  void forget(const _entry* gone);
  void remove_entries(_entry_section* in, bool sections);

  std::unique_ptr<_entry_name> top_name_;

 protected:
  _entry_section top_;

 private:
  // The live entry a handle or cursor names, or null: handles are checked
  // here, so one that is stale, of another storage or made up is refused,
  // never followed.
  _entry* entry_of(uintptr_t id) const;

  // A handle is this storage's serial above the entry's number; every entry
  // ever made keeps its slot (null once it is gone), so no handle is reused
  // in any storage of the process.
  static constexpr int serial_shift = 40;
  uintptr_t serial_;
  std::vector<_entry*> slots_;
  static inline std::atomic<uintptr_t> next_serial_{1};
};
