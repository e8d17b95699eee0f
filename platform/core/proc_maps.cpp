// Reading /proc/self/maps with plain reads and a hand-written field parser:
// stdio's scanning costs more than the kernel's listing.
#include "core/proc_maps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace hb {
namespace {

std::string read_whole(const char* path) {
  std::string text;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// Digit values for bases up to 16; 0xFF for anything else.
struct digit_table {
  unsigned char value[256];
  constexpr digit_table() : value{} {
    for (int c = 0; c < 256; ++c) value[c] = 0xFF;
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<unsigned char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<unsigned char>(c - 'A' + 10);
  }
};
constexpr digit_table kDigits;

// A number in the base at p, which moves past it; false when none is there.
bool number(const char*& p, const char* end, unsigned base, unsigned long& out) {
  const char* start = p;
  out = 0;
  for (unsigned d; p < end && (d = kDigits.value[static_cast<unsigned char>(*p)]) < base; ++p) out = out * base + d;
  return p != start;
}

bool skip(const char*& p, const char* end, char c) {
  if (p >= end || *p != c) return false;
  ++p;
  return true;
}

// "lo-hi perms offset dev inode [path]"; false for a malformed line or one
// that ends at or below `from`.
bool parse_line(const char* p, const char* end, uintptr_t from, proc_mapping& m) {
  unsigned long lo, hi, major, minor;
  if (!number(p, end, 16, lo) || !skip(p, end, '-') || !number(p, end, 16, hi) || !skip(p, end, ' ')) return false;
  if (hi <= from) return false;
  if (end - p < 5 || p[4] != ' ') return false;
  for (int i = 0; i < 4; ++i) m.perms[i] = p[i];
  p += 5;
  if (!number(p, end, 16, m.offset) || !skip(p, end, ' ')) return false;
  if (!number(p, end, 16, major) || !skip(p, end, ':') || !number(p, end, 16, minor) || !skip(p, end, ' ')) return false;
  if (!number(p, end, 10, m.inode)) return false;
  m.lo = lo;
  m.hi = hi;
  return true;
}

}  // namespace

std::vector<proc_mapping> proc_mappings(uintptr_t from) {
  std::vector<proc_mapping> out;
  const std::string text = read_whole("/proc/self/maps");
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!eol) eol = end;
    proc_mapping m;
    if (parse_line(p, eol, from, m)) out.push_back(m);
    p = eol < end ? eol + 1 : end;
  }
  return out;
}

}  // namespace hb
