// ShellExecuteExA and ShellExecuteA: programs by their Windows file names,
// and web addresses handed to the desktop's opener, never through a shell.
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include <shellapi.h>
#include <hb_testing.h>

#include "core/command_line.h"
#include "core/last_error.h"
#include "core/root.h"

namespace hb::shell {
namespace {

constexpr char kDesktopOpener[] = "xdg-open";

// The root's file naming the opener its processes use, one path a line.
constexpr char kRootOpenerFile[] = "/desktop-opener";

std::mutex g_opener_lock;
// The opener this process was given; empty when it was given none.
std::string& opener_program() {
  static auto* p = new std::string;
  return *p;
}

std::string real_path(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

bool lies_within(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// The installation: the folder the layer itself was loaded from.
std::string installation_folder() {
  char file[PATH_MAX];
  DWORD n = GetModuleFileNameA(GetModuleHandleA("shell32.dll"), file, sizeof file);
  if (n == 0 || n >= sizeof file) return {};
  std::string path(file, n);
  return real_path(path.substr(0, path.rfind('/')));
}

// The opener the root names, when it is a program of the installation or
// the root; any other is ignored, so a file in the root cannot send every
// address to a program of its choosing.
std::string root_opener() {
  std::ifstream in(root_dir() + kRootOpenerFile);
  std::string named;
  if (!in || !std::getline(in, named) || named.empty()) return {};
  const std::string real = real_path(named);
  struct stat st{};
  const bool program = !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                       ::access(real.c_str(), X_OK) == 0;
  if (program && (lies_within(real, real_path(root_dir())) || lies_within(real, installation_folder()))) return real;
  const std::string trace = "desktop opener \"" + named + "\" ignored: not a program of the installation or the root\n";
  OutputDebugStringA(trace.c_str());
  return {};
}

std::string desktop_opener() {
  {
    std::lock_guard<std::mutex> g(g_opener_lock);
    if (!opener_program().empty()) return opener_program();
  }
  std::string named = root_opener();
  return named.empty() ? kDesktopOpener : named;
}

bool is_web_address(const char* file) {
  return ::strncasecmp(file, "http://", 7) == 0 || ::strncasecmp(file, "https://", 8) == 0;
}

// "scheme:..." with a scheme of two letters or more (one letter is a drive).
bool names_other_scheme(const char* file) {
  size_t n = 0;
  while ((file[n] >= 'a' && file[n] <= 'z') || (file[n] >= 'A' && file[n] <= 'Z')) ++n;
  return n >= 2 && file[n] == ':';
}

int se_error_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    case ERROR_NO_ASSOCIATION: return SE_ERR_NOASSOC;
    default: return 0;
  }
}

// The command line that starts what the record names.
bool command_line_of(const SHELLEXECUTEINFOA& info, std::string& line) {
  if (is_web_address(info.lpFile)) {
    const std::string opener = desktop_opener();
    // The address is the opener's one argument, whatever it holds.
    line = quote_argument(opener) + " " + quote_argument(info.lpFile);
    return true;
  }
  if (names_other_scheme(info.lpFile)) return fail(ERROR_NO_ASSOCIATION, false);
  line = "\"" + std::string(info.lpFile) + "\"";
  if (info.lpParameters && *info.lpParameters) line += std::string(" ") + info.lpParameters;
  return true;
}

}  // namespace
}  // namespace hb::shell

using namespace hb;

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || (info->cbSize != SHELLEXECUTEINFOA_SIZE32 && info->cbSize != sizeof(SHELLEXECUTEINFOA)))
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  info->hProcess = nullptr;
  auto failed = [info](DWORD error) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(shell::se_error_of(error)));
    return fail(error, FALSE);
  };
  if (!info->lpFile || !*info->lpFile) return failed(ERROR_FILE_NOT_FOUND);
  if (info->lpVerb && *info->lpVerb && ::strcasecmp(info->lpVerb, "open") != 0) return failed(ERROR_NO_ASSOCIATION);
  std::string line;
  if (!shell::command_line_of(*info, line)) return failed(GetLastError());
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(info->nShow);
  PROCESS_INFORMATION pi{};
  bool web = shell::is_web_address(info->lpFile);
  LPCSTR folder = web ? nullptr : (info->lpDirectory && *info->lpDirectory ? info->lpDirectory : nullptr);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &pi))
    return failed(GetLastError());
  CloseHandle(pi.hThread);
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = pi.hProcess;
  else CloseHandle(pi.hProcess);
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(33));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd;
  info.lpVerb = lpOperation;
  info.lpFile = lpFile;
  info.lpParameters = lpParameters;
  info.lpDirectory = lpDirectory;
  info.nShow = nShowCmd;
  ShellExecuteExA(&info);
  return info.hInstApp;
}

void HbSetDesktopOpener(LPCSTR program) {
  std::lock_guard<std::mutex> g(hb::shell::g_opener_lock);
  hb::shell::opener_program() = program ? program : "";
}
