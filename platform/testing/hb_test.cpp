// The tests' shared helpers: folders, files and helper processes.
#include "hb_test.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace hbtest {
namespace {

using steady = std::chrono::steady_clock;

// Milliseconds left until end, for poll(); 0 once it has passed.
int ms_left(steady::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT32_MAX));
}

// Whether a child has ended, without reaping it.
bool has_ended(int pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// Waits up to ms for a child's end without reaping it: through a pidfd, which
// becomes readable when the process ends.
bool ended_within(int pid, int ms) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(ms);
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    // No pidfd (an old kernel, no descriptor left): look again every few
    // milliseconds, still within the deadline.
    while (!has_ended(pid) && ms_left(end) > 0) ::poll(nullptr, 0, std::min(10, ms_left(end)));
    return has_ended(pid);
  }
  pollfd ended{fd, POLLIN, 0};
  int r;
  while ((r = ::poll(&ended, 1, ms_left(end))) < 0 && errno == EINTR) {
  }
  ::close(fd);
  return r > 0;
}

std::string exe_dir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  return fs::path(buf).parent_path().string();
}

}  // namespace

std::string out_dir() {
  if (const char* e = std::getenv("HB_OUT_DIR"); e && *e) return e;
  return (fs::path(exe_dir()).parent_path() / "out").string();
}

std::string test_dir() { return exe_dir(); }

std::string root_dir() {
  const char* e = std::getenv("HARBELT_ROOT");
  return e ? e : "";
}

std::string make_temp_dir(const std::string& hint) {
  static std::atomic<int> counter{0};
  fs::path p = fs::path(root_dir()) / "tmp" / (hint + "-" + std::to_string(counter++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string case_name(const std::string& words) {
  std::string name;
  bool gap = false;
  for (char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      gap = false;
      name += c;
    } else {
      gap = true;
    }
  }
  return name.empty() ? "empty" : name;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool running_program::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                            captured streams) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  if (streams == captured::output_and_errors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args.at(0).c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return false;
  }
  pid_ = pid;
  out_ = fds[0];
  return true;
}

// Reads what the program printed next; false at the end of its output or at
// the deadline (timed_out then says which).
bool running_program::read_more(std::chrono::steady_clock::time_point end, bool& timed_out) {
  timed_out = false;
  for (;;) {
    if (out_ < 0) return false;
    // A program that never stops printing is given up on all the same.
    if (steady::now() >= end) {
      timed_out = true;
      return false;
    }
    pollfd ready{out_, POLLIN, 0};
    const int r = ::poll(&ready, 1, ms_left(end));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      timed_out = true;
      return false;
    }
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }
}

bool running_program::read_until(const std::string& text, DWORD deadline_ms) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    const size_t line_end = output_.find('\n', searched_);
    if (line_end != std::string::npos) {
      const bool found = output_.substr(searched_, line_end - searched_).find(text) != std::string::npos;
      searched_ = line_end + 1;
      if (found) return true;
      continue;
    }
    bool timed_out = false;
    if (read_more(end, timed_out)) continue;
    if (timed_out) {
      output_ += "\n[the test gave up after " + std::to_string(deadline_ms) + " ms waiting for a line with \"" +
                 text + "\"]\n";
      searched_ = output_.size();
    }
    return false;
  }
}

std::string running_program::read_line(DWORD deadline_ms) {
  const size_t from = searched_;
  if (!read_until("", deadline_ms)) return "";
  return output_.substr(from, searched_ - from);
}

void running_program::drain() {
  if (out_ < 0) return;
  const int flags = ::fcntl(out_, F_GETFL);
  ::fcntl(out_, F_SETFL, flags | O_NONBLOCK);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) output_.append(buf, static_cast<size_t>(n));
  ::fcntl(out_, F_SETFL, flags);
}

bool running_program::exited(int& code) {
  int status = 0;
  if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // What it printed last; a program it started may still hold the pipe.
  const steady::time_point end = steady::now() + std::chrono::milliseconds(kWaitMs);
  bool timed_out = false;
  while (read_more(end, timed_out)) {
  }
  return true;
}

void running_program::send_signal(int sig) const {
  if (pid_ > 0) ::kill(pid_, sig);
}

