// The firewall host stand-in with hb_hdlr.dll and the real contentguard,
// for the tests that run it beside bars of their own and browsers.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "test_bars.h"

namespace hdlrtest {

// Dispatches what comes to this thread (the host sends to the bars, asks
// the browser) until done() holds. What these tests wait for also changes
// with no message to this thread (a bar thread's lines, a program's output,
// the host's trace file), so done() is asked again every 50 ms as well.
inline testing::AssertionResult pump_until(const std::function<bool()>& done, const std::string& what) {
  return hbtest::pump_until(done, hbtest::kWaitMs, what.c_str(), 50);
}

inline testing::AssertionResult wait_heard(HWND bar, const std::string& line) {
  return pump_until([&] { return std::find(heard[bar].begin(), heard[bar].end(), line) != heard[bar].end(); },
                    "the bar to hear \"" + line + "\"");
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
