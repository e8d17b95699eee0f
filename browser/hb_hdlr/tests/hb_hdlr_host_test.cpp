// hb_hdlr.dll in the firewall host stand-in beside the real contentguard:
// a bar of this process connects to its transfer window, hears which
// plug-ins are present, switches web filtering and is told of it on a tick.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include "hb_test.h"
#include "test_bars.h"

namespace {

using hdlrtest::heard;

// Dispatches what comes to this thread (the host sends to the bar) until
// the bar heard the line; false after a generous guard time.
bool wait_heard(HWND bar, const std::string& line) {
  const ULONGLONG guard = GetTickCount64() + 20000;
  for (;;) {
    for (const std::string& h : heard[bar])
      if (h == line) return true;
    if (GetTickCount64() >= guard) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT | QS_SENDMESSAGE);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

TEST(HbHdlrInHost, ABarSeesThePluginsAndSwitchesWebFiltering) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "rc_macro.lst", "hbst_ui.dll", "contentguard.hfp", "hb_hdlr.dll"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--count", "1", "--hold", "--plugin", folder + "contentguard.hfp",
                          "--plugin", folder + "hb_hdlr.dll"}));
  ASSERT_TRUE(host.read_until("holding")) << host.output();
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
  bars.send_u32(bar, tm_disconnect, 0);
  host.send_signal(SIGINT);
  EXPECT_EQ(host.wait(), 0) << host.output();
}

}  // namespace
