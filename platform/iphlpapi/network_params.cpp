// GetNetworkParams: the host name and the resolver's domain and servers.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <iphlpapi.h>

#include "core/path.h"
#include "core/root.h"

namespace hb::iphlp {
namespace {

struct resolver_settings {
  std::string domain;
  std::vector<std::string> servers;  // dotted IPv4
};

// "domain" wins over "search" wherever it stands; later lines of the same
// keyword replace earlier ones, as the resolver reads them.
resolver_settings read_resolver(std::istream& in) {
  resolver_settings out;
  std::string line, search;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find_first_of("#;")));
    std::string key, value;
    if (!(words >> key >> value)) continue;
    in_addr a{};
    if (key == "domain")
      out.domain = value;
    else if (key == "search")
      search = value;
    else if (key == "nameserver" && ::inet_pton(AF_INET, value.c_str(), &a) == 1)
      out.servers.push_back(value);
  }
  if (out.domain.empty()) out.domain = search;
  return out;
}

resolver_settings resolver() {
  std::ifstream root_file(resolve_case(root_dir() + "/resolv.conf"));
  if (root_file) return read_resolver(root_file);
  std::ifstream host_file("/etc/resolv.conf");
  return host_file ? read_resolver(host_file) : resolver_settings{};
}

template <size_t N>
void put_text(char (&field)[N], const std::string& text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace
}  // namespace hb::iphlp

using namespace hb;

DWORD WINAPI GetNetworkParams(PFIXED_INFO pFixedInfo, PULONG pOutBufLen) {
  if (!pOutBufLen) return ERROR_INVALID_PARAMETER;
  iphlp::resolver_settings settings = iphlp::resolver();
  size_t extra = settings.servers.size() > 1 ? settings.servers.size() - 1 : 0;
  size_t needed = sizeof(FIXED_INFO) + extra * sizeof(IP_ADDR_STRING);
  if (!pFixedInfo || *pOutBufLen < needed) {
    *pOutBufLen = static_cast<ULONG>(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(pFixedInfo, 0, needed);
  char host[MAX_HOSTNAME_LEN + 4] = {};
  DWORD host_size = sizeof host;
  if (GetComputerNameA(host, &host_size)) iphlp::put_text(pFixedInfo->HostName, host);
  iphlp::put_text(pFixedInfo->DomainName, settings.domain);
  pFixedInfo->NodeType = HYBRID_NODETYPE;
  IP_ADDR_STRING* last = &pFixedInfo->DnsServerList;
  auto* more = reinterpret_cast<IP_ADDR_STRING*>(pFixedInfo + 1);
  for (size_t i = 0; i < settings.servers.size(); ++i) {
    IP_ADDR_STRING* entry = i == 0 ? last : more++;
    iphlp::put_text(entry->IpAddress.String, settings.servers[i]);
    iphlp::put_text(entry->IpMask.String, "255.255.255.255");
    if (i > 0) last->Next = entry;
    last = entry;
  }
  return NO_ERROR;
}
