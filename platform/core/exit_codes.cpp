// 32-bit exit codes between the processes of a root: a record per ended
// process in the runtime folder, named by its pid and start time.
#include "core/exit_codes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/root.h"

namespace hb {
namespace {

// Records of processes gone this long are left by waiters that never came.
constexpr time_t kStaleSeconds = 60;

std::string record_path(pid_t pid, uint64_t start_time) {
  return runtime_dir() + "/exit-" + std::to_string(pid) + "-" + std::to_string(start_time);
}

void sweep_stale_records() {
  DIR* d = ::opendir(runtime_dir().c_str());
  if (!d) return;
  time_t now = ::time(nullptr);
  while (dirent* e = ::readdir(d)) {
    long pid = 0;
    unsigned long long start = 0;
    if (std::sscanf(e->d_name, "exit-%ld-%llu", &pid, &start) != 2) continue;
    std::string path = runtime_dir() + "/" + e->d_name;
    struct stat st{};
    bool gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    if (gone && ::stat(path.c_str(), &st) == 0 && now - st.st_mtime > kStaleSeconds) ::unlink(path.c_str());
  }
  ::closedir(d);
}

}  // namespace

uint64_t process_start_time(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  // The name may hold blanks and parentheses: fields count from the last ')'.
  const char* p = std::strrchr(buf, ')');
  if (!p) return 0;
  for (int field = 2; field < 22 && *p; ++p)
    if (*p == ' ') ++field;
  return std::strtoull(p, nullptr, 10);
}

void record_exit_code(DWORD code) {
  if (code <= 0xFF) return;  // the exit status carries it whole
  sweep_stale_records();
  std::string path = record_path(::getpid(), process_start_time(::getpid()));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  uint8_t bytes[4] = {uint8_t(code), uint8_t(code >> 8), uint8_t(code >> 16), uint8_t(code >> 24)};
  ssize_t written = ::write(fd, bytes, sizeof bytes);
  (void)written;
  ::close(fd);
}

DWORD recorded_exit_code(pid_t pid, uint64_t start_time, DWORD status, bool status_known) {
  DWORD none = status_known ? status : 0;
  if (!start_time) return none;
  int fd = ::open(record_path(pid, start_time).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return none;
  uint8_t bytes[4] = {};
  bool read_all = ::read(fd, bytes, sizeof bytes) == sizeof bytes;
  ::close(fd);
  DWORD code = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (DWORD{bytes[3]} << 24);
  if (!read_all || (status_known && (code & 0xFF) != status)) return none;
  return code;
}

void record_exit_codes_at_exit() {
  ::on_exit([](int status, void*) { record_exit_code(static_cast<DWORD>(status)); }, nullptr);
}

}  // namespace hb
