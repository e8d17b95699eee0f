// Processes: CreateProcessA over posix_spawn (no shell), process handles
// that waits, exit codes and TerminateProcess work on, the command line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <hb_testing.h>

#include "attach/attach.h"
#include "core/command_line.h"
#include "core/exit_codes.h"
#include "core/file.h"
#include "core/path.h"
#include "core/process_end.h"
#include "core/thread.h"

// Starts programs, opens handles to running processes and reports how they ended, and keeps this
// process's own command line text. A start splits the command line, finds the program file, builds
// the environment and spawns; a detached thread then waits for the child and stores its exit code
// before waking the waiters. Processes that were not started here get the same kind of object, fed
// by a thread that watches them from outside. The map of known processes, under its lock, makes
// repeated opens of a running process share one object. A child takes its given command line from
// the environment when it attaches, before anything asks for it.
extern char** environ;

namespace hb {
namespace {

// State shared by the handles to one process and by the thread that waits for it. That thread
// holds a reference of its own, so the object outlives closed handles until the process has ended.
// The exit code and the two termination fields are guarded by the lock.
class process_object : public waitable {
 public:
  process_object() : waitable(wait_kind::process) {}
  std::mutex lock;
  pid_t pid = 0;
  uint64_t start_time = 0;  // with the pid, names the process's exit record
  DWORD exit_code = STILL_ACTIVE;
  bool terminated_by_us = false;
  DWORD terminate_code = 0;
  std::shared_ptr<thread_object> main_thread;
};

std::mutex g_children_lock;
// Holds weak pointers, so being listed keeps no object alive and a lookup must be ready for an
// expired entry. The map is allocated once and not destroyed, which keeps it usable while static
// objects are torn down at exit. Callers hold g_children_lock.
std::map<pid_t, std::weak_ptr<process_object>>& children() {
  static auto* m = new std::map<pid_t, std::weak_ptr<process_object>>;
  return *m;
}

// Stores the final code first and signals afterwards, so a waiter that wakes reads the real code
// and not STILL_ACTIVE. A code given to TerminateProcess wins over what the system reports. The
// main thread ends with the same code and before the process; objects made by OpenProcess have no
// main thread.
void finish(const std::shared_ptr<process_object>& p, DWORD code) {
  {
    std::lock_guard<std::mutex> g(p->lock);
    p->exit_code = p->terminated_by_us ? p->terminate_code : code;
    code = p->exit_code;
  }
  if (p->main_thread) {
    {
      std::lock_guard<std::mutex> g(p->main_thread->lock);
      p->main_thread->exit_code = code;
    }
    signal_ended(*p->main_thread);
  }
  signal_ended(*p);
}

void reap_child(std::shared_ptr<process_object> p) {
  std::thread([p] {
    int status = 0;
    while (::waitpid(p->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit status carries only 8 bits, so the code the child recorded is asked for, with the
    // status as the fallback. A child ended by a signal gets 128 plus its number: SIGKILL, 9,
    // gives 137.
    DWORD code = WIFEXITED(status) ? recorded_exit_code(p->pid, p->start_time, WEXITSTATUS(status))
                                   : static_cast<DWORD>(128 + WTERMSIG(status));
    finish(p, code);
  }).detach();
}

void watch_foreign(std::shared_ptr<process_object> p) {
  // A pidfd becomes readable when its process ends, so the thread can sleep in poll. Where none
  // can be had, the pid is probed every 50 ms; EPERM there still means the process exists.
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, p->pid, 0));
  std::thread([p, fd] {
    if (fd >= 0) {
      pollfd pfd{fd, POLLIN, 0};
      while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
      }
      ::close(fd);
    } else {
      while (::kill(p->pid, 0) == 0 || errno == EPERM) ::usleep(50000);
    }
    // Another parent's child: its status is not ours to read, only a code
    // it left for its waiters.
    finish(p, recorded_exit_code(p->pid, p->start_time, 0, false));
  }).detach();
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0, n = line.size();
  while (i < n && is_space(line[i])) ++i;
  // A blank line yields no arguments at all, not one empty name; CreateProcessA relies on this.
  if (i >= n) return args;
  // The program name: quotes group, backslashes are plain characters.
  std::string first;
  // The closing quote ends the name even without a blank behind it: "a b"c gives the name a b and
  // then the argument c.
  if (line[i] == '"') {
    ++i;
    while (i < n && line[i] != '"') first += line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && !is_space(line[i])) first += line[i++];
  }
  args.push_back(first);
  for (;;) {
    while (i < n && is_space(line[i])) ++i;
    if (i >= n) break;
    // Pushed even if it stays empty, so a bare pair of quotes makes an empty argument. A quote
    // left open runs to the end of the line.
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !is_space(line[i]))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        // Backslashes count as escapes only in front of a quote. Two and a quote give one
        // backslash, and the quote is left for the next turn to open or close a group; three and a
        // quote give one backslash and a plain quote.
        if (i < n && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        // Inside a group a doubled quote stands for one plain quote and the group stays open:
        // "a""b c" is the single argument a"b c.
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

// The inverse of the splitting above for arguments after the program name. Text without blanks or
// quotes is returned as it is, since its backslashes are plain anyway; an empty argument must
// become a pair of quotes or it would vanish.
std::string quote_argument(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: one backslash and a
    // quote become three and a quote, which split back into the original.
    if (c == '"') out.append(slashes * 2 + 1, '\\');
    else out.append(slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

namespace {

std::mutex g_cmdline_lock;
std::string* g_cmdline = nullptr;

std::vector<std::string> own_arguments() {
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  // Each argument ends with a zero byte, so empty arguments are kept and the last terminator adds
  // none.
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string own_command_line() {
  std::string out;
  for (const auto& arg : own_arguments()) {
    if (!out.empty()) out += ' ';
    out += quote_argument(arg);
  }
  return out;
}

// The argument vector loses a command line's quoting and blanks, so
// CreateProcessA hands the child its line as given through this variable.
// The child takes it at load, and only when it still splits into its own
// arguments (a program started by other means may have inherited it).
constexpr char kGivenCommandLine[] = "HB_COMMAND_LINE";

void take_given_command_line() {
  const char* given = std::getenv(kGivenCommandLine);
  if (!given) return;
  // Copied before the variable is removed, since the pointer leads into the environment. Removing
  // it keeps this process's later children from inheriting the line.
  std::string line = given;
  ::unsetenv(kGivenCommandLine);
  if (split_command_line(line) == own_arguments()) g_cmdline = new std::string(line);
}

// The child's environment: the caller's (or this process's) without a given
// line of its own, and the line given now.
std::vector<std::string> child_environment(const char* block, const char* command_line) {
  std::vector<std::string> env;
  auto keep = [&](const char* entry) {
    // The name must match up to its equals sign, so a longer name that merely begins the same is
    // kept.
    if (std::strncmp(entry, kGivenCommandLine, sizeof kGivenCommandLine - 1) != 0 ||
        entry[sizeof kGivenCommandLine - 1] != '=')
      env.emplace_back(entry);
  };
  if (block) {
    for (const char* e = block; *e; e += std::strlen(e) + 1) keep(e);
  } else {
    for (char** e = environ; *e; ++e) keep(*e);
  }
  if (command_line) env.push_back(std::string(kGivenCommandLine) + "=" + command_line);
  return env;
}

// A program file, found without regard to case; p becomes its name.
bool executable(std::string& p) {
  struct stat st{};
  p = resolve_case(p);
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Programs are found beside the calling program first, then on PATH; a
// ".exe" the file system does not have is dropped.
std::string find_program(std::string name) {
  auto variants = [](const std::string& p) {
    std::vector<std::string> v{p};
    // The name as given comes first: Tool.EXE is tried before Tool. The length test keeps a bare
    // .exe from shrinking to nothing.
    if (p.size() > 4 && ascii_lower(p.substr(p.size() - 4)) == ".exe") v.push_back(p.substr(0, p.size() - 4));
    return v;
  };
  if (name.find('/') != std::string::npos) {
    for (auto& v : variants(name))
      if (executable(v)) return v;
    return {};
  }
  std::vector<std::string> dirs;
  char self[4096];
  ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink writes no terminator, which is why one byte of the buffer was held back.
  if (len > 0) {
    self[len] = 0;
    dirs.push_back(dir_name(self));
  }
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    std::string d;
    while (std::getline(ss, d, ':'))
      if (!d.empty()) dirs.push_back(d);
  }
  for (auto& d : dirs)
    for (auto& v : variants(d + "/" + name))
      if (executable(v)) return v;
  return {};
}

std::shared_ptr<process_object> process_of(HANDLE h) { return handle_get_as<process_object>(h); }

}  // namespace

// A child takes the command line it was given before anything reads it.
void core_attach() {
  take_given_command_line();
  record_exit_codes_at_exit();
}

}  // namespace hb

using namespace hb;

int HbSplitCommandLine(LPCSTR cmdLine, LPSTR buffer, DWORD size) {
  if (!cmdLine) return fail(ERROR_INVALID_PARAMETER, -1);
  auto args = split_command_line(cmdLine);
  // One byte for the final empty string, then each argument with its terminator: a bc needs 1 + 2
  // + 3 = 6 bytes. Callers should go by the returned count, because an empty argument looks like
  // the end of the list.
  size_t need = 1;
  for (auto& a : args) need += a.size() + 1;
  if (!buffer || size < need) return fail(ERROR_INSUFFICIENT_BUFFER, -1);
  char* p = buffer;
  for (auto& a : args) {
    std::memcpy(p, a.c_str(), a.size() + 1);
    p += a.size() + 1;
  }
  *p = 0;
  return static_cast<int>(args.size());
}

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  if (!lpProcessInformation || (!lpApplicationName && !lpCommandLine))
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::vector<std::string> args;
  if (lpCommandLine) {
    if (std::strlen(lpCommandLine) >= 32768) return fail(ERROR_INVALID_PARAMETER, FALSE);
    args = split_command_line(lpCommandLine);
  }
  std::string program;
  if (lpApplicationName) {
    if (!posix_path(lpApplicationName, program)) return FALSE;
    // With both names given, the file comes from the application name while argv[0] comes from the
    // command line.
    if (args.empty()) args.push_back(lpApplicationName);
  } else {
    if (args.empty()) return fail(ERROR_INVALID_PARAMETER, FALSE);
    program = backslashes_to_slashes(args[0].c_str());
  }
  std::string resolved = find_program(program);
  if (resolved.empty()) return fail(ERROR_FILE_NOT_FOUND, FALSE);
  if (::access(resolved.c_str(), X_OK) != 0) return fail(ERROR_ACCESS_DENIED, FALSE);

  if (lpEnvironment && (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT)) return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::vector<std::string> env_strings = child_environment(static_cast<const char*>(lpEnvironment), lpCommandLine);
  std::vector<char*> argv, envp;
  // These pointers lead into args and env_strings, so neither may change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string cwd;
  if (lpCurrentDirectory) {
    if (!file_path(lpCurrentDirectory, cwd)) {
      posix_spawn_file_actions_destroy(&actions);
      return FALSE;
    }
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  }
  if (lpStartupInfo && (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES)) {
    HANDLE std_handles[3] = {lpStartupInfo->hStdInput, lpStartupInfo->hStdOutput, lpStartupInfo->hStdError};
    for (int i = 0; i < 3; ++i)
      if (auto f = handle_get_as<file_object>(std_handles[i])) posix_spawn_file_actions_adddup2(&actions, f->fd, i);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child would otherwise inherit the signals blocked in the calling thread.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

  auto p = std::make_shared<process_object>();
  pid_t pid = 0;
  // Held from the spawn until the child is listed, so OpenProcess cannot meet the new pid in
  // between and make a second object for it.
  std::lock_guard<std::mutex> g(g_children_lock);
  int rc = posix_spawn(&pid, resolved.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The program file was found above, so ENOENT is put down to the directory when one was given.
  if (rc != 0) return fail(rc == ENOENT ? (lpCurrentDirectory ? ERROR_DIRECTORY : ERROR_FILE_NOT_FOUND)
                                        : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : win_error_from_errno(rc),
                           FALSE);
  p->pid = pid;
  // Read before the reaping thread starts: until the child is waited for, its pid cannot pass to
  // another process.
  p->start_time = process_start_time(pid);
  // The main thread cannot be held back here: CREATE_SUSPENDED starts it at
  // once and ResumeThread on it does nothing.
  p->main_thread = std::make_shared<thread_object>();
  p->main_thread->tid = static_cast<DWORD>(pid);
  p->main_thread->tid_known = true;
  children()[pid] = p;
  reap_child(p);
  lpProcessInformation->hProcess = handle_add(p);
  lpProcessInformation->hThread = handle_add(p->main_thread);
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT) {
  if (!lpCmdLine) return 0;
  std::string line(lpCmdLine);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND: return 2;
      case ERROR_PATH_NOT_FOUND: return 3;
      case ERROR_BAD_EXE_FORMAT: return 11;
      default: return 0;
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 33;
}

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
  if (dwProcessId == 0) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  pid_t pid = static_cast<pid_t>(dwProcessId);
  std::lock_guard<std::mutex> g(g_children_lock);
  auto it = children().find(pid);
  if (it != children().end())
    if (auto p = it->second.lock()) return handle_add(p);
  // Only ESRCH means there is no such process; EPERM means it exists but may not be signalled.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  auto p = std::make_shared<process_object>();
  p->pid = pid;
  p->start_time = process_start_time(pid);
  if (pid != ::getpid()) watch_foreign(p);
  children()[pid] = p;
  return handle_add(p);
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) return fail(ERROR_NOACCESS, FALSE);
  if (hProcess == current_process_pseudo()) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto p = process_of(hProcess);
  if (!p) return fail(ERROR_INVALID_HANDLE, FALSE);
  std::lock_guard<std::mutex> g(p->lock);
  *lpExitCode = p->exit_code;
  return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == current_process_pseudo()) {
    std::fflush(nullptr);
    // _exit hands a waiter only the low 8 bits, 300 arriving as 44, so the full code is recorded
    // first. Unlike ExitProcess, this path does not detach the modules.
    record_exit_code(uExitCode);
    ::_exit(static_cast<int>(uExitCode));
  }
  auto p = process_of(hProcess);
  if (!p) return fail(ERROR_INVALID_HANDLE, FALSE);
  {
    std::lock_guard<std::mutex> g(p->lock);
    if (p->exit_code != STILL_ACTIVE) return fail(ERROR_ACCESS_DENIED, FALSE);
    // Set before the kill, so the waiting thread finds the requested code instead of reporting
    // 137.
    p->terminated_by_us = true;
    p->terminate_code = uExitCode;
  }
  if (::kill(p->pid, SIGKILL) != 0 && errno != ESRCH) return fail_errno(FALSE);
  return TRUE;
}

DWORD WINAPI GetProcessId(HANDLE Process) {
  if (Process == current_process_pseudo()) return static_cast<DWORD>(::getpid());
  auto p = process_of(Process);
  if (!p) return fail(ERROR_INVALID_HANDLE, DWORD(0));
  return static_cast<DWORD>(p->pid);
}

void WINAPI ExitProcess(UINT uExitCode) {
  // Modules are detached first, so output they still write is caught by the flush. _exit runs no
  // exit handlers, so flushing and recording must be done here.
  detach_modules_at_process_end();
  std::fflush(nullptr);
  record_exit_code(uExitCode);
  ::_exit(static_cast<int>(uExitCode));
}

LPSTR WINAPI GetCommandLineA(void) {
  std::lock_guard<std::mutex> g(g_cmdline_lock);
  // Built on first use, unless a line was taken at attach or set before; later calls return the
  // same text until it is replaced.
  if (!g_cmdline) g_cmdline = new std::string(own_command_line());
  return g_cmdline->data();
}

void HbSetCommandLine(LPCSTR cmdLine) {
  std::lock_guard<std::mutex> g(g_cmdline_lock);
  // The old text stays allocated: callers may still hold the pointer.
  g_cmdline = new std::string(cmdLine ? std::string(cmdLine) : own_command_line());
}

void WINAPI GetStartupInfoA(LPSTARTUPINFOA si) {
  if (!si) return;
  std::memset(si, 0, sizeof *si);
  si->cb = sizeof *si;
  si->wShowWindow = 1;  // SW_SHOWNORMAL
}
