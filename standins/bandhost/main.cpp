// bandhost: the browser stand-in. It hosts the vertical Explorer bars
// registered in the machine as a browser does, runs a script of steps on
// them, and then, unless told to quit, its windows until the frame is
// closed. It also installs what a browser's installation holds and calls a
// bar module's registration.
#include <hb_testing.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "band_script.h"
#include "band_session.h"
#include "bar_registry.h"
#include "bar_states.h"

namespace {

using namespace hb::host;

const char kUsage[] =
    "usage: bandhost [--script FILE] [STEP...]\n"
    "       bandhost --install\n"
    "       bandhost --register MODULE | --unregister MODULE\n"
    "       bandhost --help\n"
    "\n"
    "The browser's stand-in: a browser window that hosts one vertical Explorer\n"
    "bar registered in the machine root (its class filed under the category\n"
    "{00021493-0000-0000-C000-000000000046}) and opens at start the bar its\n"
    "toolbar layout names. It runs the steps of the script file, then those\n"
    "of the command line, then its windows until the frame is closed:\n"
    "\n";

const char kMoreUsage[] =
    "\n"
    "--install makes what a browser's installation holds (the category's key,\n"
    "the Explorer bars' key, the toolbar layout); --register and --unregister\n"
    "call a module's DllRegisterServer and DllUnregisterServer. Every call\n"
    "the browser serves is written to bandhost.log in the machine root.\n"
    "Exit codes: 0 done, 1 a step or a registration failed, 2 a wrong argument.\n";

int registration(const std::string& option, const char* module) {
  if (option == "--install") return install_browser() ? 0 : 1;
  // A path from the working folder, as harbelt --plugin takes one.
  char full[PATH_MAX];
  if (!::realpath(module, full)) {
    std::fprintf(stderr, "bandhost: %s %s: %s\n", option.c_str(), module, std::strerror(errno));
    return 1;
  }
  HRESULT hr = register_module(full, option == "--unregister");
  if (FAILED(hr)) std::fprintf(stderr, "bandhost: %s %s failed (0x%08x)\n", option.c_str(), module, unsigned(hr));
  return SUCCEEDED(hr) ? 0 : 1;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

int message_loop(band_session& session) {
  MSG msg;
  while (session.frame() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s%s%s", kUsage, kScriptSteps, kMoreUsage);
    return 0;
  }
  if (!args.empty() && (args[0] == "--install" || args[0] == "--register" || args[0] == "--unregister")) {
    bool needs_module = args[0] != "--install";
    if (args.size() != (needs_module ? 2u : 1u)) return std::fputs(kUsage, stderr), 2;
    return registration(args[0], needs_module ? args[1].c_str() : nullptr);
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--script" && i == 0) {
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      std::fprintf(stderr, "bandhost: unknown option '%s' (bandhost --help lists the options and steps)\n",
                   args[i].c_str());
      return 2;
    }
  }
  std::vector<script_step> steps;
  size_t first = 0;
  if (args.size() >= 2 && args[0] == "--script") {
    std::string text;
    if (!read_file(args[1], text)) {
      std::fprintf(stderr, "bandhost: cannot read the script %s\n", args[1].c_str());
      return 2;
    }
    if (!read_script(text, steps)) return 2;
    first = 2;
  }
  if (!parse_steps(std::vector<std::string>(args.begin() + first, args.end()), steps)) return 2;
  int code = 0;
  {
    band_session session;
    session.quit_on_close();
    session.open_start_bar();
    bool quit = false;
    if (!run_steps(session, steps, quit)) code = 1;
    else if (!quit) code = message_loop(session);
    stop_state_journal();
  }
  std::fflush(stdout);
  return code;
}