int running_program::wait(DWORD deadline_ms) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  bool timed_out = false;
  while (read_more(end, timed_out)) {
  }
  int code = -1;
  if (pid_ > 0) {
    if (timed_out || !ended_within(pid_, ms_left(end))) {
      output_ += "\n[the test gave up after " + std::to_string(deadline_ms) + " ms waiting for the program's end]\n";
      ::kill(pid_, SIGKILL);
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_ = -1;
  // Closed only now: a program that still writes is ended by the kill, not
  // by a broken pipe.
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  return code;
}

running_program::~running_program() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
  if (pid_ > 0 || out_ >= 0) wait();
}

std::vector<std::string> this_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

bool pyodbc_missing() { return run_program({"/usr/bin/python3", "-c", "import pyodbc"}, this_environment()).code != 0; }

program_result run_pyodbc_script(const std::string& script, const std::string& machine_root) {
  std::vector<std::string> env = this_environment();
  env.push_back("ODBCSYSINI=" + machine_root + "/odbc");
  env.push_back("ODBCINI=" + machine_root + "/odbc.ini");
  env.push_back("PYTHONIOENCODING=utf-8");
  if (const char* runtime = std::getenv("HB_SANITIZER_RUNTIME")) {
    env.push_back(std::string("LD_PRELOAD=") + runtime);
    // python3's own leaks are not ours to report.
    for (std::string& variable : env)
      if (variable.starts_with("ASAN_OPTIONS=")) variable += ":detect_leaks=0";
  }
  return run_program({"/usr/bin/python3", script}, env);
}

program_result run_program(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  running_program program;
  program_result result;
  if (!program.start(args, env)) return result;
  result.code = program.wait();
  result.output = program.output();
  return result;
}

program_result run_shell(const std::string& command, DWORD deadline_ms) {
  running_program program;
  program_result result;
  if (!program.start({"/bin/sh", "-c", command}, this_environment(), running_program::captured::output_only))
    return result;
  result.code = program.wait(deadline_ms);
  result.output = program.output();
  return result;
}

testing::AssertionResult child_ended(int pid, DWORD deadline_ms, const char* what, int* code) {
  const bool ended = ended_within(pid, static_cast<int>(std::min<DWORD>(deadline_ms, INT32_MAX)));
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  pid_t reaped;
  while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (code) *code = reaped != pid ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!ended) return testing::AssertionFailure() << "gave up after " << deadline_ms << " ms waiting for " << what;
  if (reaped != pid) return testing::AssertionFailure() << "could not wait for " << what;
  return testing::AssertionSuccess();
}

bool readable_within(int fd, DWORD deadline_ms) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int r = ::poll(&ready, 1, ms_left(end));
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

long read_within(int fd, void* buffer, size_t size, DWORD deadline_ms) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    if (!readable_within(fd, static_cast<DWORD>(ms_left(end)))) {
      errno = ETIMEDOUT;
      return -1;
    }
    const ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

open_temp_dir::open_temp_dir() {
  // Not temp_directory_path(): it prefers TMP, which the layer points at the
  // root's private temp folder once a test has used the root.
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/hbopen-XXXXXX";
  if (::mkdtemp(name.data())) path = name;
  ::chmod(path.c_str(), 01777);
}

open_temp_dir::~open_temp_dir() {
  std::error_code ec;
  if (!path.empty()) fs::remove_all(path, ec);
}

held_processes::~held_processes() {
  release();
  wait_all_succeeded();
}

bool held_processes::start(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args.at(0).c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return false;
  }
  pids_.push_back(pid);
  go_fds_.push_back(fds[1]);
  return true;
}

void held_processes::release() {
  for (int fd : go_fds_) {
    [[maybe_unused]] ssize_t n = ::write(fd, "g", 1);
    ::close(fd);
  }
  go_fds_.clear();
}

bool held_processes::wait_all_succeeded() {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(kWaitMs);
  bool ok = true;
  for (int pid : pids_) {
    // One that outlives the deadline fails, and is ended so that nothing waits on.
    if (!ended_within(pid, ms_left(end))) {
      ::kill(pid, SIGKILL);
      ok = false;
    }
    int status = 0;
    ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  pids_.clear();
  return ok;
}

}  // namespace hbtest
