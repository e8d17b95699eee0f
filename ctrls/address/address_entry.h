// The address chooser's entries: making, copying and freeing ADDRESS_INFO
// records, their display texts, and the mask rules of networks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "interfaces/hb_ctrls.h"

using octets = std::array<BYTE, 4>;

// "195.168.1.*": typed octets in decimal, wildcards (mask 0) as "*".
ADDRESS_INFO* make_ip_number(const octets& address, const octets& marks);
// "192.168.1.0 (255.255.255.0)".
ADDRESS_INFO* make_network(const octets& address, const octets& mask);
// "name (1.2.3.4)", the name kept as the domain.
ADDRESS_INFO* make_resolved(const std::string& name, const octets& address);
// A deep copy (a null text stays null).
ADDRESS_INFO* copy_entry(const ADDRESS_INFO& entry);
void free_entry(ADDRESS_INFO* entry);
// Same address, mask, second address and kind.
bool same_entry(const ADDRESS_INFO& a, const ADDRESS_INFO& b);

// A AND M = A, M contiguous from the top, neither 0 nor all ones.
bool subnet_valid(const octets& address, const octets& mask);
// The class mask of the first octet.
octets class_mask(BYTE first_octet);
