// The stand-ins' call log: one line per call, appended to a file in the
// machine root.
#include "call_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

namespace hb::host {

std::string root_file(const char* file_name) {
  return std::string(HbRootPath()) + "/" + file_name;
}

void log_call(const char* file_name, const std::string& line) {
  std::string whole = line + "\n";
  int fd = ::open(root_file(file_name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // O_APPEND writes of one buffer land whole at the end.
  ssize_t written = ::write(fd, whole.data(), whole.size());
  (void)written;
  ::close(fd);
}

void log_callf(const char* file_name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  log_call(file_name, text.data());
}

std::string quoted(const char* text) {
  return text ? "\"" + std::string(text) + "\"" : "null";
}

bool start_program(const char* program, const char* arguments) {
  if (!program) return false;
  std::string line = quoted(program);
  if (arguments && *arguments) line += std::string(" ") + arguments;
  // CreateProcessA may write into the command line.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

}  // namespace hb::host
