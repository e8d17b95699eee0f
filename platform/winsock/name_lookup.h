// Host names to IPv4 addresses for gethostbyname: the root's hosts file
// first, then the system's resolver. Kept apart from <winsock.h>, whose
// host record has the platform's layout, not the C library's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hb::ws {

// The look-up's errors, with the platform's numbers.
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kNoData = 11004;

struct host_answer {
  int error = 0;  // 0 when found
  std::string name;
  std::vector<std::string> aliases;
  std::vector<std::array<uint8_t, 4>> addresses;  // in network order
};

// The root's hosts file ("system32/drivers/etc/hosts" in its Windows folder).
std::string hosts_file_path();
host_answer look_up(const std::string& name);

}  // namespace hb::ws
