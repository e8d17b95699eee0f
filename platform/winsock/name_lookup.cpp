// Host-name look-up: a dotted address as it is, the root's hosts file, then
// the system's resolver (getaddrinfo, IPv4 only).
#include "winsock/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <strings.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/path.h"
#include "core/root.h"

namespace hb::ws {
namespace {

bool parse_ipv4(const std::string& text, std::array<uint8_t, 4>& out) {
  in_addr a{};
  if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  std::memcpy(out.data(), &a, 4);
  return true;
}

// Special names that no resolver may answer (".invalid"): an immediate
// negative answer, the same on every machine.
bool never_resolves(const std::string& name) {
  const std::string suffix = ".invalid";
  std::string n = name;
  if (!n.empty() && n.back() == '.') n.pop_back();
  return ::strcasecmp(n.c_str(), "invalid") == 0 ||
         (n.size() > suffix.size() && ::strcasecmp(n.c_str() + n.size() - suffix.size(), suffix.c_str()) == 0);
}

// Lines "address name alias..." with "#" comments. The first line that
// names the host gives the canonical name and aliases; every line that
// names it adds its IPv4 address. A name only on IPv6 lines is known but
// has no data.
bool from_hosts_file(const std::string& name, host_answer& answer) {
  std::ifstream file(hosts_file_path());
  if (!file) return false;
  bool known = false;
  std::string line;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string address, word;
    if (!(words >> address)) continue;
    std::vector<std::string> names;
    bool names_it = false;
    while (words >> word) {
      names.push_back(word);
      names_it = names_it || ::strcasecmp(word.c_str(), name.c_str()) == 0;
    }
    if (!names_it) continue;
    std::array<uint8_t, 4> v4{};
    bool ipv4 = parse_ipv4(address, v4);
    if (!known || (answer.addresses.empty() && ipv4)) {
      answer.name = names.front();
      answer.aliases.assign(names.begin() + 1, names.end());
    }
    known = true;
    if (ipv4) answer.addresses.push_back(v4);
  }
  if (known && answer.addresses.empty()) answer.error = kNoData;
  return known;
}

int error_of(int eai) {
  switch (eai) {
    case EAI_NONAME: return kHostNotFound;
    case EAI_AGAIN: return kTryAgain;
#ifdef EAI_NODATA
    case EAI_NODATA: return kNoData;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return kNoData;
#endif
    default: return kNoRecovery;
  }
}

void from_resolver(const std::string& name, host_answer& answer) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    answer.error = error_of(rc);
    return;
  }
  answer.name = list->ai_canonname ? list->ai_canonname : name;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    std::array<uint8_t, 4> v4{};
    std::memcpy(v4.data(), &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, 4);
    bool seen = false;
    for (const auto& have : answer.addresses) seen = seen || have == v4;
    if (!seen) answer.addresses.push_back(v4);
  }
  ::freeaddrinfo(list);
  if (answer.addresses.empty()) answer.error = kNoData;
}

}  // namespace

std::string hosts_file_path() { return resolve_case(windows_dir() + "/system32/drivers/etc/hosts"); }

host_answer look_up(const std::string& name) {
  host_answer answer;
  std::array<uint8_t, 4> v4{};
  if (parse_ipv4(name, v4)) {
    answer.name = name;
    answer.addresses.push_back(v4);
    return answer;
  }
  if (name.empty() || name.size() > 255 || never_resolves(name)) {
    answer.error = kHostNotFound;
    return answer;
  }
  if (from_hosts_file(name, answer)) return answer;
  from_resolver(name, answer);
  return answer;
}

}  // namespace hb::ws
