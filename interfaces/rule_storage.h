// The settings storage through which plug-in settings, rules and address
// lists persist: a reference-counted tree of sections holding named values
// and named subsections. The host serves it for its configuration, the
// plug-in framework keeps one in memory, and hb_cmn's address dialog keeps
// one of its own to exchange address lists with hb_log.
#pragma once

#include <cstdint>

#include "interfaces/reference_counter.h"

// Operations after the three of the counted base, in table order. Every one
// answers 1 for success and 0 for failure.
class rule_storage : public reference_counter_impl {
 public:
  // An opaque section handle; 0 stands for the storage's top level.
  using section = void*;
  // A position among the entries of one name: -1 from the first entry, 0 no
  // more entries, anything else a position the storage handed out.
  using cursor = intptr_t;

  virtual int open_section(const char* path, section parent, section* out, unsigned flags,
                           cursor* position) = 0;
  virtual int close_section(section handle) = 0;
  virtual int delete_section(section handle, unsigned what) = 0;
  // Size 0 asks only for the stored length: nothing is copied, whatever the
  // buffer.
  virtual int get_value(const char* path, section handle, void* buffer, unsigned size,
                        unsigned* out_size, unsigned flags, cursor* position) = 0;
  virtual int set_value(const char* path, section handle, const void* data, unsigned size,
                        unsigned flags) = 0;
  virtual int delete_value(const char* name, section handle) = 0;
};

// Bits of the flags of open_section, get_value and set_value.
namespace storage_flag {
constexpr unsigned create = 1;  // a missing name or entry is created
constexpr unsigned multiple =
    4;  // with create: one more entry under the name; else with a cursor: enumerate
constexpr unsigned read = 0x100;   // marks a read access
constexpr unsigned write = 0x200;  // marks a write access
// The combinations callers pass.
constexpr unsigned read_value = read;                  // 256: read a value, open a section to read
constexpr unsigned write_value = write;                // 512
constexpr unsigned open_for_writing = write | create;  // 513
constexpr unsigned enumerate_sections = read | multiple;     // 260, with a cursor from -1
constexpr unsigned add_section = write | multiple | create;  // 517
constexpr unsigned add_value = multiple | create;            // 5
constexpr unsigned enumerate_values = multiple;              // 4, with a cursor from -1
}  // namespace storage_flag

// What delete_section removes.
namespace storage_delete {
constexpr unsigned values = 1;       // keeps the subsections
constexpr unsigned subsections = 2;  // keeps the values
constexpr unsigned everything = 4;   // so do 0 and values | subsections
}  // namespace storage_delete
