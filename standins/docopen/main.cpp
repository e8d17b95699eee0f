// docopen: the help program's stand-in ("docopen.exe"). It shows compiled
// help topics by address: one given on its command line ("<address>
// /show_help"), and those the plug-ins' help launcher hands it while it runs
// (a registered message, the address in a named section). Each address is
// recorded in "docopen.log" in the machine root with whether its help file
// was found, and the last one is shown in its window.
#include <optional>
#include <string>

#include <windows.h>

#include "call_log.h"
#include "usage.h"
#include "help_address.h"
#include "help_objects.h"
#include "help_window.h"
#include "interfaces/help_program.h"

namespace {

using hb::host::log_call;
using hb::host::log_callf;

void show(HWND window, const char* how, const std::string& address) {
  log_callf("docopen.log", "%s %s %s", how, hb::host::help_file_found(address) ? "found" : "missing",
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

const char kUsage[] =
    "usage: docopen [ADDRESS /show_help]\n"
    "The help program: shows ADDRESS (a help file and topic, \"FILE.chm::/TOPIC.htm\"),\n"
    "then serves the plug-ins' help requests until its window closes; one runs on\n"
    "a machine root. Each address is recorded in docopen.log in the machine root.\n";

int main(int argc, char** argv) {
  const int answered = hb::host::answer_wrong_use("docopen", kUsage, argc, argv);
  if (answered >= 0) return answered;
  std::optional<std::string> address = hb::host::help_address_of(GetCommandLineA());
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
