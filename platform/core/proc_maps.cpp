// Reading /proc/self/maps with plain reads into a buffer of its own and a
// hand-written field parser: stdio's scanning costs more than the kernel's
// listing.
#include "core/proc_maps.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hb {
namespace {

// The kernel's query about one mapping of the list (its published form).
struct mapping_query {
  uint64_t size = sizeof(mapping_query);
  uint64_t query_flags = 0;
  uint64_t query_addr = 0;
  uint64_t vma_start = 0, vma_end = 0, vma_flags = 0, vma_page_size = 0, vma_offset = 0, inode = 0;
  uint32_t dev_major = 0, dev_minor = 0, vma_name_size = 0, build_id_size = 0;
  uint64_t vma_name_addr = 0, build_id_addr = 0;
};
static_assert(sizeof(mapping_query) == 104);
constexpr unsigned long kMappingQuery = _IOWR('f', 17, mapping_query);
constexpr uint64_t kReadable = 1, kWritable = 2, kExecutable = 4, kShared = 8, kCoveringOrNext = 0x10;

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

proc_maps_reader::proc_maps_reader(uintptr_t from, const char* path) : from_(from) {
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
}

proc_maps_reader::~proc_maps_reader() {
  if (fd_ >= 0) ::close(fd_);
}

// Moves what is left of the buffer to its front and reads more behind it;
// false when nothing more comes.
bool proc_maps_reader::fill() {
  if (fd_ < 0) return false;
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_ + end_, sizeof buffer_ - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    end_ += static_cast<size_t>(n);
    return true;
  }
}

void proc_maps_reader::skip_line() {
  for (;;) {
    begin_ = end_ = 0;
    if (!fill()) return;
    if (const void* eol = std::memchr(buffer_, '\n', end_)) {
      begin_ = static_cast<size_t>(static_cast<const char*>(eol) - buffer_) + 1;
      return;
    }
  }
}

// 1: the mapping holding or following `from_`; 0: none; -1: the kernel
// answers no queries.
int proc_maps_reader::query(proc_mapping& m) {
  mapping_query q;
  q.query_flags = kCoveringOrNext;
  q.query_addr = from_;
  if (::ioctl(fd_, kMappingQuery, &q) != 0) return errno == ENOENT ? 0 : -1;
  m.lo = static_cast<uintptr_t>(q.vma_start);
  m.hi = static_cast<uintptr_t>(q.vma_end);
  m.perms[0] = q.vma_flags & kReadable ? 'r' : '-';
  m.perms[1] = q.vma_flags & kWritable ? 'w' : '-';
  m.perms[2] = q.vma_flags & kExecutable ? 'x' : '-';
  m.perms[3] = q.vma_flags & kShared ? 's' : 'p';
  m.perms[4] = 0;
  m.offset = static_cast<unsigned long>(q.vma_offset);
  m.inode = static_cast<unsigned long>(q.inode);
  from_ = m.hi;
  return 1;
}

bool proc_maps_reader::next(proc_mapping& m) {
  if (fd_ >= 0 && !text_) {
    const int found = query(m);
    if (found >= 0) return found == 1;
    text_ = true;
  }
  for (;;) {
    const char* line = buffer_ + begin_;
    const char* end = buffer_ + end_;
    const char* eol = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    if (!eol) {
      if (begin_ == 0 && end_ == sizeof buffer_) {
        // A line longer than the buffer (a very long path): the fields that
        // count come first, the rest is skipped.
        const bool ok = parse_line(line, end, from_, m);
        skip_line();
        if (ok) return true;
        continue;
      }
      if (fill()) continue;
      if (begin_ == end_) return false;
      line = buffer_ + begin_;  // the buffer moved
      end = eol = buffer_ + end_;  // a last line without its line break
    }
    begin_ = static_cast<size_t>(eol - buffer_) + (eol < end ? 1 : 0);
    if (parse_line(line, eol, from_, m)) return true;
  }
}

std::vector<proc_mapping> proc_mappings(uintptr_t from) {
  std::vector<proc_mapping> out;
  proc_maps_reader reader(from);
  proc_mapping m;
  while (reader.next(m)) out.push_back(m);
  return out;
}

}  // namespace hb
