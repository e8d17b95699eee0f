// hb_hdlr.dll in the firewall host stand-in with the real bar (iepanel.dll
// and panebar.dll) in two browser stand-ins, each a process of its own that
// prints its bar's item states as they change: a switch made in one bar
// reaches the other, a push reaches both, a bar that is hidden leaves its
// place empty while the other is still served, and shown again it is served
// at a new place.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "bar_registry.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "host_fixture.h"
#include "test_bars.h"
#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

using hdlrtest::held_host;
using hdlrtest::pump_until;
using hdlrtest::wait_heard;

constexpr const char* kStep = "hb_hdlr_test_browser_step";
constexpr const char* kEnd = "hb_hdlr_test_browsers_end";

// The host's trace written to its files for the length of a test.
struct trace_files {
  trace_files() { set(2); }
  ~trace_files() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, "EnableQWINLog");
    RegCloseKey(key);
  }
  static void set(DWORD flags) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
    RegCloseKey(key);
  }
};

// A browser stand-in running a script, its bar's state lines read as they come.
class browser {
 public:
  bool start(const std::vector<std::string>& steps) {
    std::vector<std::string> args{hbtest::out_dir() + "/bandhost"};
    args.insert(args.end(), steps.begin(), steps.end());
    return program_.start(args);
  }
  // The digit of the Active Content pane's first item ("web filtering") in
  // the last state line: 1 enabled, 2 checked; -1 before any.
  int web_filtering() {
    program_.drain();
    std::istringstream lines(program_.output());
    int digit = -1;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string bar, states, ads, trash, ac;
      if (words >> bar >> states >> ads >> trash >> ac && bar == "bar" && states == "states") digit = ac[0] - '0';
    }
    return digit;
  }
  // Waits, serving this thread's bar, until the bar shows web filtering on
  // or off and enabled.
  testing::AssertionResult shows(bool on) {
    return pump_until([&] { return web_filtering() == (on ? 3 : 1); },
                      on ? "the bar to show web filtering on" : "the bar to show web filtering off");
  }
  int wait() { return program_.wait(); }
  const std::string& output() const { return program_.output(); }

 private:
  hbtest::running_program program_;
};

// The host's trace file holds a line with the text (after `from` bytes).
testing::AssertionResult host_traced(const std::string& log, const std::string& text, size_t from = 0) {
  return pump_until(
      [&] {
        const std::string all = hbtest::read_file(log);
        return all.size() > from && all.find(text, from) != std::string::npos;
      },
      "the host's trace to say \"" + text + "\"");
}

// A request of this process's bar as the real bar sends it: three times
// while the host answers 0, as another writer may have replaced the record
// before the host read it.
void request(hdlrtest::bars& bars, HWND bar, UINT message, uint32_t value) {
  for (int attempt = 0; attempt < transfer_send_attempts; ++attempt) bars.send_u32(bar, message, value);
}

