// hbconsole: the stand-in of the management console. It opens one snap-in
// registered in the machine and either runs the commands given after it
// (script mode, for tests and tools) or a message loop over its windows.
//
//   hbconsole <snap-in name or {class}> [command...]
//     tree            the scope tree: texts and image indexes
//     expand <path>   opens a scope item ("/" is the root, "/A/B" by texts)
//     select <path>   selects it: its view appears in the result pane
//     pane            the window texts of the result pane
//     status          the status text
//     about           the about object's texts and images
//     size <w> <h>    sizes the console's window
//     picture <file>  saves a PNG picture of the console
#include <hb_testing.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console_session.h"
#include "snapin_lookup.h"

namespace {

using hb::host::console_session;

void print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// Runs one command; false when it fails or is unknown.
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
    HSCOPEITEM id = session.find(path);
    if (!id) {
      std::fprintf(stderr, "hbconsole: no scope item %s\n", path.c_str());
      return false;
    }
    return SUCCEEDED(command == "expand" ? session.expand(id) : session.select(id));
  }
  if (command == "pane") {
    for (const auto& text : session.pane_texts()) print("pane: " + text);
    return true;
  }
  if (command == "status") {
    print("status: " + session.status_text());
    return true;
  }
  if (command == "about") {
    if (!snapin.about) return print("about: none"), true;
    for (const auto& line : hb::host::about_lines(*snapin.about)) print(line);
    return true;
  }
  if (command == "size") {
    int width = std::atoi(operand().c_str()), height = std::atoi(operand().c_str());
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
    session.resize(width, height);
    return true;
  }
  if (command == "picture") {
    std::string file = operand();
    return !file.empty() && HbSaveWindowPicture(session.frame(), file.c_str());
  }
  std::fprintf(stderr, "hbconsole: unknown command %s\n", command.c_str());
  return false;
}

int message_loop(console_session& session) {
  ShowWindow(session.frame(), SW_SHOW);
  MSG msg;
  while (IsWindow(session.frame()) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: hbconsole <snap-in name or {class}> [command...]\n");
    return 2;
  }
  auto snapin = hb::host::find_snapin(argv[1]);
  if (!snapin) {
    std::fprintf(stderr, "hbconsole: no snap-in %s is registered\n", argv[1]);
    return 1;
  }
  if (FAILED(OleInitialize(nullptr))) return 1;
  int code = 0;
  {
    console_session session;
    if (!session.open(snapin->clsid)) {
      code = 1;
    } else if (argc == 2) {
      code = message_loop(session);
    } else {
      std::vector<std::string> args(argv + 2, argv + argc);
      for (size_t at = 0; at < args.size() && code == 0;)
        if (!run_command(session, *snapin, args, at)) code = 1;
    }
    session.close();
  }
  std::fflush(stdout);
  OleUninitialize();
  return code;
}
