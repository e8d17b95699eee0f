// The firewall host stand-in with hb_hdlr.dll and the real contentguard,
// for the tests that run it beside bars of their own and browsers.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "test_bars.h"

namespace hdlrtest {

// Dispatches what comes to this thread (the host sends to the bars, asks
// the browser) until done() holds; false after a generous guard time, in
// real time so that a test on the virtual clock still ends.
template <class Done>
bool pump_until(Done done) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= guard) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT | QS_SENDMESSAGE);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

inline bool wait_heard(HWND bar, const std::string& line) {
  return pump_until([&] { return std::find(heard[bar].begin(), heard[bar].end(), line) != heard[bar].end(); });
}

// The host held running until the test signals it.
struct held_host {
  explicit held_host(const std::string& feed = {}) {
    namespace fs = std::filesystem;
    folder = hbtest::make_temp_dir("host") + "/";
    for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                             "rc_macro.lst", "hbst_ui.dll", "contentguard.hfp", "hb_hdlr.dll"}) {
      const fs::path from = fs::path(hbtest::out_dir()) / name;
      if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
    }
    std::vector<std::string> args = {folder + "harbelt", "--verbose", "--count", "1", "--hold", "--plugin",
                                     folder + "contentguard.hfp", "--plugin", folder + "hb_hdlr.dll"};
    if (!feed.empty()) {
      hbtest::write_file(folder + "feed.txt", feed);
      args.insert(args.end(), {"--feed", folder + "feed.txt"});
    }
    started = host.start(args) && host.read_until("holding");
  }
  int stop() {
    host.send_signal(SIGINT);
    return host.wait();
  }
  std::string folder;
  hbtest::running_program host;
  bool started = false;
};

}  // namespace hdlrtest
