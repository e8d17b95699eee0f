// Shared files changed whole: identities, whole reads, file locks and replacement by rename.
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/deferred_close.h"
#include "core/root.h"

namespace hb {
namespace {

file_identity from_stat(const struct stat& st) {
  file_identity id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.mode = st.st_mode & 07777;
  return id;
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

int64_t now_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

file_identity identify(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  return from_stat(st);
}

int read_whole_file(const std::string& path, std::string& bytes, file_identity& id, links through) {
  bytes.clear();
  id = {};
  // Without waiting: a FIFO under the name is refused below, not waited on.
  int fd = ::open(path.c_str(),
                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | (through == links::refuse ? O_NOFOLLOW : 0));
  if (fd < 0) return errno;
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return e;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  id = from_stat(st);
  bytes.resize(size_t(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  bytes.resize(done);
  ::close(fd);
  return 0;
}

file_lock::file_lock(const std::string& lock_path) {
  fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

file_lock::~file_lock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

int replace_file(const std::string& path_given, const std::string& bytes, const file_identity& previous,
                 file_identity& written, links through) {
  // A file nobody may write is read-only: it stays as it is, as the platform
  // refuses to write a file with the read-only attribute.
  if (previous.exists && (previous.mode & 0222) == 0) return EACCES;
  // Through a symbolic link the file it names is replaced, not the link
  // (unless links are refused: then the rename replaces the link itself).
  std::string path = path_given;
  std::error_code ec;
  if (through == links::follow && std::filesystem::is_symlink(path, ec)) {
    auto resolved = std::filesystem::canonical(path, ec);
    if (!ec) path = resolved.string();
  }
  std::filesystem::path target(path);
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";
  std::string temp = folder + "/." + target.filename().string() + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(temp.c_str());
    return e;
  };
  mode_t mode = previous.exists ? previous.mode : mode_t(0644);
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (!write_all(fd, bytes)) return fail(errno ? errno : EIO);
  // A strictly later time than the replaced version: readers that cache by
  // identity can never mistake a new version for one they hold.
  int64_t t = now_ns();
  if (previous.exists && t <= previous.mtime_ns) t = previous.mtime_ns + 1;
  timespec times[2] = {{time_t(t / 1000000000), long(t % 1000000000)},
                       {time_t(t / 1000000000), long(t % 1000000000)}};
  if (::futimens(fd, times) != 0) return fail(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return e;
  }
  // The version replaced is held across the rename, so that its last
  // reference, which frees its blocks, goes on the closing thread: the
  // caller waits for the rename alone.
  const int replaced = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    if (replaced >= 0) ::close(replaced);
    return e;
  }
  close_later(replaced);
  written = from_stat(st);
  return 0;
}

std::string lock_path_for(const std::string& kind, const std::string& path) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : path) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) hex[size_t(i)] = digits[h & 15];
  return runtime_dir() + "/" + kind + "-" + hex + ".lock";
}

std::string absolute_path(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) return path;
  p = p.lexically_normal();
  fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
  if (!ec) p = folder / p.filename();
  return p.string();
}

}  // namespace hb
