// hbconsole: the stand-in of the management console. It opens one snap-in
// registered in the machine and either runs the commands given after it
// (script mode, for tests and tools) or a message loop over its windows,
// where the system menu of its window offers the snap-in's About box.
// The snap-in itself is created at the first command other than the three
// about commands: like the console's list of snap-ins to add, the about
// data comes from the registered about class alone.
#include <hb_testing.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "about_box.h"
#include "base/shown_text.h"
#include "console_session.h"
#include "snapin_lookup.h"

namespace {

using hb::host::console_session;

const char kUsage[] =
    "usage: hbconsole <snap-in name or {class}> [command...]\n"
    "       hbconsole --help\n"
    "\n"
    "The management console's stand-in: opens a snap-in registered in the\n"
    "machine root (scripts/run registers the installation's hb_log.dll, \"Harbelt\n"
    "Firewall Logs\"; build/out/hbreg register FILE registers a module). Without\n"
    "commands it shows the console, with the snap-in's tree at its left, until\n"
    "it is closed; with commands it runs them in order and ends:\n"
    "\n"
    "  tree            the scope tree: texts and image indexes\n"
    "  expand <path>   opens a scope item and those on the way to it; \"/\" is\n"
    "                  the root, \"/A/B\" goes by the items' texts and may begin\n"
    "                  with the root's own (\"/Firewall Logs/Connections\")\n"
    "  select <path>   opens the way to an item and selects it: its view\n"
    "                  appears in the result pane, and the script goes on\n"
    "                  once it is ready (its status tells of no work going\n"
    "                  on, \"Opening...\"; at most a minute, else it fails)\n"
    "  pane            the window texts of the result pane\n"
    "  status          the status text, its parts (\"|\" in the snap-in's\n"
    "                  text) separated by \" | \"\n"
    "  about           the about object's texts and images (with their sizes)\n"
    "  about-box       shows them in the About box (modal; headless, the\n"
    "                  machine's HB_HEADLESS_DIALOGS setting answers it)\n"
    "  about-picture <file>  shows the About box, saves its PNG picture and\n"
    "                  closes it\n"
    "  size <w> <h>    sizes the console's window\n"
    "  picture <file>  saves a PNG picture of the console\n"
    "\n"
    "Exit codes: 0 done, 1 no such snap-in or a command failed, 2 a wrong\n"
    "argument (an unknown command, a missing or wrong operand; refused before\n"
    "the snap-in opens).\n";

// How long a selected item's view may take to be ready.
constexpr DWORD kReadyBound = 60000;

// The system menu's command that opens the About box.
constexpr UINT kAboutCommand = 0x0010;

void print(const std::string& line) { std::printf("%s\n", line.c_str()); }

bool needs_snapin(const std::string& command) { return command.rfind("about", 0) != 0; }

// The script's commands and what each takes after it.
struct command_form {
  const char* name;
  const char* operands;  // as the help names them; empty: none
  int count;
};
constexpr command_form kCommands[] = {
    {"tree", "", 0},           {"expand", "<path>", 1},        {"select", "<path>", 1},
    {"pane", "", 0},           {"status", "", 0},              {"about", "", 0},
    {"about-box", "", 0},      {"about-picture", "<file>", 1}, {"size", "<w> <h>", 2},
    {"picture", "<file>", 1},
};

// A size of the console's window: a whole number from 1 to 4096.
bool window_extent(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value >= 1 && value <= 4096;
}

// Why the script's commands cannot run as given, before any of them runs;
// empty when each is known and has its operands.
std::string wrong_command(const std::vector<std::string>& args) {
  for (size_t at = 0; at < args.size();) {
    const std::string& command = args[at++];
    const command_form* form = nullptr;
    for (const command_form& known : kCommands)
      if (command == known.name) form = &known;
    if (!form) return "unknown command " + shown_text(command);
    const std::string needs = command + " needs " + form->operands;
    for (int n = 0; n < form->count; ++n, ++at)
      if (at >= args.size() || args[at].empty()) return needs;
    if (command == "size" && !(window_extent(args[at - 2]) && window_extent(args[at - 1])))
      return needs + ", each from 1 to 4096";
  }
  return {};
}

// Runs one command that the script's check let through; false when it fails.
bool run_command(console_session& session, const hb::host::snapin_entry& snapin,
                 const std::vector<std::string>& args, size_t& at) {
  const std::string& command = args[at++];
  auto operand = [&]() -> std::string { return at < args.size() ? args[at++] : std::string(); };
  if (command == "tree") {
    for (const auto& line : session.tree_lines()) print(line);
    return true;
  }
  if (command == "expand" || command == "select") {
    std::string path = operand();
    HSCOPEITEM id = session.reach(path);
    if (!id) {
      std::fprintf(stderr, "hbconsole: no scope item %s\n", shown_text(path).c_str());
      return false;
    }
    if (command == "expand") return SUCCEEDED(session.expand(id));
    if (FAILED(session.select(id))) return false;
    // The view opens its content as the queue runs: the next commands see it ready.
    if (session.wait_until_ready(kReadyBound)) return true;
    std::fprintf(stderr, "hbconsole: the view of %s is not ready after %u s\n",
                 shown_text(path).c_str(), static_cast<unsigned>(kReadyBound / 1000));
    return false;
  }
  if (command == "pane") {
    for (const auto& text : session.pane_texts()) print("pane: " + text);
    return true;
  }
  if (command == "status") {
    std::string shown;
    for (const std::string& part : session.status_parts())
      if (!part.empty()) shown += (shown.empty() ? "" : " | ") + part;
    print("status: " + shown);
    return true;
  }
  if (command == "about" || command == "about-box" || command == "about-picture") {
    std::string file = command == "about-picture" ? operand() : std::string();
    if (command == "about-picture" && file.empty()) return false;
    auto about = snapin.about ? hb::host::snapin_about::create(*snapin.about) : nullptr;
    if (!about) return print("about: none"), command != "about-picture";
    if (command == "about-box") return hb::host::show_about_box(session.frame(), snapin.name, *about) > 0;
    if (command == "about-picture")
      return hb::host::show_about_box(session.frame(), snapin.name, *about, file) == IDOK;
    for (const auto& line : about->lines()) print(line);
    return true;
  }
  if (command == "size") {
    const int width = std::atoi(operand().c_str()), height = std::atoi(operand().c_str());
    session.resize(width, height);
    return true;
  }
  if (command == "picture") {
    std::string file = operand();
    // Script mode dispatches nothing: the console paints itself first.
    RedrawWindow(session.frame(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return !file.empty() && HbSaveWindowPicture(session.frame(), file.c_str());
  }
  return false;  // the script's check refused any other command before
}

int message_loop(console_session& session, const hb::host::snapin_entry& snapin) {
  HWND frame = session.frame();
  if (snapin.about) {
    HMENU system = GetSystemMenu(frame, FALSE);
    AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(system, MF_STRING, kAboutCommand, ("&About " + snapin.name + "...").c_str());
  }
  ShowWindow(frame, SW_SHOW);
  MSG msg;
  while (IsWindow(frame) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The frame is a plain window: the console takes its About command here.
    if (msg.hwnd == frame && msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == kAboutCommand) {
      if (auto about = hb::host::snapin_about::create(*snapin.about))
        hb::host::show_about_box(frame, snapin.name, *about);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (argv[1][0] == '-') {
    std::fprintf(stderr, "hbconsole: unknown option '%s' (hbconsole --help says how to run it)\n",
                 shown_text(argv[1]).c_str());
    return 2;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  // A script that cannot run as given is refused before the snap-in opens.
  if (const std::string wrong = wrong_command(args); !wrong.empty()) {
    std::fprintf(stderr, "hbconsole: %s (hbconsole --help lists the commands)\n", wrong.c_str());
    return 2;
  }
  auto snapin = hb::host::find_snapin(argv[1]);
  if (!snapin) {
    std::fprintf(
        stderr,
        "hbconsole: no snap-in %s is registered (hbconsole --help says how to register one)\n",
        shown_text(argv[1]).c_str());
    return 1;
  }
  if (FAILED(OleInitialize(nullptr))) return 1;
  int code = 0;
  {
    console_session session;
    if (argc == 2) {
      code = session.open(snapin->clsid) ? message_loop(session, *snapin) : 1;
    } else {
      bool opened = false;
      for (size_t at = 0; at < args.size() && code == 0;) {
        if (!opened && needs_snapin(args[at])) {
          if (!session.open(snapin->clsid)) code = 1;
          opened = true;
        }
        if (code == 0 && !run_command(session, *snapin, args, at)) code = 1;
      }
    }
    session.close();
  }
  std::fflush(stdout);
  OleUninitialize();
  return code;
}
