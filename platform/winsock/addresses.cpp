// Windows Sockets' byte order and dotted IPv4 addresses.
#include <cstdio>
#include <cstdlib>

#include <winsock.h>

namespace hb::ws {
namespace {

thread_local char t_dotted[16];

// One part of a dotted address: decimal, octal (leading 0) or hex (0x).
bool parse_part(const char*& p, uint64_t& value) {
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  const char* start = p;
  value = 0;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') digit = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
    else break;
    if (digit >= base) return false;
    value = value * base + digit;
    if (value > 0xffffffffu) return false;
  }
  return p != start || base == 8;
}

}  // namespace
}  // namespace hb::ws

u_short WINAPI htons(u_short hostshort) { return static_cast<u_short>((hostshort >> 8) | (hostshort << 8)); }
u_short WINAPI ntohs(u_short netshort) { return htons(netshort); }
ULONG WINAPI htonl(ULONG hostlong) { return __builtin_bswap32(hostlong); }
ULONG WINAPI ntohl(ULONG netlong) { return __builtin_bswap32(netlong); }

ULONG WINAPI inet_addr(const char* cp) {
  if (!cp) return INADDR_NONE;
  uint64_t parts[4];
  int count = 0;
  const char* p = cp;
  for (;;) {
    if (count == 4 || !hb::ws::parse_part(p, parts[count])) return INADDR_NONE;
    ++count;
    if (*p != '.') break;
    ++p;
  }
  if (*p != '\0') return INADDR_NONE;
  // The last part fills the bytes the others leave.
  uint64_t value = 0;
  for (int i = 0; i < count - 1; ++i) {
    if (parts[i] > 0xff) return INADDR_NONE;
    value |= parts[i] << (24 - 8 * i);
  }
  uint64_t room = count == 1 ? 0xffffffffu : (uint64_t{1} << (8 * (4 - (count - 1)))) - 1;
  if (parts[count - 1] > room) return INADDR_NONE;
  value |= parts[count - 1];
  return htonl(static_cast<ULONG>(value));
}

char* WINAPI inet_ntoa(struct in_addr in) {
  const auto& b = in.S_un.S_un_b;
  std::snprintf(hb::ws::t_dotted, sizeof hb::ws::t_dotted, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
  return hb::ws::t_dotted;
}
