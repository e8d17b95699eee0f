// The machine's network adapters as GetAdaptersInfo reports them: from the
// root's list when there is one, else from the host's IPv4 interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hb::iphlp {

struct ip_entry {
  std::string address;  // dotted
  std::string mask;
};

struct adapter {
  std::string name;
  std::string description;
  std::vector<uint8_t> hardware;  // at most 8 bytes
  std::vector<ip_entry> addresses;  // at least one
  std::string gateway;              // "" when none
  uint32_t index = 0;
  uint32_t type = 0;  // MIB_IF_TYPE_...
};

// The root's "adapters.lst"; false when the root has none.
bool adapters_from_root(std::vector<adapter>& out);
// One line of that list; false for a line that names no adapter.
bool parse_adapter_line(const std::string& line, adapter& out);
// The host's interfaces with an IPv4 address, the loopback last.
std::vector<adapter> adapters_from_host();

}  // namespace hb::iphlp
