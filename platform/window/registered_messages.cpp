// RegisterWindowMessageA: one table per root, a file of names in the
// runtime folder (line n is message 0xC000 + n), read and extended under an
// exclusive lock so every process of the root gets the same number.
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <unordered_map>

#include "core/root.h"
#include "window/internal.h"

namespace hb::win {
namespace {

constexpr UINT kFirst = 0xC000;
constexpr UINT kLast = 0xFFFF;

std::string lower(const std::string& s) {
  std::string r = s;
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

struct cache {
  std::mutex m;
  std::unordered_map<std::string, UINT> by_name;
};
cache& names() {
  static auto* c = new cache;
  return *c;
}

UINT lookup_or_add(const std::string& name) {
  std::string path = runtime_dir() + "/messages.tab";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  ::flock(fd, LOCK_EX);
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
  UINT number = kFirst;
  UINT found = 0;
  size_t start = 0;
  std::string want = lower(name);
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) break;  // a torn last line is not an entry
    if (lower(all.substr(start, end - start)) == want) {
      found = number;
      break;
    }
    ++number;
    start = end + 1;
  }
  if (!found && number <= kLast) {
    std::string line = name + "\n";
    ::lseek(fd, static_cast<off_t>(start), SEEK_SET);
    if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
      ::ftruncate(fd, static_cast<off_t>(start + line.size()));
      found = number;
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return found;
}

}  // namespace
}  // namespace hb::win

using namespace hb;
using namespace hb::win;

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) return fail(ERROR_INVALID_PARAMETER, 0);
  std::string s(name);
  if (s.find('\n') != std::string::npos || s.size() > 255) return fail(ERROR_INVALID_PARAMETER, 0);
  std::string key = lower(s);
  auto& c = names();
  {
    std::lock_guard<std::mutex> g(c.m);
    auto it = c.by_name.find(key);
    if (it != c.by_name.end()) return it->second;
  }
  UINT n = lookup_or_add(s);
  if (!n) return fail(ERROR_NOT_ENOUGH_MEMORY, 0);
  std::lock_guard<std::mutex> g(c.m);
  c.by_name[key] = n;
  return n;
}
