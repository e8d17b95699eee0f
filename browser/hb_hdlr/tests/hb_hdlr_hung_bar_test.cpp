// hb_hdlr.dll in the firewall host stand-in with a bar whose thread stops
// looking at its queue: on this process's virtual clock it turns hung, the
// host's pushes skip it at once and still reach the other bar, and once it
// looks at its queue again it is served again.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "host_fixture.h"
#include "test_bars.h"
#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

using hdlrtest::heard;
using hdlrtest::held_host;
using hdlrtest::pump_until;
using hdlrtest::wait_heard;

constexpr UINT kStop = WM_APP + 1, kLook = WM_APP + 2;
constexpr DWORD kHungMs = 5000;  // the layer's hung time, unchanged

struct virtual_clock {
  virtual_clock() { HbClockSetVirtual(TRUE); }
  ~virtual_clock() { HbClockSetVirtual(FALSE); }
};

// Waits for an event while this thread serves what the host sends it.
testing::AssertionResult pump_until_set(HANDLE event, const char* what) {
  return hbtest::pump_until_signalled(event, hbtest::kWaitMs, what);
}

// A bar on a thread of its own that records what it hears; stop() makes it
// sit in a handler, not looking at its queue, until go_on().
class bar_thread {
 public:
  bar_thread() {
    thread_ = std::thread([this] { run(); });
    EXPECT_TRUE(hbtest::wait_signalled(ready_, hbtest::kWaitMs, "the bar thread's window"));
  }
  ~bar_thread() {
    SetEvent(go_);
    PostMessageA(window_, WM_CLOSE, 0, 0);
    thread_.join();
    for (HANDLE e : {ready_, stopped_, go_, looked_}) CloseHandle(e);
  }
  HWND window() const { return window_; }
  // Returns once the thread sits in the handler.
  testing::AssertionResult stop() {
    ResetEvent(go_);
    PostMessageA(window_, kStop, 0, 0);
    return pump_until_set(stopped_, "the bar thread to stop");
  }
  // Lets it go; returns once it took a posted message (so it looked at its
  // queue, and handled whatever had been sent to it before).
  testing::AssertionResult go_on() {
    SetEvent(go_);
    PostMessageA(window_, kLook, 0, 0);
    return pump_until_set(looked_, "the bar thread to look at its queue");
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> g(lock_);
    return lines_;
  }
  // What it heard after the first `from` lines.
  std::vector<std::string> lines_since(size_t from) {
    auto all = lines();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())));
    return all;
  }
  bool has(const std::string& line, size_t from = 0) {
    auto all = lines_since(from);
    return std::find(all.begin(), all.end(), line) != all.end();
  }

 private:
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<bar_thread*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (m == kStop) {
      SetEvent(self->stopped_);
      EXPECT_TRUE(hbtest::wait_signalled(self->go_, hbtest::kWaitMs, "the test to let the bar go on"));
      return 0;
    }
    if (m == kLook) {
      SetEvent(self->looked_);
      return 0;
    }
    if (m == WM_CLOSE) {
      DestroyWindow(w);
      PostQuitMessage(0);
      return 0;
    }
    if (m > WM_USER && m <= transfer_last_message) {
      transfer_snapshot record;
      uint32_t value = 0;
      std::string line = std::to_string(m - WM_USER);
      if (lp && take_transfer_record(*hdlrtest::bar_section, lp, &record) && snapshot_u32(record, &value))
        line += "=" + std::to_string(value);
      else
        line += " w" + std::to_string(wp);
      std::lock_guard<std::mutex> g(self->lock_);
      self->lines_.push_back(line);
      return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  void run() {
    window_ = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc));
    CreateWindowExA(0, "quellor_xppane", "", WS_CHILD, 0, 0, 10, 10, window_, nullptr, nullptr, nullptr);
    SetEvent(ready_);
    EXPECT_TRUE(hbtest::pump_until_quit(hbtest::kWaitMs, "the end of the bar thread's test"));
  }

  HANDLE ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE stopped_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE go_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE looked_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND window_ = nullptr;
  std::mutex lock_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

TEST(HbHdlrInHost, ABarThatStopsPumpingIsSkippedAtOnceAndServedAgainOnceItPumps) {
  held_host h;
  ASSERT_TRUE(h.started) << h.host.output();
  HWND server = FindWindowA(transfer_window_class, transfer_window_title);
  ASSERT_NE(server, nullptr);
  hdlrtest::bars bars;
  ASSERT_TRUE(bars.open(server, transfer_section_name));
  HWND pumping = bars.make_bar();
  bar_thread stopping;
  bars.send_u32(pumping, tm_connect, 0);
  bars.send_u32(stopping.window(), tm_connect, 0);
  // Web filtering as the host's stored settings have it.
  uint32_t stored = 2;
  ASSERT_TRUE(pump_until([&] {
    for (const std::string& line : heard[pumping])
      if (line == "9=0" || line == "9=1") stored = line == "9=1" ? 1 : 0;
    return stored != 2;
  }, "the stored web filtering"));
  ASSERT_TRUE(pump_until([&] { return stopping.has("9=" + std::to_string(stored)); }, "the stopping bar's first push"));
  const std::string flipped = "9=" + std::to_string(1 - stored), back = "9=" + std::to_string(stored);

  virtual_clock clock;
  ASSERT_TRUE(stopping.stop());
  // It has not looked at its queue for the hung time; this thread looks now.
  HbClockAdvance(kHungMs);
  HbPumpMessages();
  heard.clear();
  bars.send_u32(pumping, tm_ac_blocking, 1 - stored);
  // The push goes from the last bar to the first and ends with the reload:
  // the pumping bar, first, hears all of it while the other is stopped.
  EXPECT_TRUE(wait_heard(pumping, flipped));
  EXPECT_TRUE(wait_heard(pumping, "17 w0"));
  const size_t before = stopping.lines().size();
  ASSERT_TRUE(stopping.go_on());
  // Nothing of that push was left waiting for it: every send was refused.
  // (A send of the connect's own push that was under way when the bar
  // stopped, before it counted as hung, may still arrive now.)
  EXPECT_FALSE(stopping.has(flipped, before)) << "a push sent while it was hung reached it late";
  const size_t after = stopping.lines().size();

  heard.clear();
  bars.send_u32(pumping, tm_ac_blocking, stored);
  EXPECT_TRUE(pump_until([&] { return stopping.has("17 w0", after); }, "the stopping bar's reload"));
  EXPECT_TRUE(stopping.has(back, after)) << "served again";
  EXPECT_FALSE(stopping.has(flipped, after));
  EXPECT_TRUE(wait_heard(pumping, back));

  bars.send_u32(pumping, tm_disconnect, 0);
  bars.send_u32(stopping.window(), tm_disconnect, 0);
  EXPECT_EQ(h.stop(), 0) << h.host.output();
}

}  // namespace
