// Walking a resource directory (IMAGE_RESOURCE_DIRECTORY and its entries)
// held in memory, whether in a mapped module or read from a file. Every
// directory offset is checked against the area; data may lie outside it
// (a rewritten module's overflow block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/resources.h"

namespace hb::res {

// A resource type or name: a number, or a name (upper-cased as the platform
// compares them).
struct resource_key {
  bool is_number = true;
  uint16_t number = 0;
  std::u16string name;
};

// From the A functions' argument: MAKEINTRESOURCE, "#123" or a name.
resource_key key_from_arg(LPCSTR arg);

class resource_tree {
 public:
  resource_tree(const uint8_t* area, size_t size) : area_(area), size_(size) {}

  // The entry for the type and name; lang_exact with a value asks for that
  // language only, else the first of the platform's preferences.
  const IMAGE_RESOURCE_DATA_ENTRY* find(const resource_key& type, const resource_key& name,
                                        std::optional<WORD> lang_exact, DWORD* error) const;
  // One entry of a type's directory: its number (or that it is named) and
  // the data entry of its first language; data is null when the entry leads
  // to none.
  struct listed_entry {
    bool is_number = true;
    uint16_t number = 0;
    const IMAGE_RESOURCE_DATA_ENTRY* data = nullptr;
  };
  // The entries of one type's directory in the order the directory stores
  // them (named entries first); empty when the area has no such type.
  std::vector<listed_entry> list(const resource_key& type) const;
  bool contains(const void* p) const {
    auto* b = static_cast<const uint8_t*>(p);
    return b >= area_ && b < area_ + size_;
  }

 private:
  const IMAGE_RESOURCE_DIRECTORY* directory(DWORD offset) const;
  const IMAGE_RESOURCE_DIRECTORY_ENTRY* lookup(const IMAGE_RESOURCE_DIRECTORY* dir,
                                               const resource_key& key) const;
  bool name_matches(const IMAGE_RESOURCE_DIRECTORY_ENTRY& e, const resource_key& key) const;

  const uint8_t* area_;
  size_t size_;
};

}  // namespace hb::res
