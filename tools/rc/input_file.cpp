// Bounded reading of the files a resource script names.
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hb::rc {

namespace {

class fd_holder {
 public:
  explicit fd_holder(int fd) : fd_(fd) {}
  ~fd_holder() {
    if (fd_ >= 0) ::close(fd_);
  }
  fd_holder(const fd_holder&) = delete;
  fd_holder& operator=(const fd_holder&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::vector<uint8_t> read_input_file(const std::string& path, const std::string& name,
                                     const location& where) {
  auto fail = [&](const std::string& why) -> std::vector<uint8_t> {
    throw compile_error(where, "cannot read file '" + name + "': " + why);
  };
  // Non-blocking, so that opening a pipe does not wait for a writer.
  fd_holder fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  const std::string too_large = "larger than " + std::to_string(kMaxInputFile >> 20) + " MiB";
  if (static_cast<uint64_t>(st.st_size) > kMaxInputFile) return fail(too_large);
  // The file may grow while it is read: one byte past the limit is enough
  // to tell.
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > kMaxInputFile) return fail(too_large);
      bytes.resize(std::min<size_t>(bytes.size() * 2, kMaxInputFile + 1));
    }
    ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

}  // namespace hb::rc
