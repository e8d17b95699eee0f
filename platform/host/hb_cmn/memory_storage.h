// A rule storage held in memory: hb_cmn's address dialog stores the
// caller's address list into one, shows it, and loads the list back from it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interfaces/rule_storage.h"

namespace hb::host {

class memory_storage final : public rule_storage {
 public:
  memory_storage();
  ~memory_storage() override;

  int open_section(const char* path, section parent, section* out, unsigned flags,
                   cursor* position) override;
  int close_section(section handle) override;
  int delete_section(section handle, unsigned what) override;
  int get_value(const char* path, section handle, void* buffer, unsigned size, unsigned* out_size,
                unsigned flags, cursor* position) override;
  int set_value(const char* path, section handle, const void* data, unsigned size,
                unsigned flags) override;
  int delete_value(const char* name, section handle) override;

 private:
  struct node;
  struct named {
    std::string name;  // as first written
    std::vector<std::unique_ptr<node>> entries;
  };
  struct node {
    bool is_section = false;
    std::vector<uint8_t> bytes;  // a value's
    std::vector<named> names;    // a section's, in the order they were made
  };

  // The section a handle names (0: the top level), or null for a handle
  // this storage did not give out.
  node* section_of(section handle);
  // The entry a path names under a section (see open_section's flags).
  node* find(const char* path, node* from, unsigned flags, cursor* position, bool want_section);
  node* pick_entry(named& n, unsigned flags, cursor* position, bool last, bool want_section);
  node* make_entry(named& n, bool section);
  void forget(const node& gone);

  node top_;
  std::set<const node*> sections_;  // every live subsection
};

}  // namespace hb::host
