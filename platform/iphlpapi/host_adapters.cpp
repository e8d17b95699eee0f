// The host's network interfaces with an IPv4 address, as adapters: their
// addresses, hardware address and default gateway.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "iphlpapi/adapter_list.h"

namespace hb::iphlp {
namespace {

constexpr uint32_t kEthernet = 6;
constexpr uint32_t kLoopback = 24;
constexpr size_t kMaxHardware = 8;

std::string dotted(const sockaddr* a) {
  char text[INET_ADDRSTRLEN] = "0.0.0.0";
  if (a) ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
  return text;
}

// Each interface's default gateway from the kernel's routing table.
std::map<std::string, std::string> default_gateways() {
  std::map<std::string, std::string> out;
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the heading
  while (std::getline(routes, line)) {
    std::istringstream words(line);
    std::string iface, destination, gateway;
    if (!(words >> iface >> destination >> gateway) || destination != "00000000") continue;
    char* end = nullptr;
    unsigned long value = std::strtoul(gateway.c_str(), &end, 16);
    if (gateway.size() != 8 || *end != '\0') continue;
    in_addr a{};
    a.s_addr = static_cast<in_addr_t>(value);  // already in network order
    char text[INET_ADDRSTRLEN];
    if (::inet_ntop(AF_INET, &a, text, sizeof text) && !out.count(iface)) out[iface] = text;
  }
  return out;
}

}  // namespace

std::vector<adapter> adapters_from_host() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::vector<adapter> found;
  std::map<std::string, std::vector<uint8_t>> hardware;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP)) continue;
    if (i->ifa_addr->sa_family == AF_PACKET) {
      auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      size_t n = std::min<size_t>(ll->sll_halen, kMaxHardware);
      hardware[i->ifa_name].assign(ll->sll_addr, ll->sll_addr + n);
      continue;
    }
    if (i->ifa_addr->sa_family != AF_INET) continue;
    auto same = std::find_if(found.begin(), found.end(), [&](const adapter& a) { return a.name == i->ifa_name; });
    if (same == found.end()) {
      adapter a;
      a.name = a.description = i->ifa_name;
      a.index = ::if_nametoindex(i->ifa_name);
      a.type = (i->ifa_flags & IFF_LOOPBACK) ? kLoopback : kEthernet;
      found.push_back(std::move(a));
      same = found.end() - 1;
    }
    same->addresses.push_back({dotted(i->ifa_addr), dotted(i->ifa_netmask)});
  }
  ::freeifaddrs(list);
  auto gateways = default_gateways();
  for (adapter& a : found) {
    if (hardware.count(a.name)) a.hardware = hardware[a.name];
    if (gateways.count(a.name)) a.gateway = gateways[a.name];
  }
  std::stable_partition(found.begin(), found.end(), [](const adapter& a) { return a.type != kLoopback; });
  return found;
}

}  // namespace hb::iphlp
