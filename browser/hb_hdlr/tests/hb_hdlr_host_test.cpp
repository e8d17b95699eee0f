// hb_hdlr.dll in the firewall host stand-in beside the real contentguard:
// a bar of this process connects to its transfer window, hears which
// plug-ins are present, switches web filtering and is told of it on a tick;
// a requester of this process learns the browser's address through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include <windows.h>

#include "band_session.h"
#include "browser_info_client.h"
#include "hb_test.h"
#include "host_fixture.h"
#include "test_bars.h"
#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

using hdlrtest::heard;
using hdlrtest::held_host;
using hdlrtest::pump_until;
using hdlrtest::wait_heard;

TEST(HbHdlrInHost, ABarSeesThePluginsAndSwitchesWebFiltering) {
  held_host h;
  ASSERT_TRUE(h.started) << h.host.output();
  HWND server = FindWindowA(transfer_window_class, transfer_window_title);
  ASSERT_NE(server, nullptr);

  hdlrtest::bars bars;
  ASSERT_TRUE(bars.open(server, transfer_section_name));
  HWND bar = bars.make_bar();
  bars.send_u32(bar, tm_connect, 0);
  EXPECT_TRUE(wait_heard(bar, "35 w1")) << "active content present";
  EXPECT_TRUE(wait_heard(bar, "34 w0")) << "no banner blocker";
  EXPECT_TRUE(wait_heard(bar, "9=1")) << "web filtering on";

  bars.send_u32(bar, tm_ac_blocking, 0);
  EXPECT_TRUE(wait_heard(bar, "9=0"));
  // Left on as found, so that a repeat in the same machine root finds it so;
  // switched once the push (ending with the reload) is over.
  EXPECT_TRUE(wait_heard(bar, "17 w0"));
  heard.clear();
  bars.send_u32(bar, tm_ac_blocking, 1);
  EXPECT_TRUE(wait_heard(bar, "9=1"));
  bars.send_u32(bar, tm_disconnect, 0);
  EXPECT_EQ(h.stop(), 0) << h.host.output();
}

// One bar switches web filtering off and on again: the other bar is told
// of each switch.
TEST(HbHdlrInHost, WebFilteringSwitchedOffAndOnReachesTheOtherBar) {
  held_host h;
  ASSERT_TRUE(h.started) << h.host.output();
  HWND server = FindWindowA(transfer_window_class, transfer_window_title);
  ASSERT_NE(server, nullptr);

  hdlrtest::bars bars;
  ASSERT_TRUE(bars.open(server, transfer_section_name));
  HWND x = bars.make_bar(), y = bars.make_bar();
  bars.send_u32(x, tm_connect, 0);
  bars.send_u32(y, tm_connect, 0);
  // The switch as the host's stored settings have it (an earlier host of
  // this machine may have left it off); the test ends with it so again.
  uint32_t stored = 2;
  ASSERT_TRUE(pump_until([&] {
    for (const std::string& line : heard[y])
      if (line == "9=0" || line == "9=1") stored = line == "9=1" ? 1 : 0;
    return stored != 2;
  }, "the stored web filtering"));
  // Should the first bar miss it, what both bars heard and the host's
  // journal tell where the push went.
  ASSERT_TRUE(wait_heard(x, "9=" + std::to_string(stored)))
      << "first bar:" << hdlrtest::heard_lines(x) << "\nsecond bar:" << hdlrtest::heard_lines(y) << "\n"
      << hbtest::read_file(h.folder + "hb_hdlr.log");
  for (uint32_t on : {1 - stored, stored, 1 - stored, stored}) {
    heard.clear();
    bars.send_u32(x, tm_ac_blocking, on);
    EXPECT_TRUE(wait_heard(y, "9=" + std::to_string(on))) << "switched to " << on;
    // The push ends with the reload request to the first bar; the next
    // switch then does not meet the host halfway through it.
    EXPECT_TRUE(wait_heard(x, "17 w0"));
  }
  bars.send_u32(x, tm_disconnect, 0);
  bars.send_u32(y, tm_disconnect, 0);
  EXPECT_EQ(h.stop(), 0) << h.host.output();
}

