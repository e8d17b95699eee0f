// UNWISE: the stand-in of the installer's uninstall program ("UNWISE.EXE").
// It removes nothing: it records its command line, its working folder and
// the "File Tree: " lines of the log it is given in "UNWISE.log" in the
// machine root, and exits with 0. A test that made the semaphore
// "UNWISE_done" learns of its end by it.
#include <windows.h>

#include <string>

#include "call_log.h"
#include "usage.h"

namespace {

// Installer logs are small; a larger file is read no further.
constexpr DWORD kMaxLog = 16u << 20;

std::string read_log(const char* name) {
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (text.size() < kMaxLog && ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
    text.append(chunk, got);
  CloseHandle(file);
  return text;
}

// Tells a test waiting for this run that its lines are written.
void say_done() {
  if (HANDLE done = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, "UNWISE_done")) {
    ReleaseSemaphore(done, 1, nullptr);
    CloseHandle(done);
  }
}

int run(int argc, char** argv) {
  hb::host::log_call("UNWISE.log", std::string("command line: ") + GetCommandLineA());
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, folder);
  hb::host::log_call("UNWISE.log", std::string("folder: ") + folder);
  if (argc < 2) return 0;
  const std::string log = read_log(argv[1]);
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("File Tree: ", 0) == 0) hb::host::log_call("UNWISE.log", line);
    at = end + 1;
  }
  return 0;
}

}  // namespace

const char kUsage[] =
    "usage: UNWISE [LOG]\n"
    "The installer's uninstall program as the uninstaller hands over to it: it\n"
    "removes nothing, and records its command line, its working folder and the\n"
    "\"File Tree: \" lines of LOG in UNWISE.log in the machine root.\n";

int main(int argc, char** argv) {
  const int answered = hb::host::answer_wrong_use("UNWISE", kUsage, argc, argv);
  if (answered >= 0) return answered;
  const int code = run(argc, argv);
  say_done();
  return code;
}
