// ShellExecuteExA and ShellExecuteA: programs by their Windows file names,
// and web addresses handed to the desktop's opener, never through a shell.
#include <strings.h>

#include <cstring>
#include <mutex>
#include <string>

#include <shellapi.h>
#include <hb_testing.h>

#include "core/command_line.h"
#include "core/last_error.h"

namespace hb::shell {
namespace {

constexpr char kDesktopOpener[] = "xdg-open";

std::mutex g_opener_lock;
std::string& opener_program() {
  static auto* p = new std::string(kDesktopOpener);
  return *p;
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
    std::string opener;
    {
      std::lock_guard<std::mutex> g(g_opener_lock);
      opener = opener_program();
    }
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
  hb::shell::opener_program() = program ? program : hb::shell::kDesktopOpener;
}