// The plug-in's dialogs asked for by a bar of this process open in the host
// over that bar's window and are answered from the host's feed; a site's
// dialog makes the site's entry first.
TEST(HbHdlrInHost, DialogsOpenOverTheRequestingBarAndSitePropertiesMakeTheEntry) {
  held_host h("dialog 2\ndialog 2\ndialog 2\n");
  ASSERT_TRUE(h.started) << h.host.output();
  HWND server = FindWindowA(transfer_window_class, transfer_window_title);
  ASSERT_NE(server, nullptr);
  const std::string journal = hbtest::root_dir() + "/harbelt.log";
  const size_t before = hbtest::read_file(journal).size();

  hdlrtest::bars bars;
  ASSERT_TRUE(bars.open(server, transfer_section_name));
  HWND x = bars.make_bar(), y = bars.make_bar();
  bars.send_u32(x, tm_connect, 0);
  bars.send_u32(y, tm_connect, 0);
  // Each request returns once its dialog was answered.
  bars.send(x, tm_ac_default_props, nullptr, 0);
  bars.send_text(y, tm_site_props, "www.example.com");
  bars.send(x, tm_ac_manage_excepts, nullptr, 0);
  bars.send_u32(x, tm_disconnect, 0);
  bars.send_u32(y, tm_disconnect, 0);
  EXPECT_EQ(h.stop(), 0) << h.host.output();

  std::vector<std::string> owners;
  std::istringstream lines(hbtest::read_file(journal).substr(before));
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("\" owner ");
    if (line.rfind("dialog \"", 0) == 0 && at != std::string::npos)
      owners.push_back(line.substr(at + 8, line.find(' ', at + 8) - at - 8));
  }
  const auto number = [](HWND w) { return std::to_string(reinterpret_cast<uintptr_t>(w)); };
  EXPECT_EQ(owners, (std::vector<std::string>{number(x), number(y), number(x)})) << h.host.output();
  char line[64] = {};
  GetPrivateProfileStringA("host_list", "www.example.com", "", line, sizeof line, (h.folder + "harbelt.ini").c_str());
  EXPECT_STRNE(line, "") << "the site's entry was made and kept";
}

// Message 1056 end to end: the requester names the browser's DDE service
// in "nsp_shared_mem", the host's transfer window asks the browser (this
// process's stand-in) and hands the address back with 1057.
std::vector<std::string> g_answers;
shared_section* g_requester_section = nullptr;

// A requester takes only the record its answer is tagged with, and says so.
LRESULT CALLBACK requester_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == window_info_answer) {
    transfer_snapshot record;
    const char* text = nullptr;
    if (!take_transfer_record(*g_requester_section, lparam, &record)) return 0;
    if (snapshot_text(record, &text)) g_answers.push_back(text);
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

TEST(HbHdlrInHost, ARequesterLearnsTheActiveBrowsersAddress) {
  held_host h;
  ASSERT_TRUE(h.started) << h.host.output();
  HWND server = FindWindowA(transfer_window_class, transfer_window_title);
  ASSERT_NE(server, nullptr);
  hb::host::band_session browser;
  browser.navigate("http://www.example.com/page.html");
  shared_section section;
  ASSERT_TRUE(open_transfer_section(section, window_info_section_name));
  g_requester_section = &section;
  WNDCLASSA wc{};
  wc.lpfnWndProc = requester_proc;
  wc.lpszClassName = "host_info_requester";
  RegisterClassA(&wc);
  HWND requester = CreateWindowExA(0, "host_info_requester", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const char service[] = "BANDHOST";
  ASSERT_TRUE(put_transfer_record(section, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(requester)), service,
                                  sizeof service));
  g_answers.clear();
  PostMessageA(server, window_info_request, 0, 0);
  // The browser answers from this thread.
  ASSERT_TRUE(pump_until([] { return !g_answers.empty(); }, "the browser's answer"));
  EXPECT_EQ(g_answers, std::vector<std::string>{"http://www.example.com/page.html"});
  DestroyWindow(requester);
  section.close();
  EXPECT_EQ(h.stop(), 0) << h.host.output();
}

}  // namespace