// This process's bar connects first, so that the end of the host's work for
// the others reaches it last: the reload that ends a push, the presence
// that ends a connect. It waits for that before each step.
TEST(HbHdlrInHost, BarsOfTwoBrowserProcessesAreServedAlike) {
  trace_files traced;
  held_host h;
  ASSERT_TRUE(h.started) << h.host.output();
  HWND server = FindWindowA(transfer_window_class, transfer_window_title);
  ASSERT_NE(server, nullptr);
  const std::string bar_folder = hbtest::make_temp_dir("bar");
  for (const char* name : {"iepanel.dll", "panebar.dll"})
    ASSERT_TRUE(CopyFileA((hbtest::out_dir() + "/" + name).c_str(), (bar_folder + "/" + name).c_str(), FALSE));
  ASSERT_TRUE(hb::host::install_browser());
  ASSERT_EQ(hb::host::register_module(bar_folder + "/iepanel.dll", false), S_OK);
  HANDLE step = CreateEventA(nullptr, FALSE, FALSE, kStep);
  HANDLE end = CreateEventA(nullptr, TRUE, FALSE, kEnd);
  const std::string log = h.folder + "hb_hdlr.log";
  hdlrtest::bars bars;
  ASSERT_TRUE(bars.open(server, transfer_section_name));
  HWND own = bars.make_bar();
  request(bars, own, tm_connect, 0);
  const auto done = [&](const char* last) {
    const bool heard = wait_heard(own, last);
    hdlrtest::heard.clear();
    return heard;
  };
  ASSERT_TRUE(done("35 w1"));

  browser a, b;
  ASSERT_TRUE(a.start({"open", "states", "await", kEnd, "quit"}));
  ASSERT_TRUE(pump_until([&] { return a.web_filtering() == 1 || a.web_filtering() == 3; }, "the bar's web filtering"))
      << a.output();
  const bool stored = a.web_filtering() == 3;  // as the host's stored settings have it
  ASSERT_TRUE(done("35 w1"));
  ASSERT_TRUE(b.start({"open", "states", "await", kStep, "click", "2", "0", "await", kStep, "hide", "await", kStep,
                       "show", "await", kEnd, "quit"}));
  ASSERT_TRUE(b.shows(stored)) << b.output();
  ASSERT_TRUE(done("35 w1"));

  // A switch in one browser's bar reaches the other's.
  SetEvent(step);
  EXPECT_TRUE(a.shows(!stored)) << a.output();
  EXPECT_TRUE(b.shows(!stored)) << b.output();
  ASSERT_TRUE(done("17 w0"));

  // A change from a third bar, of this process, is pushed to both.
  request(bars, own, tm_ac_blocking, stored);
  EXPECT_TRUE(a.shows(stored)) << a.output();
  EXPECT_TRUE(b.shows(stored)) << b.output();
  ASSERT_TRUE(done("17 w0"));

  // The hidden bar's place stays, empty; the other bar is still served.
  size_t from = hbtest::read_file(log).size();
  SetEvent(step);
  ASSERT_TRUE(host_traced(log, "Client disconnected", from)) << hbtest::read_file(log);
  from = hbtest::read_file(log).size();
  request(bars, own, tm_ac_blocking, !stored);
  EXPECT_TRUE(a.shows(!stored)) << a.output();
  EXPECT_TRUE(host_traced(log, "update all: hb_hldr->client count 3", from));
  ASSERT_TRUE(done("17 w0"));

  // Shown again, it is told the states at a new place and served there.
  SetEvent(step);
  EXPECT_TRUE(b.shows(!stored)) << b.output();
  ASSERT_TRUE(done("35 w1"));
  from = hbtest::read_file(log).size();
  request(bars, own, tm_ac_blocking, stored);
  EXPECT_TRUE(a.shows(stored)) << a.output();
  EXPECT_TRUE(b.shows(stored)) << b.output();
  EXPECT_TRUE(host_traced(log, "update all: hb_hldr->client count 4", from));
  ASSERT_TRUE(done("17 w0"));

  request(bars, own, tm_disconnect, 0);
  SetEvent(end);
  EXPECT_EQ(a.wait(), 0) << a.output();
  EXPECT_EQ(b.wait(), 0) << b.output();
  EXPECT_EQ(h.stop(), 0) << h.host.output();
  CloseHandle(step);
  CloseHandle(end);
  hb::host::register_module(bar_folder + "/iepanel.dll", true);
}

// A browser started with the host, as a person runs the two one after the
// other: its await-items step waits until the manager has filled the Ads
// and Active Content panes and they have slid open, so its picture shows
// the plug-ins' commands.
TEST(HbHdlrInHost, ABrowserAwaitingItsItemsPicturesThePanesFilled) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "rc_macro.lst", "hbst_ui.dll", "contentguard.hfp", "bannerguard.hfp", "hb_hdlr.dll"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  const std::string bar_folder = hbtest::make_temp_dir("bar");
  for (const char* name : {"iepanel.dll", "panebar.dll"})
    ASSERT_TRUE(CopyFileA((hbtest::out_dir() + "/" + name).c_str(), (bar_folder + "/" + name).c_str(), FALSE));
  ASSERT_TRUE(hb::host::install_browser());
  ASSERT_EQ(hb::host::register_module(bar_folder + "/iepanel.dll", false), S_OK);
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--count", "1", "--hold", "--plugin", folder + "contentguard.hfp",
                          "--plugin", folder + "bannerguard.hfp", "--plugin", folder + "hb_hdlr.dll"}));
  const std::string picture = folder + "bar.png";
  const hbtest::program_result browser = hbtest::run_program(
      {hbtest::out_dir() + "/bandhost", "open", "navigate", "http://www.example.com/", "await-items", "picture",
       picture, "quit"},
      hbtest::this_environment());
  EXPECT_EQ(browser.code, 0) << browser.output;
  EXPECT_TRUE(hbtest::picture_matches_reference(hbtest::picture::load(picture), "bar_served"));
  host.send_signal(SIGINT);
  EXPECT_EQ(host.wait(), 0) << host.output();
  hb::host::register_module(bar_folder + "/iepanel.dll", true);
}

}  // namespace
