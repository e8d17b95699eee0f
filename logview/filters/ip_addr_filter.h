// The filter of an IPv4 address column: a list of ranges, each an address
// and a mask with the host name the user gave, edited in hb_cmn's address
// dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/base_filter.h"
#include "interfaces/addr_lists.h"

// One range of the filter. Addresses and masks in memory order: the first
// octet of the dotted form in the lowest byte.
struct ADDRESS_INFO {
  uint32_t addr = 0;
  uint32_t mask = 0xFFFFFFFF;
  uint32_t addr_range = 0;  // kept from older saved filters only
  bool use_range = false;   // likewise; decides the display text on loading
  std::string text;         // the display text; empty for none
  std::string domain;       // the host name the user gave; empty for none
};

class ip_addr_filter : public base_filter {
 public:
  using base_filter::base_filter;

  const char* get_type_name() override { return "IP Address Filter"; }
  bool has_values() override { return !entries.empty(); }
  // Opens hb_cmn's address dialog over parent; true when the user
  // confirmed and the dialog gave its list back.
  bool edit(HWND parent, int line) override;
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

  std::vector<ADDRESS_INFO> entries;
};

// The four octets of a dotted text in memory order: pieces split at ".",
// empty ones skipped, each cut to a byte, missing ones 0.
uint32_t parse_dotted(const char* text);
// "%d.%d.%d.%d" in memory order.
std::string format_dotted(uint32_t address);
// How an address item reads in the filter's value text: "name (" when it
// has a host name, the address, " (mask)" unless it is a single host, ")";
// at most 99 characters.
std::string address_display_form(const addr_mask& item);
