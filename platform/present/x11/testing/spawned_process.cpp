// Starting and ending the programs a test runs beside it.
#include "spawned_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace hbtest {

namespace {
constexpr auto kEndDeadline = std::chrono::seconds(10);
}  // namespace

// Hands back the pid of a child the caller must end and reap, which end_program does.
int spawn_program(const std::vector<std::string>& args, char** environment, int unused_fd) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // private_display passes its pipe's read end here, so the child inherits only the end it writes
  // to.
  if (unused_fd >= 0) posix_spawn_file_actions_addclose(&fa, unused_fd);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // argv needs writable, null-ended strings; the copy owns them and must outlive the spawn call.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environment ? environment : environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

int process_descriptor(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void end_program(int pid) {
  // kill with pid 0 or -1 would signal a whole group or nearly every process.
  if (pid <= 0) return;
  // A program that does not go in time is killed.
  const int ended = process_descriptor(pid);
  ::kill(pid, SIGTERM);
  pollfd p{ended, POLLIN, 0};
  const int timeout_ms = static_cast<int>(std::chrono::milliseconds(kEndDeadline).count());
  // No descriptor, a timeout or a failed poll leads straight to SIGKILL.
  if (ended < 0 || ::poll(&p, 1, timeout_ms) != 1) ::kill(pid, SIGKILL);
  if (ended >= 0) ::close(ended);
  // Until this wait the ended child keeps its pid, so the kills above cannot hit a stranger.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace hbtest
