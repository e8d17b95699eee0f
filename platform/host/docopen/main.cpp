// docopen: the help program's stand-in ("docopen.exe"). It shows compiled
// help topics by address: one given on its command line ("<address>
// /show_help"), and those the plug-ins' help launcher hands it while it runs
// (a registered message, the address in a named section). Each address is
// recorded in "docopen.log" in the machine root with whether its help file
// was found, and the last one is shown in its window.
#include <cctype>
#include <optional>
#include <string>

#include <windows.h>

#include "call_log.h"
#include "help_objects.h"
#include "help_window.h"
#include "interfaces/help_program.h"

namespace {

using hb::host::log_call;
using hb::host::log_callf;

std::string trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool ends_with_nocase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
        std::tolower(static_cast<unsigned char>(end[i])))
      return false;
  return true;
}

// The address of "<address> /show_help". The launcher's line holds only
// those; a line that begins with this program's own name drops it.
std::optional<std::string> address_of(const std::string& command_line) {
  std::string line = trimmed(command_line);
  if (!ends_with_nocase(line, help_show_switch)) return std::nullopt;
  std::string address = trimmed(line.substr(0, line.size() - (sizeof help_show_switch - 1)));
  size_t blank = address.find(' ');
  std::string first = address.substr(0, blank);
  size_t slash = first.find_last_of("/\\");
  std::string name = first.substr(slash == std::string::npos ? 0 : slash + 1);
  if (blank != std::string::npos && (name == "docopen" || name == "docopen.exe"))
    address = trimmed(address.substr(blank));
  if (address.empty()) return std::nullopt;
  return address;
}

// The help file is the address up to "::".
bool help_file_found(const std::string& address) {
  std::string file = address.substr(0, address.find("::"));
  DWORD attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void show(HWND window, const char* how, const std::string& address) {
  log_callf("docopen.log", "%s %s %s", how, help_file_found(address) ? "found" : "missing",
            address.c_str());
  hb::host::show_help_address(window, address);
}

void tell_tests_ready() {
  if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, help_program_ready_event)) {
    SetEvent(ready);
    CloseHandle(ready);
  }
}

}  // namespace

int main() {
  std::optional<std::string> address = address_of(GetCommandLineA());
  hb::host::help_objects objects;
  if (!objects.take_alive_mutex()) {
    log_call("docopen.log", "already running");
    return 1;
  }
  HWND window = nullptr;
  UINT request = RegisterWindowMessageA(help_request_message);
  window = hb::host::create_help_window(request, [&window] {
    if (auto asked = hb::host::read_help_request())
      show(window, "request", *asked);
    else
      log_call("docopen.log", "request none");
  });
  if (!window || !objects.publish_window(window)) {
    log_call("docopen.log", "no window");
    return 1;
  }
  if (address) show(window, "command", *address);
  tell_tests_ready();
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
