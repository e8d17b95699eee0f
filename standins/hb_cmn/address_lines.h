// The lines of the address dialog: "a.b.c.d", "a.b.c.d/m.m.m.m" or
// "name a.b.c.d[/m.m.m.m]", and the stored form of one address item.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/rule_storage.h"

namespace hb::host {

using octets = std::array<uint8_t, 4>;  // first octet first, as stored

struct address_item {
  octets addr{};
  octets mask{255, 255, 255, 255};
  bool show_mask = false;  // the line gave a mask
  std::string dns;         // empty: none
};

// One line; nothing for a line that is none of the three forms.
std::optional<address_item> parse_address_line(const std::string& line);
// The line of an item: the mask when it is not 255.255.255.255 or was given.
std::string format_address_line(const address_item& item);

// The items of the "Addr" subsections of a section, in order.
std::vector<address_item> read_address_items(rule_storage& storage, rule_storage::section section);
// Replaces everything in the section with one "Addr" subsection per item.
void write_address_items(rule_storage& storage, rule_storage::section section,
                         const std::vector<address_item>& items);

}  // namespace hb::host
